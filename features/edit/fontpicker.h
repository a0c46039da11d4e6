// The editor's font dialog: family, style, size (any whole number, 0 too),
// underline, strikeout and a colour from a list, with a sample, OK, Cancel and
// Apply. Every control is the dialog's own, so nothing depends on how Qt's
// font dialog is built or on the language of its captions.
#pragma once

#include "platform/editorcontrol.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FontPicker : public QDialog {
    Q_OBJECT
public:
    explicit FontPicker(QWidget* parent = nullptr);

    // Opens the dialog on this font: name, size as stored (0 and 5000 too),
    // colour and style.
    void setEditorFont(const EditorFont& font);
    // The font as chosen in the dialog.
    EditorFont editorFont() const;

    QFontComboBox* familyBox = nullptr;
    QComboBox* styleBox = nullptr; // Regular, Italic, Bold, Bold Italic
    QLineEdit* sizeEdit = nullptr;
    QCheckBox* underlineBox = nullptr;
    QCheckBox* strikeoutBox = nullptr;
    QComboBox* colourBox = nullptr;
    QPushButton* applyButton = nullptr;

signals:
    void applied();

private:
    void setColour(int colour);
    void showSample();
    // The name of the font given, and the family the dialog showed for it: a
    // face that is not installed keeps its name unless another is picked.
    std::string m_name;
    QString m_shownFamily;
    QLabel* m_sample = nullptr;
};
