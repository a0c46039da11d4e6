#include "logic/text/textencoding.h"

const char* wideUnicodeEncoding(std::string_view head) {
    using namespace std::string_view_literals;
    // FF FE 00 00 is also UTF-16 LE text starting with U+0000 after its mark;
    // either way it is not 8-bit text.
    if (head.substr(0, 4) == "\xFF\xFE\0\0"sv || head.substr(0, 4) == "\0\0\xFE\xFF"sv)
        return "UTF-32";
    if (head.substr(0, 2) == "\xFF\xFE"sv || head.substr(0, 2) == "\xFE\xFF"sv)
        return "UTF-16";
    return nullptr;
}
