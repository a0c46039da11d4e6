#include "server/positions.h"

#include "logic/text/utf8.h"

#include <algorithm>

namespace lsp {

namespace {

// The code units of one character of `length` UTF-8 bytes.
int unitsOf(const Utf8Unit& unit) {
    return unit.valid && unit.length == 4 ? 2 : 1;
}

} // namespace

int unitsFromBytes(std::string_view line, int byteColumn, PositionEncoding encoding) {
    const size_t end = byteColumn < 0 ? 0 : std::min(size_t(byteColumn), line.size());
    if (encoding == PositionEncoding::utf8)
        return int(end);
    int units = 0;
    for (size_t at = 0; at < end;) {
        if (static_cast<unsigned char>(line[at]) < 0x80) {
            ++units;
            ++at;
            continue;
        }
        const Utf8Unit unit = decodeUtf8At(line, at);
        units += unitsOf(unit);
        at += unit.length;
    }
    return units;
}

int bytesFromUnits(std::string_view line, int units, PositionEncoding encoding) {
    size_t at = 0;
    int counted = 0;
    while (at < line.size() && counted < units) {
        size_t length = 1;
        int width = 1;
        if (static_cast<unsigned char>(line[at]) >= 0x80) {
            const Utf8Unit unit = decodeUtf8At(line, at);
            length = unit.length;
            width = encoding == PositionEncoding::utf8 ? int(length) : unitsOf(unit);
        }
        if (counted + width > units)
            break;
        counted += width;
        at += length;
    }
    return int(at);
}

} // namespace lsp
