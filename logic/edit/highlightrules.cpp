#include "logic/edit/highlightrules.h"

#include "logic/analysis/tokenreader.h"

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

void styleLine(std::string_view line, const NameSet* items, std::vector<Run>& runs) {
    runs.clear();
    const size_t hash = line.find('#');
    const std::string_view code = line.substr(0, hash);
    std::string normalised, key;
    const size_t n = code.size();
    size_t i = 0;
    while (i < n) {
        if (isSingleDelimiter(code[i])) {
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
        if (last > first) {
            normalise(code.substr(first, last - first), normalised);
            const Style style = classify(normalised, items, key);
            if (style != Plain)
                runs.push_back({int64_t(first), int64_t(last - first), style});
        }
        i = end;
    }
    if (hash != std::string_view::npos)
        runs.push_back({int64_t(hash), int64_t(line.size() - hash), Comment});
}

} // namespace highlight
