/*
 * Edits blocks of text held as lists of lines: letter case, order, indentation and blank lines.
 * fromSelection turns selected bytes into lines and toText turns them back, with an empty last
 * line standing for a final line break. transformLines sets that empty line aside while a
 * transform runs, so it is not sorted or indented with the rest.
 */
#include "edit/blocks.h"

#include "core/lines.h"

namespace blocks {

namespace {

bool endsWithCrLf(std::string_view text) {
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

// Only spaces count as blank: an empty line is blank, a line holding a tab is not.
bool isBlank(const std::string& line) {
    return line.find_first_not_of(' ') == std::string::npos;
}

// Both ends of the range are included and other bytes stay as they are. For upper case the shift
// is -32, so 'b' (98) becomes 'B' (66).
Lines mapBytes(Lines block, char from, char to, int shift) {
    for (std::string& line : block)
        for (char& c : line)
            if (c >= from && c <= to)
                c = char(c + shift);
    return block;
}

bool holdsLineBreak(const Lines& lines) {
    for (const std::string& line : lines)
        if (line.find_first_of("\r\n") != std::string::npos)
            return true;
    return false;
}

} // namespace

Lines fromSelection(std::string_view selected) {
    Lines lines = splitLines(selected);
    if (endsWithCrLf(selected))
        lines.emplace_back();
    return lines;
}

// The break after the last line is cut off again, so "a" and "" give "a\r\n". The check keeps the
// size of an empty text from wrapping below zero.
std::string toText(const Lines& block) {
    std::string text = joinLines(block);
    if (!text.empty())
        text.resize(text.size() - 2);
    return text;
}

Lines fromFile(std::string_view bytes) {
    Lines lines = splitLines(bytes);
    lines.emplace_back();
    return lines;
}

// Drops one of two closing breaks: "a\r\n\r\n" becomes "a\r\n", while "a\r\n" stays whole.
std::string breakremover(const std::string& text, bool& removed) {
    const size_t n = text.size();
    removed = n >= 4 && text.compare(n - 4, 4, "\r\n\r\n") == 0;
    return removed ? text.substr(0, n - 2) : text;
}

void sortLines(Lines& lines,
               const std::function<bool(const std::string&, const std::string&)>& less) {
    std::stable_sort(lines.begin(), lines.end(), less);
}

void stripBlankLines(Lines& lines) {
    lines.erase(std::remove_if(lines.begin(), lines.end(), isBlank), lines.end());
}

void indentLines(Lines& lines) {
    for (std::string& line : lines)
        line.insert(line.begin(), ' ');
}

void unindentLines(Lines& lines) {
    for (std::string& line : lines)
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
            line.erase(0, 1);
}

Lines transformLines(Lines block, const LineTransform& transform) {
    bool removed = false;
    if (holdsLineBreak(block)) {
        block = splitLines(breakremover(joinLines(block), removed));
    } else {
        // Without line breaks inside lines, joining, removing the break and
        // splitting again comes down to dropping a last empty line.
        removed = block.size() >= 2 && block.back().empty();
        if (removed)
            block.pop_back();
    }
    transform(block);
    if (removed)
        block.emplace_back();
    return block;
}

Lines toUpperBlock(Lines block) {
    return mapBytes(std::move(block), 'a', 'z', 'A' - 'a');
}

Lines toLowerBlock(Lines block) {
    return mapBytes(std::move(block), 'A', 'Z', 'a' - 'A');
}

} // namespace blocks
