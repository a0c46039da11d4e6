// Links in the compiler's report: a target of the form FILE#LINE names a line
// of a file, the file given in full or relative to the compiled document's
// directory, the line counted from 1. A file name may hold "#" itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ReportJump {
    std::string file;
    int32_t line = 0; // 0-based; -1 and below when the link names no usable line
};

// Where a click on the link leads: the file (a relative one under docdir, never
// under the working directory) and the 0-based line; nothing when no such
// file exists. The file is the text before the last "#", so that
// "C# docs/g.vgs#2" leads to line 2 of "C# docs/g.vgs"; when no file has that
// name, the text before the first "#", and text after a second "#" is ignored
// ("g.vgs#5#9" leads to line 5 of "g.vgs"); failing both, the whole target
// names a file and no line. A target that begins with "#" leads nowhere.
std::optional<ReportJump> reportJump(const std::string& target, const std::string& docdir,
                                     const std::function<bool(const std::string&)>& fileExists);

// A link of the report as written: its target and its text (tags removed,
// the common entities decoded, blanks run together).
struct ReportLink {
    std::string target;
    std::string text;
};
// The links of a report's HTML lines, in order; a link may span lines.
std::vector<ReportLink> reportLinks(const std::vector<std::string>& lines);
