// The line commands of the edit menu, on the editor's whole lines: each is
// one undo step and leaves the text alone where there is nothing to do.
#pragma once

class EditorControl;

namespace linecommands {

// Comments the selected lines out with "#", or in again when all are.
bool toggleComment(EditorControl& editor);
// Puts a copy of the selected lines below them.
bool duplicateLines(EditorControl& editor);
// Moves the selected lines one line up (or down); false at the top (or bottom).
bool moveLines(EditorControl& editor, bool up);

} // namespace linecommands
