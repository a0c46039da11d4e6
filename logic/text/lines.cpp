#include "logic/text/lines.h"

#include <cstring>

namespace {

// Calls `take(line)` for every line of the text. Line breaks are found with
// memchr: lines run to tens of characters, so most of the text is skipped in
// wide steps rather than looked at byte by byte.
template <class Take> void forEachLine(std::string_view text, Take&& take) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* start = begin;
    // The next CR and the next LF at or after `start`; `end` when there is none.
    const auto next = [end](const char* from, char c) {
        if (from >= end)
            return end; // also keeps a null `from` of empty text from memchr
        const void* hit = std::memchr(from, c, size_t(end - from));
        return hit ? static_cast<const char*>(hit) : end;
    };
    const char* cr = next(start, '\r');
    const char* lf = next(start, '\n');
    while (start < end) {
        const char* brk = cr < lf ? cr : lf;
        if (brk == end)
            break;
        take(std::string_view(start, size_t(brk - start)));
        start = brk + ((brk == cr && brk + 1 == lf && lf != end) ? 2 : 1);
        if (cr < start)
            cr = next(start, '\r');
        if (lf < start)
            lf = next(start, '\n');
    }
    if (start < end)
        take(std::string_view(start, size_t(end - start)));
}

} // namespace

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    forEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::vector<std::string_view> splitLineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    // A first guess at the count saves most of the vector's regrowth.
    lines.reserve(text.size() / 32 + 1);
    forEachLine(text, [&](std::string_view line) { lines.push_back(line); });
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
