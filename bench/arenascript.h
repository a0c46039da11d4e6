// The generated project of the analysis and language server benchmarks: a
// script of arena blocks after its include lines.
#pragma once

#include <string>

namespace bench {

// The lines that include inc0.vgi to inc<count - 1>.vgi.
inline void appendIncludes(std::string& out, int count) {
    for (int i = 0; i < count; ++i)
        out += "include, inc" + std::to_string(i) + ".vgi\r\n";
}

// One block of eleven lines of about 40 bytes: a constant, a global
// variable and a script definition, named after `id`, the two last with the
// ID `number`, and the script itself.
inline void appendArenaBlock(std::string& out, const std::string& id, int constant,
                             const std::string& number) {
    out += "# block " + id + " of the generated arena\r\n";
    out += "define constant (" + std::to_string(constant) + ", limit " + id + ")\r\n";
    out += "global variable (" + number + ", score " + id + ")\r\n";
    out += "define script (" + number + ", fight " + id + ", 2, 0, limit " + id + ")\r\n";
    out += "script, fight " + id + ", who, where, begin\r\n";
    out += "    variable (damage, roll, count)\r\n";
    out += "    setvariable (roll, random (1, 6) + who)\r\n";
    out += "    if (damage >> limit " + id + ") then (setvariable (damage, 0))\r\n";
    out += "    setvariable (count, count -- 1) # one less\r\n";
    out += "    wait (where * 2)\r\n";
    out += "end\r\n";
}

} // namespace bench
