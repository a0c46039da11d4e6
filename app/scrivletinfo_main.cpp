// scrivlet-info: the declaration scan of the info command without a window.
//
//   scrivlet-info [--incloc DIR] [--conflicts] [--] FILE
//   scrivlet-info --help | --version
//
// Prints the seven declaration lists, or with --conflicts the IDs that two or
// more names share (exit 1 when there is any). Exit 2 for a wrong option and for
// a script or include file that cannot be read.
#include "logic/analysis/fixedname.h"
#include "logic/analysis/scanner.h"
#include "logic/settings/namevaluelist.h"
#include "logic/text/lines.h"
#include "logic/text/textutil.h"
#include "platform/systemlocale.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kSeparator = fs::path::preferred_separator;
const char* const kUsage = "usage: scrivlet-info [--incloc DIR] [--conflicts] FILE";

bool isRegularFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(fs::path(path), error);
}

// The whole file as bytes; false with the system's reason.
bool readBytes(const std::string& path, std::string& bytes, std::string& reason) {
    if (!isRegularFile(path)) {
        std::error_code error;
        reason = fs::exists(fs::path(path), error) ? "Not a regular file" : "No such file";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    bytes.clear();
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        reason = std::strerror(error);
        return false;
    }
    return true;
}

// Include files on disk, found by the editor's rule; a missing one is skipped
// as a cancelled question would be, with a line on standard error.
class CommandLineFiles : public IncludeFileAccess {
public:
    std::string findFile(const std::string& directory, const std::string& name) override {
        return m_search.find(directory, name);
    }

    bool readLines(const std::string& path, LineViews& lines, std::string& reason) override {
        if (!readBytes(path, m_bytes, reason))
            return false;
        lines = splitLineViews(m_bytes);
        return true;
    }

    std::string askDirectory(const std::string& name) override {
        std::cerr << "scrivlet-info: include file not found: " << name << '\n';
        return {};
    }

    void reportReadFailure(const std::string& path, const std::string& reason) override {
        std::cerr << "scrivlet-info: " << unreadableIncludeMessage(path, reason) << '\n';
    }

private:
    static std::vector<std::string> entryNames(const std::string& directory) {
        std::vector<std::string> names;
        std::error_code error;
        const fs::path dir = directory.empty() ? fs::path(".") : fs::path(directory);
        for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
            names.push_back(it->path().filename().string());
        return names;
    }

    FixedNameSearch m_search{entryNames, isRegularFile};
    std::string m_bytes; // the include file last read
};

int usageError(const std::string& message) {
    std::cerr << "scrivlet-info: " << message << "; " << kUsage << '\n';
    return 2;
}

// The help and version texts; QCommandLineParser lays the help out.
int showHelpOrVersion(bool help, char* program) {
    static char fallbackName[] = "scrivlet-info";
    int qtArgc = 1;
    char* qtArgv[] = {program ? program : fallbackName, nullptr};
    QCoreApplication core(qtArgc, qtArgv);
    if (!help) {
        std::cout << "scrivlet-info " << SCRIVLET_VERSION << '\n';
        return 0;
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the declaration lists of a Verdigan script and its include files, as the "
        "editor's info command finds them."));
    parser.addOptions({
        {QStringLiteral("incloc"), QStringLiteral("Looks for include files in DIR."),
         QStringLiteral("DIR")},
        {QStringLiteral("conflicts"),
         QStringLiteral("Prints only the IDs that two or more names share; exit 1 when any.")},
        {QStringLiteral("help"), QStringLiteral("Shows this help and ends.")},
        {QStringLiteral("version"), QStringLiteral("Shows the version and ends.")},
    });
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The script."),
                                 QStringLiteral("[--] FILE"));
    std::cout << parser.helpText().toLocal8Bit().constData();
    return 0;
}

void printList(const char* header, const NameValueList& list) {
    std::cout << header << '\n';
    for (const std::string& line : list.lines())
        std::cout << line << '\n';
}

} // namespace

int main(int argc, char** argv) {
    std::string file;
    std::string incloc;
    bool haveIncloc = false;
    bool conflicts = false;
    bool endOfOptions = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!endOfOptions && arg == "--") {
            endOfOptions = true;
        } else if (!endOfOptions && (arg == "--help" || arg == "--version")) {
            return showHelpOrVersion(arg == "--help", argv[0]);
        } else if (!endOfOptions && arg == "--conflicts") {
            conflicts = true;
        } else if (!endOfOptions && arg == "--incloc") {
            if (i + 1 >= argc)
                return usageError("--incloc needs a directory");
            incloc = argv[++i];
            haveIncloc = true;
        } else if (!endOfOptions && arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option " + arg);
        } else if (!file.empty()) {
            return usageError("more than one FILE");
        } else {
            file = arg;
        }
    }
    if (file.empty())
        return usageError("no FILE");

    // Numbers in the scripts are read as the editor reads them.
    textutil::setThousandsSeparator(systemThousandsSeparator());

    std::string bytes, reason;
    if (!readBytes(file, bytes, reason)) {
        std::cerr << "scrivlet-info: cannot read " << file << ": " << reason << '\n';
        return 2;
    }

    // The script's directory is the document's, as for a document opened from
    // that path; directories end with a separator.
    IncludeSearch search;
    const size_t slash = file.rfind(kSeparator);
    if (slash != std::string::npos)
        search.documentDirectory = file.substr(0, slash + 1);
    if (haveIncloc && !incloc.empty() && incloc.back() != kSeparator)
        incloc += kSeparator;
    search.includeDirectory = incloc;

    DeclarationLists lists;
    CommandLineFiles files;
    DeclarationScanner scanner(lists, std::move(search), files);
    if (!scanner.parseall(splitLineViews(bytes), false, false))
        return 2;

    if (conflicts) {
        const std::vector<std::string> shared = sharedIdLines(lists);
        for (const std::string& line : shared)
            std::cout << line << '\n';
        std::cout.flush();
        return shared.empty() ? 0 : 1;
    }
    printList("[scripts]", lists.scripts);
    printList("[defines]", lists.defines);
    printList("[globals]", lists.globals);
    printList("[constants]", lists.constants);
    printList("[variables]", lists.variables);
    printList("[includes]", lists.includes);
    printList("[atline]", lists.atline);
    std::cout.flush();
    return std::cout ? 0 : 2;
}
