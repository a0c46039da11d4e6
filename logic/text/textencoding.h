// Encodings a file announces with a byte order mark that the editor cannot
// show byte for byte: every character of them is two or four bytes.
#pragma once

#include <string_view>

// "UTF-16" or "UTF-32" when the text starts with that encoding's byte order
// mark (either byte order); null otherwise, a UTF-8 mark included.
const char* wideUnicodeEncoding(std::string_view head);
