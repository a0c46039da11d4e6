#include "logic/text/utf16units.h"

#include "logic/text/utf8.h"

namespace {

bool isAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

size_t unitsOf(const Utf8Unit& u) {
    return u.valid && u.codePoint > 0xFFFF ? 2 : 1;
}

} // namespace

size_t utf16Units(std::string_view bytes, bool utf8) {
    if (!utf8)
        return bytes.size();
    size_t units = 0;
    for (size_t i = 0; i < bytes.size();) {
        if (isAscii(bytes[i])) {
            ++i;
            ++units;
            continue;
        }
        const Utf8Unit u = decodeUtf8At(bytes, i);
        i += u.length;
        units += unitsOf(u);
    }
    return units;
}

size_t byteAfterUtf16Units(std::string_view bytes, size_t units, bool utf8) {
    if (!utf8)
        return units < bytes.size() ? units : bytes.size();
    size_t i = 0;
    while (i < bytes.size() && units > 0) {
        if (isAscii(bytes[i])) {
            ++i;
            --units;
            continue;
        }
        const Utf8Unit u = decodeUtf8At(bytes, i);
        const size_t n = unitsOf(u);
        if (n > units)
            break;
        units -= n;
        i += u.length;
    }
    return i;
}

std::u16string utf16Text(std::string_view bytes, bool utf8) {
    std::u16string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (!utf8 || c < 0x80) {
            text.push_back(char16_t(c));
            ++i;
            continue;
        }
        const Utf8Unit u = decodeUtf8At(bytes, i);
        i += u.length;
        if (!u.valid) {
            text.push_back(u'\uFFFD');
        } else if (u.codePoint > 0xFFFF) {
            const char32_t v = u.codePoint - 0x10000;
            text.push_back(char16_t(0xD800 + (v >> 10)));
            text.push_back(char16_t(0xDC00 + (v & 0x3FF)));
        } else {
            text.push_back(char16_t(u.codePoint));
        }
    }
    return text;
}

std::string_view characterPrefix(std::string_view bytes, size_t limit, bool utf8) {
    if (bytes.size() <= limit)
        return bytes;
    if (!utf8)
        return bytes.substr(0, limit);
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t next = i + decodeUtf8At(bytes, i).length;
        if (next > limit)
            break;
        i = next;
    }
    return bytes.substr(0, i);
}
