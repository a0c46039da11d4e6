#include "app/mainwindow.h"

#include <algorithm>

#include "app/menutable.h"
#include "document/document.h"
#include "document/recoverystore.h"
#include "features/dialogs/messagedialog.h"
#include "features/edit/gotolinedialog.h"
#include "logic/analysis/tokenreader.h"
#include "logic/edit/completion.h"
#include "logic/text/textutil.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"
#include "platform/systemlocale.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

namespace {
const char* const kCaptionPrefix = "Verdigan Script Editor";

// A status bar field: a lowered panel holding a line of plain text.
QLabel* statusField(QStatusBar* bar, const char* name, int width, int stretch) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setContentsMargins(4, 0, 4, 0);
    label->setFixedHeight(21);
    if (width > 0)
        label->setFixedWidth(width);
    bar->addWidget(label, stretch);
    return label;
}
} // namespace

MainWindow::MainWindow(std::vector<std::string> arguments, QWidget* parent)
    : QMainWindow(parent), m_arguments(std::move(arguments)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QString::fromLatin1(kCaptionPrefix));
    buildControls();
    buildMenus();
    readThousandsSeparator();
}

MainWindow::~MainWindow() {
    // Going away without a crash: no recovery copy is left behind.
    documentClean();
    delete m_recoveryWriter;
}

void MainWindow::buildControls() {
    m_editor = new EditorControl(this);
    m_editor->setObjectName(QStringLiteral("text"));
    m_document = new Document(*m_editor, this);
    connect(m_document, &Document::identityChanged, this, &MainWindow::documentRenamed);
    setCentralWidget(m_editor);

    // The status line: caret position, the token under the caret, the line breaks.
    QStatusBar* status = statusBar();
    status->setSizeGripEnabled(false);
    m_caretLabel = statusField(status, "xylabel", 97, 0);
    m_tokenLabel = statusField(status, "infolabel", 0, 1);
    m_lineBreakLabel = statusField(status, "breaklabel", 56, 0);
    m_lineBreakLabel->setAccessibleName(QStringLiteral("Line breaks"));

    m_openDialog = new EditorFileDialog(this, EditorFileDialog::Open);
    m_openDialog->setObjectName(QStringLiteral("browseo"));
    m_openDialog->setTitle(QStringLiteral("open a local file"));
    m_saveDialog = new EditorFileDialog(this, EditorFileDialog::Save);
    m_saveDialog->setObjectName(QStringLiteral("browses"));
    const std::string filter =
        "Verdigan Source Code|*.vgs;*.vgi;stdcmds.vgd|Verdigan and "
        "Text|*.vgs;*.vgi;*.txt;stdcmds.vgd|Text Files|*.txt|all files (*.*)|*.*";
    m_openDialog->setEditorFilter(filter);
    m_saveDialog->setEditorFilter(filter);

    connect(m_editor, &EditorControl::changed, this, &MainWindow::onTextChanged);
    connect(m_editor, &EditorControl::loaded, this, &MainWindow::textLoaded);
    connect(m_editor, &EditorControl::caretMoved, this, &MainWindow::onCaretMoved);
    connect(m_editor, &EditorControl::keyReleased, this,
            [this](int key, Qt::KeyboardModifiers) { onEditorKeyReleased(key); });

    // The client area of a first start.
    resize(411, 252 + menuBar()->sizeHint().height());
}

