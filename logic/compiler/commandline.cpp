#include "logic/compiler/commandline.h"

namespace commandline {

bool validCompilerVersion(int version) {
    return version == 1 || version == 2;
}

std::string fileArgument(int version, const std::string& path, const std::string& shortPath) {
    switch (version) {
    case 1:
        return shortPath;
    case 2:
        return '"' + path + '"';
    default:
        return {};
    }
}

std::string compilerParameters(const std::string& letters, const std::string& fileArgument) {
    return "-z" + letters + ' ' + fileArgument;
}

std::vector<std::string> compilerArguments(int version, const std::string& letters,
                                           const std::string& path, const std::string& shortPath) {
    if (!validCompilerVersion(version))
        return {};
    return {"-z" + letters, version == 1 ? shortPath : path};
}

} // namespace commandline
