// Columns as the protocol counts them: UTF-16 code units unless the client
// chose UTF-8 (bytes). A byte that starts no well-formed UTF-8 sequence
// counts as one unit, so that a line in another code page still maps both
// ways.
#pragma once

#include <string_view>

namespace lsp {

enum class PositionEncoding { utf16, utf8 };

// The units before byte `byteColumn` of the line.
int unitsFromBytes(std::string_view line, int byteColumn, PositionEncoding encoding);
// The byte column of `units` into the line: clamped to its end, and never
// inside a character (a position in the middle of one moves to its start).
int bytesFromUnits(std::string_view line, int units, PositionEncoding encoding);

} // namespace lsp
