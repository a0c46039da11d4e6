#include "logic/text/piecesearch.h"

#include <algorithm>
#include <cstring>

namespace piecesearch {

BytePattern::BytePattern(std::string_view what, bool foldAscii) {
    for (int b = 0; b < 256; ++b)
        m_fold[b] = static_cast<unsigned char>(foldAscii && b >= 'A' && b <= 'Z' ? b + 32 : b);
    for (const char c : what)
        m_what += char(m_fold[static_cast<unsigned char>(c)]);
    const size_t n = m_what.size();
    std::fill(std::begin(m_skip), std::end(m_skip), n);
    // A capital shifts as its folded letter does.
    for (size_t i = 0; i + 1 < n; ++i) {
        const auto c = static_cast<unsigned char>(m_what[i]);
        m_skip[c] = n - 1 - i;
        if (foldAscii && c >= 'a' && c <= 'z')
            m_skip[c - 32] = n - 1 - i;
    }
}

casefold::Match BytePattern::find(std::string_view text, size_t from) const {
    const size_t n = m_what.size();
    if (n == 0 || from > text.size() || text.size() - from < n)
        return {casefold::Pattern::npos, casefold::Pattern::npos};
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = reinterpret_cast<const unsigned char*>(m_what.data());
    const unsigned char last = p[n - 1];
    for (size_t at = from; at + n <= text.size();) {
        const unsigned char c = m_fold[s[at + n - 1]];
        if (c == last) {
            size_t i = 0;
            while (i + 1 < n && m_fold[s[at + i]] == p[i])
                ++i;
            if (i + 1 == n)
                return {at, at + n};
        }
        at += m_skip[s[at + n - 1]];
    }
    return {casefold::Pattern::npos, casefold::Pattern::npos};
}

namespace {

// The first taken match in `view`, which begins at `offset` of the whole
// text, among those starting before `startLimit`.
bool firstIn(std::string_view view, int64_t offset, const Finder& find, const Accept& accept,
             int64_t startLimit, int64_t minEnd, int64_t& start, int64_t& end) {
    for (size_t from = 0; from < view.size();) {
        const casefold::Match m = find(view, from);
        if (m.start == casefold::Pattern::npos || offset + int64_t(m.start) >= startLimit)
            return false;
        const int64_t s = offset + int64_t(m.start);
        const int64_t e = offset + int64_t(m.end);
        if (e > minEnd && (!accept || accept(s, e))) {
            start = s;
            end = e;
            return true;
        }
        from = m.start + 1;
    }
    return false;
}

} // namespace

bool findFirst(const Pieces& text, int64_t from, int64_t to, size_t reach, const Finder& find,
               const Accept& accept, int64_t& start, int64_t& end) {
    const int64_t gap = int64_t(text.first.size());
    from = std::clamp<int64_t>(from, 0, text.size());
    to = std::clamp<int64_t>(to, from, text.size());
    const auto slice = [](std::string_view piece, int64_t a, int64_t b) {
        return piece.substr(size_t(a), size_t(b - a));
    };
    // Wholly before the gap.
    if (from < gap && firstIn(slice(text.first, from, std::min(to, gap)), from, find, accept, gap,
                              -1, start, end))
        return true;
    // Across it: starting before the gap and ending after it, read from a
    // copy of the bytes around it.
    if (from < gap && to > gap && !text.second.empty()) {
        const int64_t a = std::max(from, gap - int64_t(reach));
        const int64_t b = std::min(to, gap + int64_t(reach));
        std::string around(slice(text.first, a, gap));
        around.append(slice(text.second, 0, b - gap));
        if (firstIn(around, a, find, accept, gap, gap, start, end))
            return true;
    }
    // Wholly after it.
    const int64_t b = std::max(from, gap);
    return b < to &&
           firstIn(slice(text.second, b - gap, to - gap), b, find, accept, to, -1, start, end);
}

bool contains(const Pieces& text, int64_t from, int64_t to, std::string_view what) {
    if (what.empty())
        return false;
    const Finder find = [what](std::string_view piece, size_t at) -> casefold::Match {
        while (at < piece.size()) {
            const void* hit = std::memchr(piece.data() + at, what.front(), piece.size() - at);
            if (!hit)
                break;
            at = size_t(static_cast<const char*>(hit) - piece.data());
            if (piece.substr(at, what.size()) == what)
                return {at, at + what.size()};
            ++at;
        }
        return {casefold::Pattern::npos, casefold::Pattern::npos};
    };
    int64_t start = 0, end = 0;
    return findFirst(text, from, to, what.size(), find, {}, start, end);
}

} // namespace piecesearch
