/*
 * Splits a link target at "#", resolves the file through the caller's existence test and turns the
 * 1-based line number into a 0-based one.
 */
#include "compiler/reportlinks.h"

#include "core/textutil.h"

#include <limits>

std::optional<ReportJump> reportJump(const std::string& target, const std::string& docdir,
                                     const std::function<bool(const std::string&)>& fileExists) {
    std::string file = textutil::fieldof(target, '#', 1);
    if (!fileExists(file))
        file = docdir + file;
    // docdir goes in front unchanged, so it must already end in a separator.
    if (!fileExists(file))
        return std::nullopt;
    const int32_t number = textutil::numberof(textutil::fieldof(target, '#', 2));
    // The smallest number stays where it is rather than wrapping round.
    const int32_t line = number == std::numeric_limits<int32_t>::min() ? number : number - 1;
    return ReportJump{file, line};
}
