// The token reader: which token of a script line stands at a given column.
// The status line and the declaration scanner both read tokens through it, so
// they always agree on where one token ends and the next begins.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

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

// Character classes of the reader: the ten single-character delimiters, "-",
// which delimits when doubled, and for the scanner's normalisation the blanks
// it drops and the letters A to Z it lowers.
struct DelimiterTable {
    unsigned char kind[256] = {};
    static constexpr unsigned char plain = 0, single = 1, dash = 2, blank = 3, upper = 4;
    constexpr DelimiterTable() {
        for (const char c : {',', '(', ')', '+', '*', '/', '^', '=', '<', '>'})
            kind[static_cast<unsigned char>(c)] = single;
        kind[static_cast<unsigned char>('-')] = dash;
        kind[static_cast<unsigned char>(' ')] = blank;
        kind[static_cast<unsigned char>('\t')] = blank;
        for (int c = 'A'; c <= 'Z'; ++c)
            kind[c] = upper;
    }
};
inline constexpr DelimiterTable kDelimiters;

// One of the ten single-character delimiters.
inline bool isSingleDelimiter(char c) {
    return kDelimiters.kind[static_cast<unsigned char>(c)] == DelimiterTable::single;
}

namespace detail {

// Hands a token to `use`, with its 1-based first and last column in the line
// when `use` takes them (a word given for a parenthesis has the
// parenthesis's column for both).
template <class Use>
inline void hand(Use& use, std::string_view token, int64_t first, int64_t last) {
    if constexpr (std::is_invocable_v<Use&, std::string_view, int64_t, int64_t>)
        use(token, first, last);
    else
        use(token);
}

// The walk behind walkTokens and walkScriptTokens. With `kParenthesesAsWords`
// a parenthesis ends the piece of the line before it, gives the word, and the
// piece after it is walked as a line of its own: its first token starts right
// after the parenthesis, whatever the token before it was.
template <bool kParenthesesAsWords, class Use>
void walk(std::string_view line, std::string& buffer, Use&& use) {
    const unsigned char* const s = reinterpret_cast<const unsigned char*>(line.data());
    const int64_t length = int64_t(line.size());
    if (buffer.size() < line.size())
        buffer.resize(line.size());
    char* const text = buffer.data();
    const unsigned char* const kind = kDelimiters.kind;
    using T = DelimiterTable;
    constexpr std::string_view begin = "begin", end = "end";
    auto isParenthesis = [](unsigned char c) { return kParenthesesAsWords && (c | 1u) == ')'; };
    // Columns are 1-based; `restart` is the start of a piece after a parenthesis.
    int64_t column = 0;
    int64_t restart = 0;
    while (column <= length) {
        int64_t start = 1;
        if (restart > 0) {
            start = restart;
            restart = 0;
        } else {
            // Back from the column to the delimiter before the token.
            for (int64_t p = column < length ? column : length; p >= 1; --p) {
                const unsigned char k = kind[s[p - 1]];
                if (k == T::single) {
                    if (isParenthesis(s[p - 1])) {
                        // Reached over an empty token: its word is still due.
                        hand(use, s[p - 1] == '(' ? begin : end, p, p);
                        column = p;
                    }
                    start = p + 1;
                    break;
                }
                if (k == T::dash && p < length && s[p] == '-') {
                    start = p + 2;
                    break;
                }
            }
        }
        // A delimiter at the very end: no token can follow.
        if (start > length)
            return;
        // Forward to the next delimiter. Blanks before the token are dropped.
        // While nothing else needs changing the token is a view of the line;
        // from the first blank or capital in it on, it is copied and
        // normalised into the buffer.
        int64_t q = start;
        while (q <= length && kind[s[q - 1]] == T::blank)
            ++q;
        const int64_t first = q;
        const auto endsToken = [&](unsigned char k, int64_t at) {
            return k == T::single || (k == T::dash && at < length && s[at] == '-');
        };
        for (; q <= length; ++q) {
            const unsigned char k = kind[s[q - 1]];
            if (k != T::plain && (k != T::dash || endsToken(k, q)))
                break;
        }
        std::string_view token(reinterpret_cast<const char*>(s) + first - 1, size_t(q - first));
        if (q <= length && !endsToken(kind[s[q - 1]], q)) {
            char* out = std::copy(token.begin(), token.end(), text);
            for (; q <= length; ++q) {
                const unsigned char c = s[q - 1];
                const unsigned char k = kind[c];
                if (k == T::plain) {
                    *out++ = char(c);
                } else if (k == T::upper) {
                    *out++ = char(c - 'A' + 'a');
                } else if (k == T::single) {
                    break;
                } else if (k == T::dash) {
                    if (q < length && s[q] == '-')
                        break;
                    *out++ = '-';
                }
            }
            token = std::string_view(text, size_t(out - text));
        }
        if (!token.empty())
            hand(use, token, first, q - 1);
        if (q <= length && isParenthesis(s[q - 1])) {
            hand(use, s[q - 1] == '(' ? begin : end, q, q);
            column = q;
            restart = q + 1;
            continue;
        }
        const int64_t tokenEnd = q - 1;
        if (tokenEnd + 1 > column)
            column = tokenEnd + 1;
        if (token.empty())
            ++column;
    }
}

} // namespace detail

// Reads a comment-free line from token to token as the declaration scanner
// does: the first token at column 0, the next one at the column after the
// token's end (one further after a token that normalises to nothing), until
// the column passes the line's end. Calls `use(token)` with every token that
// is not empty once normalised (A to Z lowered, blanks and tabs dropped);
// `buffer` is scratch space for that text and holds nothing afterwards.
//
// One pass over each token both finds its end and normalises it, and a token
// that needs no change is not copied at all; the search back for a token's
// start stops at once in the usual case, where the column stands on the
// delimiter that ended the previous token.
template <class Use> void walkTokens(std::string_view line, std::string& buffer, Use&& use) {
    detail::walk<false>(line, buffer, use);
}

// walkTokens over the line as the declaration scanner reads it: with every
// "(" written as ",begin," and every ")" as ",end,", without building that
// longer line. `use` may also take (token, first, last): the 1-based columns
// of the token's first and last character as written (blanks inside and after
// it included; both are the parenthesis's column for its word). A token never runs into the
// inserted word, and after it the walk goes on as at the beginning of a line, so each piece between
// parentheses is walked as a line of its own, with the word in between.
template <class Use> void walkScriptTokens(std::string_view line, std::string& buffer, Use&& use) {
    detail::walk<true>(line, buffer, use);
}

} // namespace tokenreader
