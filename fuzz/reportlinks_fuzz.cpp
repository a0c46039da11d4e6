// Report link targets and the compiler's command line on any text.
#include "fuzzcheck.h"
#include "logic/compiler/commandline.h"
#include "logic/compiler/reportlinks.h"
#include "logic/text/textutil.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('\n');
    const std::string target = text.substr(0, split);
    const std::string docdir = split == std::string::npos ? std::string() : text.substr(split + 1);

    // Files that "exist": those whose name has an even length.
    const auto exists = [](const std::string& f) { return !f.empty() && f.size() % 2 == 0; };
    const std::optional<ReportJump> jump = reportJump(target, docdir, exists);
    const auto resolved = [&docdir](const std::string& f) {
        return f.empty() || f[0] == '/' ? f : docdir + f;
    };
    const auto lineOf = [](const std::string& digits) {
        const int32_t n = textutil::numberof(digits);
        return n == INT32_MIN ? n : n - 1;
    };
    // The file is the text before the last "#"; failing that, before the
    // first, with the number up to the second; failing that, the whole
    // target, with no line. A target that begins with "#" leads nowhere.
    const size_t last = target.rfind('#');
    const size_t first = target.find('#');
    std::optional<ReportJump> expected;
    const auto consider = [&](const std::string& file, const std::string& digits) {
        if (!expected && !file.empty() && first != 0 && exists(resolved(file)))
            expected = ReportJump{resolved(file), lineOf(digits)};
    };
    if (last != std::string::npos) {
        consider(target.substr(0, last), target.substr(last + 1));
        consider(textutil::fieldof(target, '#', 1), textutil::fieldof(target, '#', 2));
    }
    consider(target, {});
    check(jump.has_value() == expected.has_value());
    if (jump) {
        check(exists(jump->file));
        check(jump->file == expected->file);
        check(jump->line == expected->line);
    }

    // The path always reaches the compiler as one argument, unchanged.
    for (int version : {1, 2}) {
        const auto args = commandline::compilerArguments(version, docdir, target, target);
        check(args.size() == 2 && args[0] == "-z" + docdir && args[1] == target);
    }
    return 0;
}
