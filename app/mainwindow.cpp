#include "app/mainwindow.h"

#include <algorithm>

#include "app/menutable.h"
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
    text = new EditorControl(this);
    text->setObjectName(QStringLiteral("text"));
    setCentralWidget(text);

    // The status line: caret position, the token under the caret, the line breaks.
    QStatusBar* status = statusBar();
    status->setSizeGripEnabled(false);
    xylabel = statusField(status, "xylabel", 97, 0);
    infolabel = statusField(status, "infolabel", 0, 1);
    breaklabel = statusField(status, "breaklabel", 56, 0);
    breaklabel->setAccessibleName(QStringLiteral("Line breaks"));

    browseo = new EditorFileDialog(this, EditorFileDialog::Open);
    browseo->setObjectName(QStringLiteral("browseo"));
    browseo->setTitle(QStringLiteral("open a local file"));
    browses = new EditorFileDialog(this, EditorFileDialog::Save);
    browses->setObjectName(QStringLiteral("browses"));
    const std::string filter =
        "Verdigan Source Code|*.vgs;*.vgi;stdcmds.vgd|Verdigan and "
        "Text|*.vgs;*.vgi;*.txt;stdcmds.vgd|Text Files|*.txt|all files (*.*)|*.*";
    browseo->setEditorFilter(filter);
    browses->setEditorFilter(filter);

    connect(text, &EditorControl::changed, this, &MainWindow::textChange);
    connect(text, &EditorControl::loaded, this, &MainWindow::textLoaded);
    connect(text, &EditorControl::caretMoved, this, &MainWindow::textSelectionChange);
    connect(text, &EditorControl::keyReleased, this,
            [this](int key, Qt::KeyboardModifiers) { textKeyUp(key); });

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
            recentmenu = current->addMenu(QString::fromLatin1(row.caption));
            recentmenu->setObjectName(QStringLiteral("recentmenu"));
            for (int slot = 0; slot < 10; ++slot) {
                QAction* item = recentmenu->addAction(QString());
                item->setObjectName(QStringLiteral("recent%1").arg(slot));
                item->setVisible(false);
                connect(item, &QAction::triggered, this, [this, item] { recentClick(item); });
                recentItems[slot] = item;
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
        m_actions[row.name] = item;
    }
    text->releaseShortcuts(shortcuts);
    // Looking icons up in the theme takes a while: it waits for the first paint.
    text->viewport()->installEventFilter(this);

    connectAction("new", [this] { newClick(); });
    connectAction("localopen", [this] { localopenClick(); });
    connectAction("localsave", [this] { localsaveClick(); });
    connectAction("localsaveas", [this] { localsaveasClick(); });
    connectAction("menuexit", [this] { menuexitClick(); });
    connectAction("undo", [this] { undoClick(); });
    action("undo")->setEnabled(false);

    // Cut, copy and paste act on whichever edit control has the focus.
    auto onFocused = [](auto editorOp, auto lineOp, auto plainOp) {
        return [=] {
            QWidget* w = QApplication::focusWidget();
            if (auto* e = qobject_cast<QsciScintilla*>(w))
                (e->*editorOp)();
            else if (auto* l = qobject_cast<QLineEdit*>(w))
                (l->*lineOp)();
            else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
                (p->*plainOp)();
        };
    };
    connectAction("Cut1", onFocused(&QsciScintilla::cut, &QLineEdit::cut, &QPlainTextEdit::cut));
    connectAction("Copy1",
                  onFocused(&QsciScintilla::copy, &QLineEdit::copy, &QPlainTextEdit::copy));
    connectAction("Paste1",
                  onFocused(&QsciScintilla::paste, &QLineEdit::paste, &QPlainTextEdit::paste));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text->viewport() && event->type() == QEvent::Paint) {
        text->viewport()->removeEventFilter(this);
        QTimer::singleShot(0, this, &MainWindow::setMenuIcons);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::setMenuIcons() {
    // Theme icons where the desktop has them, the style's own otherwise.
    const struct {
        const char* item;
        const char* theme;
        QStyle::StandardPixmap fallback;
    } icons[] = {
        {"new", "document-new", QStyle::SP_FileIcon},
        {"localopen", "document-open", QStyle::SP_DialogOpenButton},
        {"localsave", "document-save", QStyle::SP_DialogSaveButton},
        {"localsaveas", "document-save-as", QStyle::SP_DialogSaveButton},
        {"menuexit", "application-exit", QStyle::SP_DialogCloseButton},
        {"undo", "edit-undo", QStyle::SP_ArrowBack},
        {"parsemenu", "dialog-information", QStyle::SP_MessageBoxInformation},
        {"compilemenu", "system-run", QStyle::SP_MediaPlay},
        {"find", "edit-find", QStyle::SP_FileDialogContentsView},
        {"gotoline", "go-jump", QStyle::SP_ArrowForward},
        {"contexthelp1", "help-contents", QStyle::SP_DialogHelpButton},
    };
    for (const auto& icon : icons)
        if (QAction* item = action(icon.item))
            item->setIcon(QIcon::fromTheme(QString::fromLatin1(icon.theme),
                                           style()->standardIcon(icon.fallback)));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("accessories-text-editor"),
                                   style()->standardIcon(QStyle::SP_FileIcon)));
}

