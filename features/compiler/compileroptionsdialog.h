// The compiler options dialog: the compiler version and its option letters.
#pragma once

#include "platform/systemdialog.h"

#include <string>

class QCheckBox;
class QComboBox;
class QPushButton;

class CompilerOptionsDialog : public SystemDialog {
    Q_OBJECT
public:
    explicit CompilerOptionsDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with the boxes of the letters and the version
    // checked; true when accepted, with the new letters in chosenLetters and
    // the new version selected in `versionBox` (first item version 1).
    bool editLetters(const std::string& letters, int version);
    // Offers only the boxes of the selected version; check marks stay.
    void versionChanged();

    // The box of one of the seven letters.
    QCheckBox* box(char letter) const;
    // 1 or 2, from the selected item.
    int selectedVersion() const;

    QComboBox* versionBox = nullptr;
    QCheckBox* noColourBox = nullptr;
    QCheckBox* debugReportBox = nullptr;
    QCheckBox* suppressWarningsBox = nullptr;
    QCheckBox* fastCompileBox = nullptr;
    QCheckBox* keepTemporaryFilesBox = nullptr;
    QCheckBox* verboseBox = nullptr;
    QCheckBox* overwriteOutputBox = nullptr;
    QPushButton* okButton = nullptr;

    std::string chosenLetters;

protected:
    void showEvent(QShowEvent* event) override;
    // Escape leaves without a change, as the close box does.
    void keyPressEvent(QKeyEvent* event) override;
};
