// The shared dialog that asks the user for the directory of a missing file.
#pragma once

#include "platform/systemdialog.h"

#include <string>

class QLineEdit;
class QPushButton;
class EditorFileDialog;

class LocateDialog : public SystemDialog {
    Q_OBJECT
public:
    explicit LocateDialog(QWidget* parent = nullptr);

    // Shows the dialog modally: the edited directory on OK, start otherwise.
    void askForDirectory(const std::string& start, const std::string& filter,
                         const std::string& title, std::string& result);
    void browseForDirectory();

    QPushButton* okButton = nullptr;
    QLineEdit* directoryEdit = nullptr;
    QPushButton* browseButton = nullptr;
    EditorFileDialog* directoryDialog = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDirectory(const std::string& directory);
    std::string shownDirectory() const;

    std::string m_shown; // the bytes of the directory put into `directoryEdit`
};
