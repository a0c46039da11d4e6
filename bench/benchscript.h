// A generated script for the editing benchmarks, and a plain count of a word in it.
#pragma once

#include <cstdio>
#include <string>

namespace bench {

// Script lines of about 40 bytes, the word "counter" once on each.
inline std::string generateScript(size_t bytes) {
    static const char* const kLines[] = {
        "  set counter to limit_max + %d\r\n",
        "  if counter > %d then call reset\r\n",
        "  # counter of visits, %d so far\r\n",
        "  print \"counter\", %d, total\r\n",
    };
    std::string out;
    out.reserve(bytes + 64);
    char line[128];
    for (int i = 0; out.size() < bytes; ++i) {
        std::snprintf(line, sizeof line, kLines[i % 4], i);
        out += line;
    }
    return out;
}

inline int countOf(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

} // namespace bench
