#include "logic/text/casefold.h"

#include "logic/text/utf8.h"

namespace casefold {

namespace {

// Keys of bytes that are not UTF-8 lie above every code point, so they match
// only themselves.
constexpr char32_t kByteKey = 0x110000;

char32_t asciiFold(char32_t c) {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

} // namespace

unsigned char foldLatin1(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    return c;
}

bool foldsBeyondAscii(std::string_view what, bool utf8) {
    for (const char ch : what) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80)
            return true;
        // U+017F and U+212A fold to these.
        if (utf8 && (c == 's' || c == 'S' || c == 'k' || c == 'K'))
            return true;
    }
    return false;
}

Pattern::Pattern(std::string_view what, bool utf8, FoldFunction fold) : m_utf8(utf8), m_fold(fold) {
    for (size_t at = 0, length = 0; at < what.size(); at += length)
        m_keys.push_back(keyAt(what, at, length));
    if (m_keys.empty())
        return;
    const char32_t first = m_keys.front();
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80)
            m_mayStart[b] = asciiFold(char32_t(b)) == first;
        else if (!utf8)
            m_mayStart[b] = foldLatin1(static_cast<unsigned char>(b)) == first;
        else if (b < 0xC0)
            m_mayStart[b] = false; // inside a character
        else if (b < 0xC2 || b > 0xF4)
            m_mayStart[b] = first == kByteKey + char32_t(b);
        else
            m_mayStart[b] = true; // any character may fold to the first one
    }
}

char32_t Pattern::keyAt(std::string_view text, size_t at, size_t& length) const {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80 || !m_utf8) {
        length = 1;
        return m_utf8 ? asciiFold(c) : foldLatin1(c);
    }
    const Utf8Unit unit = decodeUtf8At(text, at);
    length = unit.length;
    return unit.valid ? m_fold(unit.codePoint) : kByteKey + unit.codePoint;
}

size_t Pattern::matchAt(std::string_view text, size_t at) const {
    for (const char32_t key : m_keys) {
        if (at >= text.size())
            return npos;
        size_t length = 0;
        if (keyAt(text, at, length) != key)
            return npos;
        at += length;
    }
    return at;
}

Match Pattern::find(std::string_view text, size_t from,
                    const std::function<bool(size_t, size_t)>& accept) const {
    if (m_keys.empty())
        return {npos, npos};
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t at = from; at < text.size(); ++at) {
        if (!m_mayStart[s[at]])
            continue;
        const size_t end = matchAt(text, at);
        if (end != npos && (!accept || accept(at, end)))
            return {at, end};
    }
    return {npos, npos};
}

} // namespace casefold
