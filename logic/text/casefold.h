// Case-blind matching over a document's bytes. In a UTF-8 document every
// character folds one to one through a fold function (simple case folding:
// "é" matches "É" and KELVIN SIGN matches "k", but "ß" does not match "ss");
// an 8-bit document, shown as Latin-1, folds the ASCII letters and the
// Latin-1 ones (À-Þ with à-þ, × and ÷ apart).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace casefold {

// The simple case folding of one code point. Only U+017F and U+212A fold into
// ASCII (to "s" and "k"), as Unicode's folding has it.
using FoldFunction = char32_t (*)(char32_t);

unsigned char foldLatin1(unsigned char c);

// False when every case-blind match of `what` is `what` with some ASCII
// letters in the other case, so a plain ASCII-folding search finds the same.
bool foldsBeyondAscii(std::string_view what, bool utf8);

struct Match {
    size_t start;
    size_t end;
};

class Pattern {
public:
    Pattern(std::string_view what, bool utf8, FoldFunction fold);

    // The end of a match starting at `at` (a position in the text), or npos.
    size_t matchAt(std::string_view text, size_t at) const;
    // The first match starting at or after `from` that `accept` takes, or
    // {npos, npos}. In a UTF-8 document matches start at characters only.
    Match find(std::string_view text, size_t from,
               const std::function<bool(size_t start, size_t end)>& accept = {}) const;

    static constexpr size_t npos = size_t(-1);

private:
    // A unit of the text (a character, or a byte that is not one) and its key.
    char32_t keyAt(std::string_view text, size_t at, size_t& length) const;

    bool m_utf8;
    FoldFunction m_fold;
    std::vector<char32_t> m_keys;
    bool m_mayStart[256] = {};
};

} // namespace casefold
