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

// Character classes of the reader: the ten single-character delimiters, and
// "-", which delimits when doubled.
struct DelimiterTable {
    unsigned char kind[256] = {};
    static constexpr unsigned char single = 1, dash = 2;
    constexpr DelimiterTable() {
        for (const char c : {',', '(', ')', '+', '*', '/', '^', '=', '<', '>'})
            kind[static_cast<unsigned char>(c)] = single;
        kind[static_cast<unsigned char>('-')] = dash;
    }
};
inline constexpr DelimiterTable kDelimiters;

// One of the ten single-character delimiters.
inline bool isSingleDelimiter(char c) {
    return kDelimiters.kind[static_cast<unsigned char>(c)] == DelimiterTable::single;
}

// Reads a comment-free line from token to token as the declaration scanner
// does: the first token at column 0, the next one at the column after the
// token's end (one further after a token that normalises to nothing), until
// the column passes the line's end. Calls `use(token)` with every token that
// is not empty once normalised; `buffer` holds the normalised text.
template <class Use> void walkTokens(std::string_view line, std::string& buffer, Use&& use) {
    const char* const s = line.data();
    const int64_t length = int64_t(line.size());
    auto kind = [s](int64_t p) { return kDelimiters.kind[static_cast<unsigned char>(s[p - 1])]; };
    // At 1-based p: 1 for a single delimiter, 2 for a "--", 0 otherwise.
    auto delimiter = [&](int64_t p) -> int {
        const unsigned char k = kind(p);
        if (k == DelimiterTable::single)
            return 1;
        return k == DelimiterTable::dash && p < length && s[p] == '-' ? 2 : 0;
    };
    int64_t column = 0;
    while (column <= length) {
        int64_t start = 1, end = 0;
        if (length > 0) {
            for (int64_t p = column < length ? column : length; p >= 1; --p) {
                if (const int d = delimiter(p)) {
                    start = p + d;
                    break;
                }
            }
            if (start <= length) {
                int64_t q = start;
                while (q <= length && (kind(q) == 0 || delimiter(q) == 0))
                    ++q;
                end = q - 1;
            }
        }
        // Normalised: A to Z lower-cased, blanks and tabs gone.
        if (end >= start) {
            buffer.assign(s + start - 1, size_t(end - start + 1));
            char* out = buffer.data();
            for (const char c : std::string_view(buffer)) {
                if (c == ' ' || c == '\t')
                    continue;
                *out++ = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
            }
            buffer.resize(size_t(out - buffer.data()));
        } else {
            buffer.clear();
        }
        if (end + 1 > column)
            column = end + 1;
        if (buffer.empty())
            ++column;
        else
            use(std::string_view(buffer));
    }
}

} // namespace tokenreader
