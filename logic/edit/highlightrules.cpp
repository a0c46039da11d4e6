#include "logic/edit/highlightrules.h"

#include "logic/analysis/tokenreader.h"

#include <algorithm>
#include <array>

namespace highlight {

namespace {

constexpr std::array<std::string_view, 8> kKeywords = {
    "include", "globalvariable", "defineconstant", "definescript",
    "script",  "variable",       "begin",          "end"};

using tokenreader::isSingleDelimiter;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f');
}

void normalise(std::string_view token, std::string& out) {
    out.clear();
    for (const char c : token) {
        if (isBlank(c))
            continue;
        out.push_back((c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c);
    }
}

Style classify(std::string_view normalised, const NameSet* items, std::string& key) {
    if (normalised.empty())
        return Plain;
    if (isKeyword(normalised))
        return Keyword;
    if (items && !items->empty()) {
        key.assign(normalised);
        if (items->count(key))
            return Item;
    }
    if (isNumber(normalised))
        return Number;
    return Plain;
}

} // namespace

bool isKeyword(std::string_view normalised) {
    for (const std::string_view k : kKeywords)
        if (normalised == k)
            return true;
    return false;
}

bool isNumber(std::string_view s) {
    auto allOf = [](std::string_view digits, bool (*is)(char)) {
        if (digits.empty())
            return false;
        for (const char c : digits)
            if (!is(c))
                return false;
        return true;
    };
    if (s.size() > 1 && s[0] == '$')
        return allOf(s.substr(1), isHexDigit);
    if (s.size() > 2 && s[0] == '0' && s[1] == 'x')
        return allOf(s.substr(2), isHexDigit);
    if (!s.empty() && s[0] == '-')
        s.remove_prefix(1);
    const size_t dot = s.find('.');
    if (dot == std::string_view::npos)
        return allOf(s, isDigit);
    return allOf(s.substr(0, dot), isDigit) && allOf(s.substr(dot + 1), isDigit);
}

namespace {

// Walks the tokens of a line's code (the part before its "#"): `delimiter`
// gets each single delimiter, `token` each token without its leading and
// trailing blanks, with its offset.
template <typename OnDelimiter, typename OnToken>
void walkCode(std::string_view code, OnDelimiter delimiter, OnToken token) {
    const size_t n = code.size();
    size_t i = 0;
    while (i < n) {
        if (isSingleDelimiter(code[i])) {
            delimiter(code[i]);
            ++i;
            continue;
        }
        if (code[i] == '-' && i + 1 < n && code[i + 1] == '-') {
            i += 2;
            continue;
        }
        // A token runs to the next delimiter.
        size_t end = i;
        while (end < n && !isSingleDelimiter(code[end]) &&
               !(code[end] == '-' && end + 1 < n && code[end + 1] == '-'))
            ++end;
        size_t first = i, last = end;
        while (first < last && isBlank(code[first]))
            ++first;
        while (last > first && isBlank(code[last - 1]))
            --last;
        if (last > first)
            token(first, code.substr(first, last - first));
        i = end;
    }
}

void foldDelimiter(char c, FoldState& state) {
    if (c == '(')
        state.depth = std::min(state.depth + 1, kMaxFoldDepth);
    else if (c == ')')
        state.depth = std::max(state.depth - 1, 0);
}

void foldWord(std::string_view normalised, FoldState& state) {
    if (normalised == "begin") {
        if (state.inHeader)
            state.inHeader = false;
        else
            state.depth = std::min(state.depth + 1, kMaxFoldDepth);
    } else if (normalised == "end") {
        state.inHeader = false;
        state.depth = std::max(state.depth - 1, 0);
    } else if (normalised == "script" && !state.inHeader) {
        state.inHeader = true;
        state.depth = std::min(state.depth + 1, kMaxFoldDepth);
    }
}

// Only these words move the fold; each starts with one of these letters.
bool mayFold(std::string_view token) {
    const char c = token[0] | 0x20;
    return c == 'b' || c == 'e' || c == 's';
}

} // namespace

void styleLine(std::string_view line, const NameSet* items, std::vector<Run>& runs,
               FoldState* fold) {
    runs.clear();
    const size_t hash = line.find('#');
    std::string normalised, key;
    walkCode(
        line.substr(0, hash),
        [&](char c) {
            if (fold)
                foldDelimiter(c, *fold);
        },
        [&](size_t first, std::string_view token) {
            normalise(token, normalised);
            const Style style = classify(normalised, items, key);
            if (style != Plain)
                runs.push_back({int64_t(first), int64_t(token.size()), style});
            if (fold && style == Keyword)
                foldWord(normalised, *fold);
        });
    if (hash != std::string_view::npos)
        runs.push_back({int64_t(hash), int64_t(line.size() - hash), Comment});
}

LineFold foldLine(std::string_view line, FoldState& state) {
    const int level = state.depth;
    std::string normalised;
    walkCode(
        line.substr(0, line.find('#')), [&](char c) { foldDelimiter(c, state); },
        [&](size_t, std::string_view token) {
            if (!mayFold(token))
                return;
            normalise(token, normalised);
            foldWord(normalised, state);
        });
    return {level, state.depth > level};
}

} // namespace highlight
