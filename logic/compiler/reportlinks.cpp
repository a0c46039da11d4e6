#include "logic/compiler/reportlinks.h"

#include "logic/text/textutil.h"

#include <filesystem>
#include <limits>

namespace {

// The file a link names: a relative path is relative to the document's directory.
std::string resolved(const std::string& file, const std::string& docdir) {
    if (file.empty() || std::filesystem::path(file).is_absolute())
        return file;
    return docdir + file;
}

// The 0-based line of the 1-based number written in the link.
int32_t lineOf(const std::string& number) {
    const int32_t n = textutil::numberof(number);
    // The smallest number stays where it is rather than wrapping round.
    return n == std::numeric_limits<int32_t>::min() ? n : n - 1;
}

} // namespace

std::optional<ReportJump> reportJump(const std::string& target, const std::string& docdir,
                                     const std::function<bool(const std::string&)>& fileExists) {
    // Where the file part ends and the line number's text starts and ends, in
    // the order they are tried: the last "#", then the first "#" with the
    // number up to the second, then the whole target as a file and no line.
    // Three looks at most, however many "#" a hostile report puts into a link.
    struct Split {
        size_t fileEnd, numberFrom, numberEnd;
    };
    const size_t first = target.find('#');
    if (first == 0)
        return std::nullopt; // a place in the report itself
    const size_t last = target.rfind('#');
    const size_t n = target.size();
    Split splits[3];
    size_t count = 0;
    if (last != std::string::npos) {
        splits[count++] = {last, last + 1, n};
        if (first != last)
            splits[count++] = {first, first + 1, target.find('#', first + 1)};
    }
    splits[count++] = {n, n, n};
    for (size_t i = 0; i < count && splits[i].fileEnd > 0; ++i) {
        const Split& split = splits[i];
        const std::string file = resolved(target.substr(0, split.fileEnd), docdir);
        if (fileExists(file))
            return ReportJump{
                file, lineOf(target.substr(split.numberFrom, split.numberEnd - split.numberFrom))};
    }
    return std::nullopt;
}
