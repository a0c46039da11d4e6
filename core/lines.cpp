/*
 * Splits text into lines, joins lines into text, and tests for or converts to CR LF line ends.
 * Splitting and converting take CR, LF and CR LF alike as one end each. joinLines ends every line,
 * so text without a final line end gains one on the way through both.
 */
#include "core/lines.h"

#include <cstring>

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // Stepping over CR LF as a pair keeps "a\r\nb" from giving an empty line between a and
            // b.
            i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // Only text after the last line end makes another line: "a\n" gives one line, empty text none.
    if (start < n)
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    size_t total = 0;
    for (const auto& l : lines)
        total += l.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

bool isCrLfOnly(std::string_view text) {
    // Every LF must follow a CR, and there must be as many CRs as LFs.
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    size_t lfs = 0;
    for (const char* p = begin; p < end;) {
        const void* hit = std::memchr(p, '\n', size_t(end - p));
        if (!hit)
            break;
        const char* lf = static_cast<const char*>(hit);
        // Testing for begin first keeps lf[-1] inside the text.
        if (lf == begin || lf[-1] != '\r')
            return false;
        ++lfs;
        p = lf + 1;
    }
    size_t crs = 0;
    for (const char* p = begin; p < end;) {
        const void* hit = std::memchr(p, '\r', size_t(end - p));
        if (!hit)
            break;
        ++crs;
        p = static_cast<const char*>(hit) + 1;
    }
    // Each LF has its own CR by now, so a surplus means a lone CR: "a\r\r\n" has two against one.
    return crs == lfs;
}

std::string toCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 2);
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const size_t j = text.find_first_of("\r\n", i);
        if (j == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, j - i));
        out += "\r\n";
        i = j + ((text[j] == '\r' && j + 1 < n && text[j + 1] == '\n') ? 2 : 1);
    }
    return out;
}
