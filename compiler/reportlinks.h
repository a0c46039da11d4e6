// Links in the compiler's report: a target of the form FILE#LINE names a line
// of a file, the file given in full or relative to the compiled document's
// directory, the line counted from 1. Text after a second "#" is ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct ReportJump {
    std::string file;
    int32_t line = 0; // 0-based; -1 and below when the link names no usable line
};

// Where a click on the link leads: the file as found (directly, else with
// docdir in front) and the 0-based line; nothing when no such file exists.
std::optional<ReportJump> reportJump(const std::string& target, const std::string& docdir,
                                     const std::function<bool(const std::string&)>& fileExists);
