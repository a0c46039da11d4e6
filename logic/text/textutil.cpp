#include "logic/text/textutil.h"

#include <limits>

namespace textutil {

namespace {
char g_thousands = ',';

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads digits of the given base into a magnitude; false on a stray character,
// no digit at all, or a magnitude beyond what a signed 64-bit value can hold.
bool readMagnitude(const std::string& s, size_t i, int base, bool negative, uint64_t& out) {
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    if (i >= s.size())
        return false;
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0 || d >= base)
            return false;
        if (value > (limit - uint64_t(d)) / uint64_t(base))
            return false;
        value = value * uint64_t(base) + uint64_t(d);
    }
    out = value;
    return true;
}
} // namespace

void setThousandsSeparator(char separator) {
    g_thousands = separator;
}
char thousandsSeparator() {
    return g_thousands;
}

int32_t numberof(const std::string& text) {
    const std::string s = stripchar(text, g_thousands);
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    uint64_t magnitude = 0;
    if (!readMagnitude(s, i, base, negative, magnitude))
        return 0;
    if (negative)
        return magnitude > 2147483648ULL ? std::numeric_limits<int32_t>::min()
                                         : int32_t(-int64_t(magnitude));
    return magnitude > 2147483647ULL ? std::numeric_limits<int32_t>::max() : int32_t(magnitude);
}

std::string leftpart(const std::string& text, int32_t count) {
    if (count <= 0)
        return {};
    return text.substr(0, size_t(count));
}

std::string rightpart(const std::string& text, int32_t count) {
    if (count <= 0)
        return {};
    if (size_t(count) >= text.size())
        return text;
    return text.substr(text.size() - size_t(count));
}

std::string beforechar(const std::string& text, char c) {
    const size_t at = text.find(c);
    return at == std::string::npos ? std::string() : text.substr(0, at);
}

std::string afterpos(const std::string& text, int32_t position) {
    if (position <= 0)
        return text;
    if (size_t(position) >= text.size())
        return {};
    return text.substr(size_t(position));
}

std::string swapchar(const std::string& text, char oldChar, char newChar) {
    std::string out = text;
    if (oldChar == newChar)
        return out;
    for (char& c : out)
        if (c == oldChar)
            c = newChar;
    return out;
}

std::string stripchar(const std::string& text, char c) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        if (ch != c)
            out.push_back(ch);
    return out;
}

std::string fieldof(const std::string& text, char separator, int32_t field) {
    if (field < 1)
        return {};
    size_t from = 0;
    while (true) {
        const size_t at = text.find(separator, from);
        if (field == 1)
            return at == std::string::npos ? text.substr(from) : text.substr(from, at - from);
        if (at == std::string::npos)
            return {};
        from = at + 1;
        --field;
        if (from >= text.size())
            return {};
    }
}

std::string rightafter(const std::string& text, char separator) {
    const size_t at = text.rfind(separator);
    return at == std::string::npos ? std::string() : text.substr(at + 1);
}

std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace textutil
