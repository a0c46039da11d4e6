// Which parts of a script line are drawn in which colour. Words are matched the
// way the declaration scanner matches them: a token is a run between the
// token reader's delimiters, compared with letters A to Z lower-cased and every
// blank and tab removed, so "Define Constant" is one declaring word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace highlight {

enum Style : int {
    Plain = 0,
    Comment = 1, // from the first "#" to the end of the line
    Number = 2,  // decimal, "-" decimal, "$" or "0x" hexadecimal
    Keyword = 3, // the six declaring words, "begin" and "end"
    Item = 4,    // a name of the command reference
    // The blanks of a line too long to highlight, drawn as Plain. A style of
    // their own cuts the line into words for the editing component, which
    // measures a line a run of one style at a time and remembers the widths
    // of short runs: a line of words is measured mostly from memory.
    Blank = 5,
};
inline constexpr int kStyleCount = 6;

struct Run {
    int64_t start = 0; // byte offset in the line
    int64_t length = 0;
    Style style = Plain;
    bool operator==(const Run& o) const {
        return start == o.start && length == o.length && style == o.style;
    }
};

// Names as the reference writes them; a token is an item when its normalised
// form equals one of them exactly (context help finds it then).
using NameSet = std::unordered_set<std::string>;

bool isKeyword(std::string_view normalised);
bool isNumber(std::string_view normalised);

// The runs of one line (without its line break) that are not Plain, in order
// and without overlaps. A token's run leaves out its leading and trailing
// blanks. `items` may be null.
void styleLine(std::string_view line, const NameSet* items, std::vector<Run>& runs);

} // namespace highlight
