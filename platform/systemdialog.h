// The dialog rules of the editor's own dialogs: no default button, Enter and
// Space act on the focused button, Escape does nothing, and closing the window
// any other way than with a button is the cancel path.
#pragma once

#include <QDialog>

class QAbstractButton;

class SystemDialog : public QDialog {
    Q_OBJECT
public:
    explicit SystemDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Buttons get no auto-default, so Enter never reaches a button that lacks focus.
    void adoptButton(QAbstractButton* button);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
