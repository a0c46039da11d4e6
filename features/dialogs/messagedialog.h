// The editor's one question and notice dialog: five buttons, of which each use
// shows its own set; always back in its initial state (yes and no) between uses.
#pragma once

#include "platform/systemdialog.h"

#include <string>

class QPlainTextEdit;
class QPushButton;

class MessageDialog : public SystemDialog {
    Q_OBJECT
public:
    enum Answer { Yes, No, Ok, Cancel, Ignore };

    explicit MessageDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with the buttons currently shown; cancel when
    // closed without a button.
    Answer showQuestion(const std::string& message);

    QPushButton* yesButton = nullptr;
    QPushButton* noButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* whateverButton = nullptr;
    QPlainTextEdit* messageText = nullptr;
    // The button that has the focus when the dialog shows (so Enter answers
    // with it); null for the usual one. Back to null after each question.
    QPushButton* firstFocus = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutButtons();
    Answer m_answer = Cancel;
};
