// The editor's colours in a light or a dark look. A colour is one integer:
// red + 256 * green + 65536 * blue, as the settings keep it.
#pragma once

#include <string_view>

namespace theme {

// The "theme" settings line: "dark", "light", or anything else (and no line)
// for following the desktop.
enum class Choice { Auto, Light, Dark };
Choice parseChoice(std::string_view value);

// Whether the dark look is used: as chosen, or for Auto when the desktop's
// window colour is dark.
bool darkWanted(Choice choice, int desktopWindowColour);

bool isLight(int colour);
// The contrast ratio of two colours, 1 (the same) to 21 (black and white).
double contrast(int a, int b);
// The colour moved towards black or white, whichever stands out more on
// the paper, just far enough to reach `minimum` contrast with the paper; a colour
// that has it already stays as it is.
int readable(int colour, int paper, double minimum);
// `from` moved towards `to` by `percent`.
int blend(int from, int to, int percent);

// The colours the editor is drawn in.
struct EditorLook {
    bool dark = false;
    int text = 0;
    int paper = 0xFFFFFF;
    // The margins (line numbers, symbols, folding).
    int marginText = 0;
    int marginPaper = 0xFFFFFF;
    int selection = 0xC0C0C0;
};

// The dark look's own text and paper, used where the settings keep the
// defaults (black text, white paper).
inline constexpr int kDarkText = 0xD4D4D4;
inline constexpr int kDarkPaper = 0x1E1E1E;

// The look for the settings' font colour and background: in the dark look
// the defaults give way to the dark ones, and any other colour is drawn as
// set. The light look draws the settings' colours as they are.
EditorLook editorLook(int fontColour, int background, bool dark);

// The highlighting: comments, numbers, declaring words and reference items
// (the styles of highlightrules.h) in colours that read on the paper; the
// plain style is the text colour.
int styleColour(int style, int text, int paper);

} // namespace theme
