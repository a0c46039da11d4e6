// The token reader: the token is the cut line's text between its start and
// end, and holds no delimiter.
#include "logic/analysis/tokenreader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first two bytes choose the column and the rest is the line, so an input of exactly two
    // bytes tests the empty line.
    if (size < 2)
        return 0;
    // Ranges from 0 to 1023, so it can lie far past the line's end: bytes 10 and 7 give 10 * 4 + 3
    // = 43.
    const int column = int(data[0]) * 4 + int(data[1] % 4);
    const std::string line(reinterpret_cast<const char*>(data + 2), size - 2);
    const TokenAt at = gettoken(line, column);
    const std::string cut(tokenreader::commentCut(line));
    if (at.token.find_first_of(",()+*/^=<>#") != std::string::npos)
        std::abort();
    if (at.token.find("--") != std::string::npos)
        std::abort();
    if (!at.token.empty()) {
        // Token positions count from 1, hence the minus 1; the test of the start comes first so
        // that substr never gets a wrapped offset.
        if (at.tokenstart < 1 || at.tokenend > int(cut.size()) ||
            cut.substr(size_t(at.tokenstart - 1), at.token.size()) != at.token)
            std::abort();
    }
    const std::string normal = normalisedToken(at.token);
    if (normal.find_first_of(" \tABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
        std::abort();
    return 0;
}
