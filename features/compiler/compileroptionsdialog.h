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
    // checked; true when accepted, with the new letters in optletters and
    // the new version selected in `version` (first item version 1).
    bool alteropts(const std::string& letters, int version);
    // Offers only the boxes of the selected version; check marks stay.
    void versionChange();

    // The box of one of the seven letters.
    QCheckBox* box(char letter) const;
    // 1 or 2, from the selected item.
    int selectedVersion() const;

    QComboBox* version = nullptr;
    QCheckBox* c = nullptr;
    QCheckBox* d = nullptr;
    QCheckBox* w = nullptr;
    QCheckBox* f = nullptr;
    QCheckBox* k = nullptr;
    QCheckBox* v = nullptr;
    QCheckBox* y = nullptr;
    QPushButton* ok = nullptr;

    std::string optletters;

protected:
    void showEvent(QShowEvent* event) override;
};
