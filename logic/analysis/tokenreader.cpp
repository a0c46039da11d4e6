#include "logic/analysis/tokenreader.h"

#include <algorithm>

namespace tokenreader {

namespace {

// A "-" that is immediately followed by another "-"; `p` is 1-based.
bool isDoubleDash(std::string_view s, int64_t p) {
    return s[size_t(p - 1)] == '-' && p < int64_t(s.size()) && s[size_t(p)] == '-';
}

} // namespace

std::string_view commentCut(std::string_view line) {
    const size_t hash = line.find('#');
    return hash == std::string_view::npos ? line : line.substr(0, hash);
}

void tokenSpan(std::string_view s, int64_t column, int64_t& start, int64_t& end) {
    const int64_t length = int64_t(s.size());
    if (length == 0) {
        start = 0;
        end = 0;
        return;
    }
    start = 1;
    for (int64_t p = std::min(column, length); p >= 1; --p) {
        if (isSingleDelimiter(s[size_t(p - 1)])) {
            start = p + 1;
            break;
        }
        if (isDoubleDash(s, p)) {
            start = p + 2;
            break;
        }
    }
    if (start > length) {
        end = 0;
        return;
    }
    end = length;
    const char* const text = s.data();
    for (int64_t q = start; q <= length; ++q) {
        const char c = text[q - 1];
        if (isSingleDelimiter(c) || (c == '-' && q < length && text[q] == '-')) {
            end = q - 1;
            break;
        }
    }
}

} // namespace tokenreader

TokenAt gettoken(const std::string& line, int column) {
    const std::string_view cut = tokenreader::commentCut(line);
    int64_t start = 0, end = 0;
    tokenreader::tokenSpan(cut, column, start, end);
    TokenAt result;
    result.tokenstart = int(start);
    result.tokenend = int(end);
    if (start >= 1 && end >= start)
        result.token.assign(cut.substr(size_t(start - 1), size_t(end - start + 1)));
    return result;
}

std::string normalisedToken(const std::string& token) {
    std::string out;
    out.reserve(token.size());
    for (char c : token) {
        if (c == '\t' || c == ' ')
            continue;
        out.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
    return out;
}
