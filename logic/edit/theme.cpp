#include "logic/edit/theme.h"

#include "logic/edit/highlightrules.h"

#include <algorithm>
#include <cmath>

namespace theme {

namespace {

int red(int c) {
    return c & 0xFF;
}
int green(int c) {
    return (c >> 8) & 0xFF;
}
int blue(int c) {
    return (c >> 16) & 0xFF;
}
int rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

double channel(int value) {
    const double v = value / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(int c) {
    return 0.2126 * channel(red(c)) + 0.7152 * channel(green(c)) + 0.0722 * channel(blue(c));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

Choice parseChoice(std::string_view value) {
    if (equalsIgnoringCase(value, "dark"))
        return Choice::Dark;
    if (equalsIgnoringCase(value, "light"))
        return Choice::Light;
    return Choice::Auto;
}

bool darkWanted(Choice choice, int desktopWindowColour) {
    switch (choice) {
    case Choice::Dark:
        return true;
    case Choice::Light:
        return false;
    case Choice::Auto:
        break;
    }
    return !isLight(desktopWindowColour);
}

bool isLight(int colour) {
    // The same weighting as the editor's choice of a text colour for a paper.
    return 299 * red(colour) + 587 * green(colour) + 114 * blue(colour) >= 128000;
}

double contrast(int a, int b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int blend(int from, int to, int percent) {
    const auto mix = [percent](int a, int b) { return (a * (100 - percent) + b * percent) / 100; };
    return rgb(mix(red(from), red(to)), mix(green(from), green(to)), mix(blue(from), blue(to)));
}

int readable(int colour, int paper, double minimum) {
    colour &= 0xFFFFFF;
    // Towards whichever of black and white stands out more on this paper.
    const int target = contrast(0x000000, paper) >= contrast(0xFFFFFF, paper) ? 0x000000 : 0xFFFFFF;
    // Twenty steps towards black or white; the last is the target itself,
    // which has the most contrast there is on that paper.
    for (int percent = 0; percent < 100; percent += 5) {
        const int c = blend(colour, target, percent);
        if (contrast(c, paper) >= minimum)
            return c;
    }
    return target;
}

EditorLook editorLook(int fontColour, int background, bool dark) {
    EditorLook look;
    look.dark = dark;
    look.text = fontColour & 0xFFFFFF;
    look.paper = background & 0xFFFFFF;
    if (!dark) {
        look.marginText = look.text;
        look.marginPaper = look.paper;
        return look;
    }
    if (look.paper == 0xFFFFFF)
        look.paper = kDarkPaper;
    // Black text stays on a light paper the settings chose.
    if (look.text == 0 && !isLight(look.paper))
        look.text = kDarkText;
    // A text colour set for the light paper may be lost on the dark one.
    look.text = readable(look.text, look.paper, 4.5);
    look.marginPaper = blend(look.paper, look.text, 8);
    look.marginText = readable(blend(look.text, look.paper, 40), look.marginPaper, 3.0);
    look.selection = readable(blend(look.paper, 0xC07830, 45), look.text, 3.0);
    return look;
}

int styleColour(int style, int text, int paper) {
    // The deep colours where dark text stands out more, the pale ones elsewhere.
    const bool light = contrast(0x000000, paper) >= contrast(0xFFFFFF, paper);
    int wanted = text;
    switch (style) {
    case highlight::Comment:
        wanted = light ? rgb(0, 128, 0) : rgb(120, 200, 120);
        break;
    case highlight::Number:
        wanted = light ? rgb(170, 85, 0) : rgb(235, 175, 95);
        break;
    case highlight::Keyword:
        wanted = light ? rgb(0, 0, 200) : rgb(125, 170, 255);
        break;
    case highlight::Item:
        wanted = light ? rgb(128, 0, 128) : rgb(225, 145, 225);
        break;
    default:
        return text & 0xFFFFFF;
    }
    return readable(wanted, paper, 4.5);
}

} // namespace theme
