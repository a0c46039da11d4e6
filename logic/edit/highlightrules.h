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
    // The blanks of a line too long to highlight, and every other piece of
    // a long word in it, drawn as Plain. A style of their own cuts the line
    // into short runs for the editing component, which measures a line a run
    // of one style at a time and remembers the widths of short runs: such a
    // line is measured mostly from memory.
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

// Folding: what is open at the end of a line, carried to the next one.
// "begin" and "(" open a fold that "end" and ")" close; a script header opens
// one at "script", and the "begin" that ends the header belongs to it.
struct FoldState {
    int depth = 0;
    bool inHeader = false; // after "script", before its "begin"
    bool operator==(const FoldState& o) const { return depth == o.depth && inHeader == o.inHeader; }
    bool operator!=(const FoldState& o) const { return !(*this == o); }
    // As one non-negative number, for the component's per-line state.
    int packed() const { return depth * 2 + int(inHeader); }
    static FoldState unpacked(int value) {
        return value > 0 ? FoldState{value / 2, bool(value & 1)} : FoldState{};
    }
};
// Deeper nesting counts as this deep.
inline constexpr int kMaxFoldDepth = 2000;

// A line's fold: the depth it starts at, and whether it opens a fold that
// goes on past it.
struct LineFold {
    int level = 0;
    bool header = false;
    bool operator==(const LineFold& o) const { return level == o.level && header == o.header; }
};

// Names as the reference writes them; a token is an item when its normalised
// form equals one of them exactly (context help finds it then).
using NameSet = std::unordered_set<std::string>;

bool isKeyword(std::string_view normalised);
bool isNumber(std::string_view normalised);

// The runs of one line (without its line break) that are not Plain, in order
// and without overlaps. A token's run leaves out its leading and trailing
// blanks. `items` may be null.
// With `fold`, the line's tokens also move the fold state on.
void styleLine(std::string_view line, const NameSet* items, std::vector<Run>& runs,
               FoldState* fold = nullptr);

// The fold of one line (without its line break), for lines that are not
// styled; `state` goes from the line before to this one's end.
LineFold foldLine(std::string_view line, FoldState& state);

} // namespace highlight
