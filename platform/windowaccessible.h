// Top-level windows that are plain widgets (tool windows) are met by screen
// readers as panes unless told otherwise; these calls make them windows,
// named by their captions.
#pragma once

class QWidget;

// Call first in the window's constructor, before anything could ask about it:
// the interface a screen reader gets is made once and kept.
void announceAsWindow(QWidget* window);
