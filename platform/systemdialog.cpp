/*
 * Keeps Enter and Escape from QDialog, which would press a default button or reject the dialog;
 * other keys still reach it.
 */
#include "platform/systemdialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>

SystemDialog::SystemDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void SystemDialog::adoptButton(QAbstractButton* button) {
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        // Push buttons inside a QDialog are auto-default unless told otherwise.
        push->setAutoDefault(false);
        push->setDefault(false);
    }
}

void SystemDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget())) {
            button->click();
            event->accept();
            return;
        }
        // With the focus on no button, Enter is swallowed and the dialog stays open.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