void MainWindow::buildMenus() {
    QMenu* current = nullptr;
    QList<QKeySequence> shortcuts;
    for (int i = 0; i < kMenuTableSize; ++i) {
        const MenuRow& row = kMenuTable[i];
        if (row.menuName[0]) {
            current = menuBar()->addMenu(QString::fromLatin1(row.caption));
            current->setObjectName(QString::fromLatin1(row.menuName));
            continue;
        }
        if (std::string(row.caption) == "-") {
            current->addSeparator()->setObjectName(QString::fromLatin1(row.name));
            continue;
        }
        if (std::string(row.name) == "recentmenu") {
            m_recentMenu = current->addMenu(QString::fromLatin1(row.caption));
            m_recentMenu->setObjectName(QStringLiteral("recentmenu"));
            for (int slot = 0; slot < 10; ++slot) {
                QAction* item = m_recentMenu->addAction(QString());
                item->setObjectName(QStringLiteral("recent%1").arg(slot));
                item->setVisible(false);
                connect(item, &QAction::triggered, this, [this, item] { openRecent(item); });
                m_recentItems[slot] = item;
            }
            continue;
        }
        if (std::string(row.name) == "linebreaksmenu") {
            buildLineBreakMenu(current, row.caption);
            continue;
        }
        QAction* item = current->addAction(QString::fromLatin1(row.caption));
        item->setObjectName(QString::fromLatin1(row.name));
        if (row.shortcut[0]) {
            item->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
            shortcuts << item->shortcut();
        }
        // Items without a handler yet stay disabled rather than pretend to work.
        item->setEnabled(false);
        m_actions[row.command] = item;
    }
    m_editor->releaseShortcuts(shortcuts);
    // Looking icons up in the theme takes a while: it waits for the first paint.
    m_editor->viewport()->installEventFilter(this);

    connectAction(Command::New, [this] { newDocument(); });
    connectAction(Command::Open, [this] { openFile(); });
    connectAction(Command::Save, [this] { save(); });
    connectAction(Command::SaveAs, [this] { saveAs(); });
    connectAction(Command::Exit, [this] { exitEditor(); });
    connectAction(Command::Undo, [this] { undoLastEdit(); });
    action(Command::Undo)->setEnabled(false);

    // Cut, copy and paste act on whichever edit control has the focus.
    auto onFocused = [](auto editorOp, auto lineOp, auto plainOp) {
        return [=] {
            QWidget* w = QApplication::focusWidget();
            if (auto* e = EditorControl::ofFocusWidget(w))
                (e->*editorOp)();
            else if (auto* l = qobject_cast<QLineEdit*>(w))
                (l->*lineOp)();
            else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
                (p->*plainOp)();
        };
    };
    connectAction(Command::Cut,
                  onFocused(&EditorControl::cut, &QLineEdit::cut, &QPlainTextEdit::cut));
    connectAction(Command::Copy,
                  onFocused(&EditorControl::copy, &QLineEdit::copy, &QPlainTextEdit::copy));
    connectAction(Command::Paste,
                  onFocused(&EditorControl::paste, &QLineEdit::paste, &QPlainTextEdit::paste));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor->viewport() && event->type() == QEvent::Paint) {
        m_editor->viewport()->removeEventFilter(this);
        QTimer::singleShot(0, this, &MainWindow::setMenuIcons);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::setMenuIcons() {
    // Theme icons where the desktop has them, the style's own otherwise.
    const struct {
        Command command;
        const char* theme;
        QStyle::StandardPixmap fallback;
    } icons[] = {
        {Command::New, "document-new", QStyle::SP_FileIcon},
        {Command::Open, "document-open", QStyle::SP_DialogOpenButton},
        {Command::Save, "document-save", QStyle::SP_DialogSaveButton},
        {Command::SaveAs, "document-save-as", QStyle::SP_DialogSaveButton},
        {Command::Exit, "application-exit", QStyle::SP_DialogCloseButton},
        {Command::Undo, "edit-undo", QStyle::SP_ArrowBack},
        {Command::ScriptInfo, "dialog-information", QStyle::SP_MessageBoxInformation},
        {Command::Compile, "system-run", QStyle::SP_MediaPlay},
        {Command::Find, "edit-find", QStyle::SP_FileDialogContentsView},
        {Command::GoToLine, "go-jump", QStyle::SP_ArrowForward},
        {Command::ContextHelp, "help-contents", QStyle::SP_DialogHelpButton},
    };
    for (const auto& icon : icons)
        if (QAction* item = action(icon.command))
            item->setIcon(QIcon::fromTheme(QString::fromLatin1(icon.theme),
                                           style()->standardIcon(icon.fallback)));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("accessories-text-editor"),
                                   style()->standardIcon(QStyle::SP_FileIcon)));
}

QAction* MainWindow::action(Command command) const {
    const auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
}

