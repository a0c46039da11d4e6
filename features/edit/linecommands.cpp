#include "features/edit/linecommands.h"

#include "logic/edit/linetransforms.h"
#include "platform/editorcontrol.h"

#include <algorithm>
#include <string>
#include <vector>

namespace linecommands {

namespace {

using linetransforms::LineSpan;

// A column selection covers every line it spans, also when its pieces are
// empty or end at the start of their line.
LineSpan selectedLines(const EditorControl& editor) {
    if (editor.columnSelection()) {
        const auto pieces = editor.selectionPieces();
        const auto& [lastStart, lastLength] = pieces.back();
        return {editor.lineAt(pieces.front().first), editor.lineAt(lastStart + lastLength)};
    }
    const int64_t start = editor.selStart();
    const int64_t end = start + editor.selLength();
    const int endLine = editor.lineAt(end);
    return linetransforms::coveredLines(editor.lineAt(start), endLine,
                                        end - editor.lineStart(endLine));
}

// After a command the lines stay selected when there was a selection.
bool hasSelection(const EditorControl& editor) {
    return editor.selLength() > 0 || editor.columnSelection();
}

std::vector<std::string> linesOf(const EditorControl& editor, const LineSpan& span) {
    std::vector<std::string> lines;
    for (int line = span.first; line <= span.last; ++line)
        lines.push_back(editor.lineText(line));
    return lines;
}

// Puts the caret on `line` at `column`, or at the end of a shorter line.
void placeCaret(EditorControl& editor, int line, int64_t column) {
    const int64_t start = editor.lineStart(line);
    editor.setSelStart(start + std::min(column, editor.lineEnd(line) - start));
}

} // namespace

bool toggleComment(EditorControl& editor) {
    const LineSpan span = selectedLines(editor);
    const bool selection = hasSelection(editor);
    const int64_t caret = editor.selStart();
    const std::vector<std::string> before = linesOf(editor, span);
    std::vector<std::string> lines = before;
    linetransforms::toggleComment(lines);
    if (lines == before)
        return false;
    editor.replaceLines(span.first, span.last, lines);
    if (selection) {
        editor.selectLines(span.first, span.last);
    } else {
        const int64_t shift = int64_t(lines.front().size()) - int64_t(before.front().size());
        placeCaret(editor, span.first,
                   std::max<int64_t>(0, caret - editor.lineStart(span.first) + shift));
    }
    return true;
}

bool duplicateLines(EditorControl& editor) {
    const LineSpan span = selectedLines(editor);
    const bool selection = hasSelection(editor);
    const int64_t caret = editor.selStart();
    const std::vector<std::string> original = linesOf(editor, span);
    const size_t count = original.size();
    std::vector<std::string> lines = original;
    lines.insert(lines.end(), original.begin(), original.end());
    editor.replaceLines(span.first, span.last, lines);
    const int copyFirst = span.first + int(count);
    if (selection)
        editor.selectLines(copyFirst, copyFirst + int(count) - 1);
    else
        editor.setSelStart(caret);
    return true;
}

bool moveLines(EditorControl& editor, bool up) {
    const LineSpan span = selectedLines(editor);
    LineSpan rewritten;
    if (!linetransforms::moveLines(span, editor.lineCount(), up, rewritten))
        return false;
    const bool selection = hasSelection(editor);
    const int caretLine = editor.caretLine();
    const int64_t column = editor.selStart() + editor.selLength() - editor.lineStart(caretLine);
    std::vector<std::string> lines = linesOf(editor, rewritten);
    linetransforms::rotateForMove(lines, up);
    editor.replaceLines(rewritten.first, rewritten.last, lines);
    const int step = up ? -1 : 1;
    if (selection)
        editor.selectLines(span.first + step, span.last + step);
    else
        placeCaret(editor, caretLine + step, column);
    return true;
}

} // namespace linecommands
