#include "features/edit/fontpicker.h"

#include "logic/text/textutil.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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

// The entries of the style list, in order: bold is the second bit, italic the first.
constexpr const char* kStyles[] = {QT_TR_NOOP("Regular"), QT_TR_NOOP("Italic"), QT_TR_NOOP("Bold"),
                                   QT_TR_NOOP("Bold Italic")};

QIcon swatch(int value) {
    QPixmap pixmap(16, 12);
    pixmap.fill(colourFromValue(value));
    return QIcon(pixmap);
}

QLabel* captionFor(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

FontPicker::FontPicker(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("pickfont"));
    setWindowTitle(tr("Select Font"));

    familyBox = new QFontComboBox;
    familyBox->setObjectName(QStringLiteral("fontfamily"));

    styleBox = new QComboBox;
    styleBox->setObjectName(QStringLiteral("fontstyle"));
    for (const char* style : kStyles)
        styleBox->addItem(tr(style));

    sizeEdit = new QLineEdit;
    sizeEdit->setObjectName(QStringLiteral("fontsize"));
    sizeEdit->setValidator(new QIntValidator(0, INT_MAX, sizeEdit));
    auto* sizeList = new QListWidget;
    sizeList->setAccessibleName(tr("Sizes"));
    for (const int size : QFontDatabase::standardSizes())
        sizeList->addItem(QString::number(size));
    connect(sizeList, &QListWidget::currentTextChanged, this, [this](const QString& size) {
        if (!size.isEmpty() && size != sizeEdit->text())
            sizeEdit->setText(size);
    });
    connect(sizeEdit, &QLineEdit::textChanged, this, [this, sizeList](const QString& size) {
        const QList<QListWidgetItem*> same = sizeList->findItems(size, Qt::MatchExactly);
        sizeList->setCurrentItem(same.isEmpty() ? nullptr : same.first());
        showSample();
    });

    underlineBox = new QCheckBox(tr("&Underline"));
    underlineBox->setObjectName(QStringLiteral("underline"));
    strikeoutBox = new QCheckBox(tr("Stri&keout"));
    strikeoutBox->setObjectName(QStringLiteral("strikeout"));
    colourBox = new QComboBox;
    colourBox->setObjectName(QStringLiteral("fontcolour"));
    for (const NamedColour& c : kColours)
        colourBox->addItem(swatch(c.value), tr(c.name), c.value);

    auto* effects = new QGroupBox(tr("Effects"));
    auto* effectsColumn = new QVBoxLayout(effects);
    effectsColumn->addWidget(underlineBox);
    effectsColumn->addWidget(strikeoutBox);
    effectsColumn->addWidget(captionFor(tr("C&olor:"), colourBox));
    effectsColumn->addWidget(colourBox);
    effectsColumn->addStretch(1);

    auto* sampleGroup = new QGroupBox(tr("Sample"));
    m_sample = new QLabel(QStringLiteral("AaBbYyZz"));
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumSize(160, 60);
    auto* sampleColumn = new QVBoxLayout(sampleGroup);
    sampleColumn->addWidget(m_sample);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Apply);
    applyButton = buttons->button(QDialogButtonBox::Apply);
    applyButton->setObjectName(QStringLiteral("apply"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(applyButton, &QPushButton::clicked, this, [this] { emit applied(); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(captionFor(tr("&Font"), familyBox), 0, 0);
    grid->addWidget(captionFor(tr("Font st&yle"), styleBox), 0, 1);
    grid->addWidget(captionFor(tr("&Size"), sizeEdit), 0, 2);
    grid->addWidget(familyBox, 1, 0);
    grid->addWidget(styleBox, 1, 1);
    grid->addWidget(sizeEdit, 1, 2);
    grid->addWidget(sizeList, 2, 2, 2, 1);
    grid->addWidget(effects, 2, 0);
    grid->addWidget(sampleGroup, 2, 1);
    grid->addWidget(buttons, 4, 0, 1, 3);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);

    connect(familyBox, &QFontComboBox::currentFontChanged, this, [this] { showSample(); });
    for (QComboBox* box : {styleBox, colourBox})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { showSample(); });
    for (QCheckBox* box : {underlineBox, strikeoutBox})
        connect(box, &QCheckBox::toggled, this, [this] { showSample(); });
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

void FontPicker::showSample() {
    QFont font = familyBox->currentFont();
    const int style = styleBox->currentIndex();
    font.setBold(style >= 2);
    font.setItalic(style == 1 || style == 3);
    font.setPointSize(std::clamp(textutil::numberof(sizeEdit->text().toStdString()), 1, 400));
    font.setUnderline(underlineBox->isChecked());
    font.setStrikeOut(strikeoutBox->isChecked());
    m_sample->setFont(font);
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::WindowText, colourFromValue(colourBox->currentData().toInt()));
    m_sample->setPalette(palette);
}

void FontPicker::setEditorFont(const EditorFont& font) {
    QFont shown(QString::fromStdString(font.name));
    shown.setStyleHint(QFont::TypeWriter);
    familyBox->setCurrentFont(shown);
    m_name = font.name;
    m_shownFamily = familyBox->currentFont().family();
    styleBox->setCurrentIndex((font.bold ? 2 : 0) + (font.italic ? 1 : 0));
    sizeEdit->setText(QString::number(font.size));
    underlineBox->setChecked(font.underline);
    strikeoutBox->setChecked(font.strikeout);
    setColour(font.color);
    showSample();
}

EditorFont FontPicker::editorFont() const {
    const QString family = familyBox->currentFont().family();
    const int style = styleBox->currentIndex();
    EditorFont font;
    font.name = family == m_shownFamily ? m_name : family.toStdString();
    font.size = textutil::numberof(sizeEdit->text().toStdString());
    font.bold = style >= 2;
    font.italic = style == 1 || style == 3;
    font.underline = underlineBox->isChecked();
    font.strikeout = strikeoutBox->isChecked();
    font.color = colourBox->currentData().toInt();
    return font;
}
