#include "features/edit/gotolinedialog.h"

#include "logic/text/textutil.h"
#include "platform/editorcontrol.h"
#include "platform/filesystem.h"
#include "platform/windowplacement.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <limits>

void jumpToLine(EditorControl& text, const std::string& openDocumentPath, int32_t column,
                int32_t line, const std::string& documentPath, bool selectLine) {
    if (!documentPath.empty() && !fsys::samePath(openDocumentPath, documentPath))
        return;
    if (line < 0)
        line = 0;
    // The lines the control reports, each with its CR LF, are its text with a
    // CR LF added when the last line has none; so line n starts where the
    // control says it does, and lines at or past the count do not exist.
    const int lines = text.lineCount();
    int64_t target;
    if (line < lines) {
        const int64_t start = text.lineStart(line);
        target = start;
        // Columns count characters, the line break's two among them; the
        // line is counted first, so that a long column walks no further.
        if (column != 0) {
            const int64_t next = text.lineStart(line + 1);
            target = column < 0 || column < text.characterCount(start, next)
                         ? text.positionAfterCharacters(start, column)
                         : next;
        }
        // A column that runs into a later line goes to the line's start
        // instead; column 0 and columns before it never do.
        if (column > 0 && text.lineAt(target) > line)
            target = start;
    } else {
        // Not found: the caret goes to (or next to) the end of the text.
        const int64_t length = text.textLength();
        const bool endsWithBreak = length > 0 && text.rangeText(length - 1, length) == "\n";
        const int64_t joined = lines == 0 ? 0 : (endsWithBreak ? length : length + 2);
        target = joined - 1;
    }
    text.setSelStart(target);
    if (selectLine)
        text.setSelLength(int64_t(text.lineText(line).size()));
    text.ensureCursorVisible();
}

void gotoTarget(const std::string& lineField, const std::string& columnField, int32_t& line,
                int32_t& column) {
    // The typed line is 1-based; the lowest number must not wrap round.
    const int64_t wanted = int64_t(textutil::numberof(lineField)) - 1;
    line = int32_t(std::max<int64_t>(wanted, std::numeric_limits<int32_t>::min()));
    column = textutil::numberof(columnField);
}

GoToLineDialog::GoToLineDialog(EditorControl& text, QWidget* parent)
    : SystemDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint),
      m_text(text) {
    setObjectName(QStringLiteral("gotobox"));
    setWindowTitle(QStringLiteral("Goto Line"));
    setModal(true);
    QFont font(QStringLiteral("Fixedsys"));
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);

    auto* lineLabel = new QLabel(QStringLiteral("&Line:"), this);
    auto* rowLabel = new QLabel(QStringLiteral("&Row:"), this);
    lineField = new QLineEdit(this);
    lineField->setObjectName(QStringLiteral("linepos"));
    columnField = new QLineEdit(this);
    columnField->setObjectName(QStringLiteral("rowpos"));
    goButton = new QPushButton(QStringLiteral("&GO"), this);
    goButton->setObjectName(QStringLiteral("gotobutton"));
    goButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    adoptButton(goButton);
    lineLabel->setBuddy(lineField);
    rowLabel->setBuddy(columnField);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lineLabel, 0, 0);
    grid->addWidget(lineField, 0, 1);
    grid->addWidget(rowLabel, 1, 0);
    grid->addWidget(columnField, 1, 1);
    grid->addWidget(goButton, 0, 2, 2, 1);
    setTabOrder(lineField, columnField);
    setTabOrder(columnField, goButton);

    lineField->installEventFilter(this);
    columnField->installEventFilter(this);
    connect(goButton, &QPushButton::clicked, this, &GoToLineDialog::goClicked);
}

void GoToLineDialog::showEvent(QShowEvent* event) {
    SystemDialog::showEvent(event);
    centreOnPrimaryScreen(this);
    prepareFields();
}

bool GoToLineDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == lineField)
            lineEntered();
        else if (watched == columnField)
            columnEntered();
    } else if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == lineField)
            lineKeyReleased(key);
        else if (watched == columnField)
            columnKeyReleased(key);
    }
    return SystemDialog::eventFilter(watched, event);
}

void GoToLineDialog::prepareFields() {
    lineField->setText(QString::number(m_text.caretLine() + 1));
    columnField->setText(QString::number(m_text.caretCharacterColumn()));
    lineField->setFocus();
    lineField->selectAll();
}

// A mouse click that gives the field the focus would undo a selection made at
// once, so the whole text is selected once the focus change is over.
void GoToLineDialog::lineEntered() {
    QTimer::singleShot(0, lineField, [this] { lineField->selectAll(); });
}

void GoToLineDialog::columnEntered() {
    QTimer::singleShot(0, columnField, [this] { columnField->selectAll(); });
}

void GoToLineDialog::lineKeyReleased(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        goButton->click();
}

void GoToLineDialog::columnKeyReleased(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        goButton->click();
}

void GoToLineDialog::goClicked() {
    accept();
}