QAction* MainWindow::action(const std::string& name) const {
    const auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

void MainWindow::connectAction(const std::string& name, std::function<void()> handler) {
    QAction* item = action(name);
    if (!item)
        return;
    connect(item, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    item->setEnabled(true);
}

int MainWindow::modified() const {
    return text->tag();
}
void MainWindow::setModified(int value) {
    text->setTag(value);
}

// Questions -------------------------------------------------------------------

MessageDialog* MainWindow::message() {
    // Made at the first question: a dialog nobody has seen yet costs start-up time.
    if (!msg)
        msg = new MessageDialog(this);
    return msg;
}

bool MainWindow::ask(const std::string& question) {
    return message()->showQuestion(question) != MessageDialog::Yes;
}

bool MainWindow::asksave(const std::string& question) {
    message()->save->show();
    message()->cancel->show();
    message()->yes->hide();
    const MessageDialog::Answer answer = message()->showQuestion(question);
    bool stop = false;
    if (answer == MessageDialog::Cancel) {
        stop = true;
    } else if (answer == MessageDialog::Ok) {
        localsaveClick();
        // A save that did not happen (save as cancelled, the write failed)
        // must not let the caller throw the changes away.
        stop = modified() != 0;
    }
    message()->save->hide();
    message()->cancel->hide();
    message()->yes->show();
    return stop;
}

void MainWindow::alert(const std::string& notice) {
    message()->yes->hide();
    message()->no->hide();
    message()->whatever->show();
    message()->showQuestion(notice);
    message()->yes->show();
    message()->no->show();
    message()->whatever->hide();
}

// Helpers ---------------------------------------------------------------------

std::string MainWindow::rightafter(const std::string& text, char separator) const {
    return textutil::rightafter(text, separator);
}

std::string MainWindow::setting(const NameValueList& list, const std::string& name,
                                const std::string& fallback) const {
    return list.valueOr(name, fallback);
}

std::string MainWindow::docpath() const {
    return cur.value("localdir") + cur.value("filename");
}

void MainWindow::readThousandsSeparator() {
    textutil::setThousandsSeparator(systemThousandsSeparator());
}

// Events ----------------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void MainWindow::FormShow() {
    // The control has no length limit of its own, so large files load whole.
    evalini();
    setfilename("untitled.vgs");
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
    if (modified() == 1 &&
        asksave("Do you want to save the changes you have made to this file before you quit?")) {
        event->ignore();
        return;
    }
    documentClean();
    cur.setValue("filename", "");
    updateini();
    event->accept();
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        readThousandsSeparator();
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(this, &MainWindow::checkDiskChange, Qt::QueuedConnection);
    QMainWindow::changeEvent(event);
}

void MainWindow::textChange() {
    setModified(1);
    if (QAction* undo = action("undo"))
        undo->setEnabled(text->canUndoNow());
}

void MainWindow::textKeyUp(int key) {
    if (key != Qt::Key_Escape)
        return;
    if (hooks.escapeReleased)
        hooks.escapeReleased();
}

void MainWindow::textSelectionChange() {
    const int y = text->caretLine();
    const int x = text->caretColumn();
    xylabel->setText(QStringLiteral("%1:%2").arg(y + 1).arg(text->caretCharacterColumn()));
    m_caretToken = normalisedToken(gettoken(text->lineText(y), x).token);
    // A label cannot show more than a line's width anyway; laying out a token
    // of megabytes would cost every keystroke in such a line.
    const size_t shown = std::min<size_t>(m_caretToken.size(), 1000);
    infolabel->setText(QString::fromLocal8Bit(m_caretToken.data(), qsizetype(shown)));
}

void MainWindow::menuexitClick() {
    close();
}

void MainWindow::undoClick() {
    text->undoLast();
}

void MainWindow::jumptoline(int32_t column, int32_t line, const std::string& docpath,
                            bool selectline) {
    ::jumptoline(*text, cur, column, line, docpath, selectline);
}
