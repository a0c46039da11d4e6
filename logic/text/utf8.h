#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates,
// nothing past U+10FFFF); Qt's check, which skips ASCII quickly.
bool isValidUtf8(std::string_view bytes);

// One unit of text read as UTF-8: a well-formed sequence, or a single byte
// that cannot start one (then `valid` is false and `codePoint` the byte).
struct Utf8Unit {
    char32_t codePoint;
    size_t length;
    bool valid;
};
// The unit starting at `at` (which must be inside the bytes).
Utf8Unit decodeUtf8At(std::string_view bytes, size_t at);

// Checks UTF-8 that arrives in pieces, a sequence possibly cut between two:
// the cut sequence is held back and checked whole once the next piece comes.
class Utf8Checker {
public:
    void feed(std::string_view piece);
    // True when everything fed so far, taken as a whole, is well-formed UTF-8.
    bool finish() const { return m_valid && m_carry.empty(); }

private:
    bool m_valid = true;
    std::string m_carry;
};
