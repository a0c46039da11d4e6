// The token reader: which token of a script line stands at a given column.
// The status line and the declaration scanner both read tokens through it, so
// they always agree on where one token ends and the next begins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TokenAt {
    std::string token;  // as written: neither lower-cased nor stripped of blanks
    int tokenstart = 0; // 1-based position of its first character in the cut line, 0 when empty
    int tokenend = 0;   // 1-based position of its last character
};

// The token at 1-based `column` of `line` (the character there and those before
// it); column 0 gives the first token. Everything from the first "#" on is a
// comment and invisible.
TokenAt gettoken(const std::string& line, int column);

// The token as every caller compares it: letters A to Z lower-cased, every tab
// and then every space removed.
std::string normalisedToken(const std::string& token);

namespace tokenreader {

// The line up to its first "#" (the whole line when it has none).
std::string_view commentCut(std::string_view line);

// gettoken on a line that has no comment left in it: the token's 1-based start
// and end, with the same rules for empty tokens.
void tokenSpan(std::string_view cutLine, int64_t column, int64_t& start, int64_t& end);

} // namespace tokenreader
