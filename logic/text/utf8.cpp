/*
 * Checks and decodes UTF-8, whole, one unit at a time or in pieces. Whole texts go to Qt; the
 * decoder and the piecewise checker both read lengths from the lead byte. The checker carries a
 * cut sequence between calls, and after one failure ignores further pieces.
 */
#include "logic/text/utf8.h"

#include <QByteArrayView>

bool isValidUtf8(std::string_view bytes) {
    return QByteArrayView(bytes.data(), qsizetype(bytes.size())).isValidUtf8();
}

namespace {
// The length a sequence starting with this byte must have; 0 when it cannot start one.
size_t sequenceLength(unsigned char c) {
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return 2;
    if (c >= 0xE0 && c <= 0xEF)
        return 3;
    if (c >= 0xF0 && c <= 0xF4)
        return 4;
    return 0;
}
} // namespace

Utf8Unit decodeUtf8At(std::string_view bytes, size_t at) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    const size_t left = bytes.size() - at;
    const size_t len = sequenceLength(s[0]);
    const Utf8Unit bad{s[0], 1, false};
    if (len == 1)
        return {s[0], 1, true};
    if (len == 0 || len > left)
        return bad;
    // Keeps the lead's 5, 4 or 3 payload bits: E2 82 AC grows from 0x2 through 0x82 to 0x20AC.
    char32_t cp = s[0] & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return bad;
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    // Two-byte results need no range check, since C0 and C1 are refused as leads.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return bad;
    return {cp, len, true};
}

void Utf8Checker::feed(std::string_view piece) {
    if (!m_valid || piece.empty())
        return;
    if (!m_carry.empty()) {
        // At least 1, as the carry holds fewer bytes than its lead asks for.
        const size_t need = sequenceLength(static_cast<unsigned char>(m_carry[0])) - m_carry.size();
        const size_t take = need < piece.size() ? need : piece.size();
        m_carry.append(piece.substr(0, take));
        piece.remove_prefix(take);
        if (take < need)
            return;
        if (!isValidUtf8(m_carry)) {
            m_valid = false;
            return;
        }
        m_carry.clear();
    }
    // Hold back a sequence cut off at the end of the piece.
    size_t keep = 0;
    // A cut sequence has at most three bytes. For a piece ending in E2 82, E2 is met at back 2 but
    // needs 3, so both are held.
    for (size_t back = 1; back <= 3 && back <= piece.size(); ++back) {
        const auto c = static_cast<unsigned char>(piece[piece.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const size_t len = sequenceLength(c);
        if (len > back)
            keep = back;
        break;
    }
    m_carry.assign(piece.substr(piece.size() - keep));
    piece.remove_suffix(keep);
    if (!isValidUtf8(piece))
        m_valid = false;
}
