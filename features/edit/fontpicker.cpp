#include "features/edit/fontpicker.h"

#include "logic/text/textutil.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <climits>

namespace {

struct NamedColour {
    const char* name;
    int value; // red + 256 * green + 65536 * blue
};

constexpr NamedColour kColours[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

QColor toQColor(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QIcon swatch(int value) {
    QPixmap pixmap(16, 12);
    pixmap.fill(toQColor(value));
    return QIcon(pixmap);
}

} // namespace

FontPicker::FontPicker(QWidget* parent) : QFontDialog(parent) {
    setObjectName(QStringLiteral("pickfont"));
    setOption(QFontDialog::DontUseNativeDialog, true);

    // The size field is the one line edit that takes integers only.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (qobject_cast<const QIntValidator*>(edit->validator())) {
            sizeEdit = edit;
            edit->setValidator(new QIntValidator(0, INT_MAX, edit));
        }
    }
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        QString caption = box->text();
        caption.remove(QLatin1Char('&'));
        if (caption.compare(QLatin1String("Underline"), Qt::CaseInsensitive) == 0)
            underlineBox = box;
        else if (caption.compare(QLatin1String("Strikeout"), Qt::CaseInsensitive) == 0)
            strikeoutBox = box;
    }

    colourBox = new QComboBox;
    colourBox->setObjectName(QStringLiteral("fontcolour"));
    for (const NamedColour& c : kColours)
        colourBox->addItem(swatch(c.value), tr(c.name), c.value);
    if (underlineBox) {
        if (auto* effects = qobject_cast<QGroupBox*>(underlineBox->parentWidget())) {
            auto* label = new QLabel(tr("C&olor:"));
            label->setBuddy(colourBox);
            effects->layout()->addWidget(label);
            effects->layout()->addWidget(colourBox);
        }
    }

    if (auto* buttons = findChild<QDialogButtonBox*>()) {
        applyButton = buttons->addButton(QDialogButtonBox::Apply);
        applyButton->setObjectName(QStringLiteral("apply"));
        connect(applyButton, &QPushButton::clicked, this, [this] { emit applied(); });
    }
}

void FontPicker::setColour(int colour) {
    int index = colourBox->findData(colour);
    if (index < 0) {
        // A colour outside the list (from the settings file) gets an entry of its own.
        const int custom = int(std::size(kColours));
        if (colourBox->count() == custom)
            colourBox->addItem(QString(), 0);
        colourBox->setItemText(custom, tr("Custom"));
        colourBox->setItemIcon(custom, swatch(colour));
        colourBox->setItemData(custom, colour);
        index = custom;
    }
    colourBox->setCurrentIndex(index);
}

void FontPicker::setEditorFont(const EditorFont& font) {
    QFont shown(QString::fromStdString(font.name));
    shown.setStyleHint(QFont::TypeWriter);
    shown.setPointSize(std::clamp(font.size, 1, 400));
    shown.setBold(font.bold);
    shown.setItalic(font.italic);
    shown.setUnderline(font.underline);
    shown.setStrikeOut(font.strikeout);
    setCurrentFont(shown);
    m_name = font.name;
    m_shownFamily = currentFont().family();
    if (sizeEdit)
        sizeEdit->setText(QString::number(font.size));
    if (underlineBox)
        underlineBox->setChecked(font.underline);
    if (strikeoutBox)
        strikeoutBox->setChecked(font.strikeout);
    setColour(font.color);
}

EditorFont FontPicker::editorFont() const {
    const QFont chosen = currentFont();
    EditorFont font;
    font.name = chosen.family() == m_shownFamily ? m_name : chosen.family().toStdString();
    font.size = sizeEdit ? textutil::numberof(sizeEdit->text().toStdString()) : chosen.pointSize();
    font.bold = chosen.bold();
    font.italic = chosen.italic();
    font.underline = underlineBox ? underlineBox->isChecked() : chosen.underline();
    font.strikeout = strikeoutBox ? strikeoutBox->isChecked() : chosen.strikeOut();
    font.color = colourBox->currentData().toInt();
    return font;
}
