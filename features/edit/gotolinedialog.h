// Going to a line: the jump that every window uses to show a line of the open
// document, and the "Goto Line" dialog.
#pragma once

#include "platform/systemdialog.h"

#include <cstdint>
#include <string>

class EditorControl;
class QLineEdit;
class QPushButton;

// Moves the caret of `text` to `column` characters (EditorControl's character
// columns, as the status line shows them) past the start of the 0-based
// `line` and, with `selectLine`, selects that line's text. Does nothing when
// `documentPath` is not empty and names another file than the open document,
// whose path is `openDocumentPath`. A line past the end leaves the caret at
// the end of the document; a column that runs into a later line puts it at the
// start of the target line. Costs the same in a large document as in a small one.
void jumpToLine(EditorControl& text, const std::string& openDocumentPath, int32_t column,
                int32_t line, const std::string& documentPath, bool selectLine);

// The 0-based line and column that the dialog's two fields ask for: the typed
// line minus 1 and the typed column, read with numberof.
void gotoTarget(const std::string& lineField, const std::string& columnField, int32_t& line,
                int32_t& column);

class GoToLineDialog : public SystemDialog {
    Q_OBJECT
public:
    explicit GoToLineDialog(EditorControl& text, QWidget* parent = nullptr);

    void prepareFields();
    void lineEntered();
    void columnEntered();
    void lineKeyReleased(int key);
    void columnKeyReleased(int key);
    void goClicked();

    QLineEdit* lineField = nullptr;
    QLineEdit* columnField = nullptr;
    QPushButton* goButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditorControl& m_text;
};
