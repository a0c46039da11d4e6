#include "logic/edit/linetransforms.h"

#include <algorithm>

namespace linetransforms {

namespace {

// The offset of the first character that is neither blank nor tab, or npos.
size_t firstNonBlank(const std::string& line) {
    return line.find_first_not_of(" \t");
}

} // namespace

void toggleComment(std::vector<std::string>& lines) {
    bool allCommented = true, anyText = false;
    for (const std::string& line : lines) {
        const size_t at = firstNonBlank(line);
        if (at == std::string::npos)
            continue;
        anyText = true;
        if (line[at] != '#')
            allCommented = false;
    }
    if (!anyText)
        return;
    for (std::string& line : lines) {
        const size_t at = firstNonBlank(line);
        if (at == std::string::npos)
            continue;
        if (allCommented)
            line.erase(at, 1);
        else
            line.insert(0, 1, '#');
    }
}

LineSpan coveredLines(int startLine, int endLine, int64_t endColumn) {
    if (endLine > startLine && endColumn == 0)
        --endLine;
    return {startLine, endLine};
}

bool moveLines(const LineSpan& span, int lineCount, bool up, LineSpan& rewritten) {
    if (up ? span.first <= 0 : span.last + 1 >= lineCount)
        return false;
    rewritten = up ? LineSpan{span.first - 1, span.last} : LineSpan{span.first, span.last + 1};
    return true;
}

void rotateForMove(std::vector<std::string>& lines, bool up) {
    if (lines.size() < 2)
        return;
    if (up)
        std::rotate(lines.begin(), lines.begin() + 1, lines.end());
    else
        std::rotate(lines.begin(), lines.end() - 1, lines.end());
}

} // namespace linetransforms
