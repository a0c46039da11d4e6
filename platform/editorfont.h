// The editor's font and colours as the settings keep them, and their Qt form.
// A colour is one integer: red + 256 * green + 65536 * blue.
#pragma once

#include <QColor>
#include <QFont>

#include <string>

struct EditorFont {
    std::string name = "Fixedsys";
    int size = 9;  // points, as chosen; drawn clamped to what the display can show
    int color = 0; // red + 256 * green + 65536 * blue
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};

QColor colourFromValue(int value);
int colourValue(const QColor& colour);

// Whether dark text reads better than light text on this background.
bool isLightColour(const QColor& colour);

// The font the text is drawn in: a face that is not installed falls back to a
// fixed-width one, and the size is clamped to what the display can show. The
// chosen name and size are kept as chosen in EditorFont. Strikeout is drawn
// apart from the font.
QFont drawnFont(const EditorFont& font);
