// The editor's font dialog: Qt's own (non-native) font dialog with a colour
// choice, underline and strikeout, an Apply button and no limit on the size.
#pragma once

#include "platform/editorcontrol.h"

#include <QFontDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class FontPicker : public QFontDialog {
    Q_OBJECT
public:
    explicit FontPicker(QWidget* parent = nullptr);

    // Opens the dialog on this font: name, size as stored (0 and 5000 too),
    // colour and style.
    void setEditorFont(const EditorFont& font);
    // The font as chosen in the dialog.
    EditorFont editorFont() const;

    QPushButton* applyButton = nullptr;
    QComboBox* colourBox = nullptr;
    QLineEdit* sizeEdit = nullptr;
    QCheckBox* underlineBox = nullptr;
    QCheckBox* strikeoutBox = nullptr;

signals:
    void applied();

private:
    void setColour(int colour);
    // The name of the font given, and the family the dialog showed for it: a
    // face that is not installed keeps its name unless another is picked.
    std::string m_name;
    QString m_shownFamily;
};
