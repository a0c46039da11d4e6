// HTML made safe to hand to Qt's rich text engine, whatever it holds. The
// engine's time grows with nesting (about three times for every two levels of
// tables) and it overflows its stack on a few thousand levels, so what reaches
// it is bounded here, in one pass over the bytes:
//  - elements nest at most maxDepth deep (one link more); deeper tags are
//    left out and their text kept;
//  - tables nest at most maxTableDepth deep and hold at most maxTableCells
//    cells in all; deeper tables, and the cells beyond, become plain lines
//    (a cell's text after a space, a row on a line of its own). Every level
//    of tables doubles the engine's work on what is inside, so once the
//    tables hold maxTableBytes, they end there and the rest of the page goes
//    on without tables;
//  - one paragraph holds at most maxInlineRun formatting elements (links do
//    not count); later ones are left out, their text kept;
//  - at most maxElements elements and maxBytes bytes are shown, and then the
//    note "(truncated)".
// Within those bounds the page shows as the engine would show it unchanged:
// every tag is written out in one plain form, with the closings that the
// engine would infer written out, so that the engine and this pass agree on
// the nesting; link targets and other attribute values read the same. Text
// is copied byte for byte (a "<" that starts no tag becomes "&lt;");
// comments, declarations and scripts are dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace boundedhtml {

struct Limits {
    size_t maxDepth = 32;
    size_t maxTableDepth = 2;
    size_t maxTableCells = 5000;
    size_t maxTableBytes = size_t(128) << 10;
    size_t maxInlineRun = 1000;
    size_t maxElements = 500000;
    size_t maxBytes = size_t(32) << 20;
};

// Shown after the part of a page that fits the limits.
inline constexpr std::string_view kTruncatedNote = "<p>(truncated)</p>";

std::string bound(std::string_view html, const Limits& limits = {});

// Elements that never have content: written as <name/>, never closed.
bool isVoidElement(std::string_view lowerName);

} // namespace boundedhtml
