// Offsets in UTF-16 code units, which Qt's text interfaces count, over bytes
// that are UTF-8 or 8-bit text. A well-formed UTF-8 sequence is one unit, or
// two beyond U+FFFF; a byte that starts none is one unit of its own (shown as
// U+FFFD); every byte of an 8-bit text is one unit, its Latin-1 character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The units the bytes make.
size_t utf16Units(std::string_view bytes, bool utf8);
// The byte offset after `units` units, clamped to the bytes. A count that
// ends inside a character (between the two units of a pair) stops before it.
size_t byteAfterUtf16Units(std::string_view bytes, size_t units, bool utf8);
// The bytes as UTF-16, unit for unit as counted above.
std::u16string utf16Text(std::string_view bytes, bool utf8);
// The longest prefix of at most `limit` bytes that ends on a character
// boundary (never inside a UTF-8 sequence).
std::string_view characterPrefix(std::string_view bytes, size_t limit, bool utf8);