void MainWindow::connectAction(Command command, std::function<void()> handler) {
    QAction* item = action(command);
    if (!item)
        return;
    connect(item, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    item->setEnabled(true);
}

bool MainWindow::isModified() const {
    return m_document->isModified();
}
void MainWindow::setModified(bool value) {
    m_document->setModified(value);
}

// Questions -------------------------------------------------------------------

MessageDialog* MainWindow::message() {
    // Made at the first question: a dialog nobody has seen yet costs start-up time.
    if (!m_message)
        m_message = new MessageDialog(this);
    return m_message;
}

bool MainWindow::confirm(const std::string& question) {
    return message()->showQuestion(question) == MessageDialog::Yes;
}

bool MainWindow::unsavedChangesSettled(const std::string& question) {
    message()->saveButton->show();
    message()->cancelButton->show();
    message()->yesButton->hide();
    const MessageDialog::Answer answer = message()->showQuestion(question);
    bool settled = true;
    if (answer == MessageDialog::Cancel) {
        settled = false;
    } else if (answer == MessageDialog::Ok) {
        save();
        // A save that did not happen (save as cancelled, the write failed)
        // must not let the caller throw the changes away.
        settled = !isModified();
    }
    message()->saveButton->hide();
    message()->cancelButton->hide();
    message()->yesButton->show();
    return settled;
}

void MainWindow::alert(const std::string& notice) {
    message()->yesButton->hide();
    message()->noButton->hide();
    message()->whateverButton->show();
    message()->showQuestion(notice);
    message()->yesButton->show();
    message()->noButton->show();
    message()->whateverButton->hide();
}

// Helpers ---------------------------------------------------------------------

void MainWindow::readThousandsSeparator() {
    textutil::setThousandsSeparator(systemThousandsSeparator());
}

// Events ----------------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        startUp();
    }
}

void MainWindow::startUp() {
    // The control has no length limit of its own, so large files load whole.
    readSettings();
    m_document->setName(Document::kUntitled);
    startRecovery();
    // A restored copy is the document now; opening the command line's files
    // would replace it without a question, so the user is told instead.
    if (offerRecovery()) {
        tellCommandLineNotOpened();
        return;
    }
    openCommandLineFiles();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (isModified() &&
        !unsavedChangesSettled(
            "Do you want to save the changes you have made to this file before you quit?")) {
        event->ignore();
        return;
    }
    documentClean();
    // The settings file keeps the directory of the last document, not its name.
    m_settings.setValue("filename", "");
    writeSettings();
    event->accept();
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        readThousandsSeparator();
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(this, &MainWindow::checkDiskChange, Qt::QueuedConnection);
    QMainWindow::changeEvent(event);
}

void MainWindow::onTextChanged() {
    setModified(true);
    if (QAction* undo = action(Command::Undo))
        undo->setEnabled(m_editor->canUndoNow());
}

void MainWindow::onEditorKeyReleased(int key) {
    if (key != Qt::Key_Escape)
        return;
    if (m_hooks.escapeReleased)
        m_hooks.escapeReleased();
}

void MainWindow::onCaretMoved() {
    const int y = m_editor->caretLine();
    const int x = m_editor->caretColumn();
    m_caretLabel->setText(QStringLiteral("%1:%2").arg(y + 1).arg(m_editor->caretCharacterColumn()));
    m_caretToken = normalisedToken(gettoken(m_editor->lineText(y), x).token);
    // A label cannot show more than a line's width anyway; laying out a token
    // of megabytes would cost every keystroke in such a line.
    const size_t shown = std::min<size_t>(m_caretToken.size(), 1000);
    m_tokenLabel->setText(QString::fromLocal8Bit(m_caretToken.data(), qsizetype(shown)));
}

void MainWindow::exitEditor() {
    close();
}

void MainWindow::undoLastEdit() {
    m_editor->undoLast();
}

void MainWindow::jumpToLine(int32_t column, int32_t line, const std::string& documentPath,
                            bool selectLine) {
    if (m_hooks.beforeJump)
        m_hooks.beforeJump();
    ::jumpToLine(*m_editor, m_document->path(), column, line, documentPath, selectLine);
}
