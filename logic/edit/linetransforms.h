// Whole-line edits: commenting lines in and out, and which lines a selection
// covers. The texts are lines without their line breaks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace linetransforms {

// Comments the lines out with a "#" at the start of each line that is not
// blank; when every such line already starts with "#" after its blanks, takes
// that "#" away instead. Blank lines stay as they are.
void toggleComment(std::vector<std::string>& lines);

// The whole lines a selection covers, first to last (0-based). A selection
// that ends at the very start of a line, after at least one line of its own,
// leaves that line out.
struct LineSpan {
    int first = 0;
    int last = 0;
};
LineSpan coveredLines(int startLine, int endLine, int64_t endColumn);

// Moving the lines of `span` one line up (or down) among `lineCount` lines:
// false at the top (or bottom), where nothing moves; otherwise `rewritten`
// is the span with the line it trades places with.
bool moveLines(const LineSpan& span, int lineCount, bool up, LineSpan& rewritten);
// The lines of `rewritten`, in order, put in their moved order.
void rotateForMove(std::vector<std::string>& lines, bool up);

} // namespace linetransforms
