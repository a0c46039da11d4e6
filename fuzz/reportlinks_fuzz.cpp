// Report link targets and the compiler's command line on any text.
#include "compiler/commandline.h"
#include "compiler/reportlinks.h"
#include "core/textutil.h"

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
    const std::string file = textutil::fieldof(target, '#', 1);
    if (jump) {
        if (jump->file != file && jump->file != docdir + file)
            std::abort();
        if (!exists(jump->file))
            std::abort();
        const int32_t number = textutil::numberof(textutil::fieldof(target, '#', 2));
        if (number != INT32_MIN && jump->line != number - 1)
            std::abort();
    } else if (exists(file) || exists(docdir + file)) {
        std::abort();
    }

    // The path always reaches the compiler as one argument, unchanged.
    for (int version : {1, 2}) {
        const auto args = commandline::compilerArguments(version, docdir, target, target);
        if (args.size() != 2 || args[0] != "-z" + docdir || args[1] != target)
            std::abort();
    }
    return 0;
}
