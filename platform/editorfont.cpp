#include "platform/editorfont.h"

#include <QFontInfo>

#include <algorithm>

namespace {

// Sizes the display can draw.
constexpr int kMinDrawnPoints = 1;
constexpr int kMaxDrawnPoints = 400;

} // namespace

QColor colourFromValue(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int colourValue(const QColor& colour) {
    return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}

bool isLightColour(const QColor& colour) {
    return 299 * colour.red() + 587 * colour.green() + 114 * colour.blue() >= 128000;
}

QFont drawnFont(const EditorFont& font) {
    QFont wanted(QString::fromStdString(font.name));
    wanted.setStyleHint(QFont::TypeWriter);
    QFont drawn(QFontInfo(wanted).family());
    drawn.setStyleHint(QFont::TypeWriter);
    drawn.setPointSize(std::clamp(font.size, kMinDrawnPoints, kMaxDrawnPoints));
    drawn.setBold(font.bold);
    drawn.setItalic(font.italic);
    drawn.setUnderline(font.underline);
    return drawn;
}
