// Searching a text held in two pieces (an editor's gap buffer: the bytes
// before the gap, then the bytes after it) without joining them, so that a
// search neither copies nor moves the text.
#pragma once

#include "logic/text/casefold.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace piecesearch {

// A text as its two pieces, `first` then `second`.
struct Pieces {
    std::string_view first;
    std::string_view second;

    int64_t size() const { return int64_t(first.size() + second.size()); }
};

// The first match in `text` starting at or after `from`, wholly inside
// `text`, or {npos, npos}.
using Finder = std::function<casefold::Match(std::string_view text, size_t from)>;
// Whether a match at [start, end) of the whole text counts (whole words).
using Accept = std::function<bool(int64_t start, int64_t end)>;

// Exact bytes, or bytes with the ASCII letters folded: a Horspool search,
// which looks at about one byte in as many as the pattern has.
class BytePattern {
public:
    BytePattern(std::string_view what, bool foldAscii);
    casefold::Match find(std::string_view text, size_t from) const;

private:
    unsigned char m_fold[256];
    std::string m_what; // folded
    size_t m_skip[256];
};

// The first match lying wholly in [from, to) of the whole text that `accept`
// takes (every match when it is empty), with `reach` at least the longest a
// match can be; start and end receive it. False when there is none.
bool findFirst(const Pieces& text, int64_t from, int64_t to, size_t reach, const Finder& find,
               const Accept& accept, int64_t& start, int64_t& end);

// Whether [from, to) of the text holds `what`, a few bytes of which the
// first is rare: found a memchr at a time.
bool contains(const Pieces& text, int64_t from, int64_t to, std::string_view what);

} // namespace piecesearch
