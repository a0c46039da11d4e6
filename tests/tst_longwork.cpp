// Long work shows a progress window and, where stopping loses nothing, can be
// cancelled: a cancelled open, report or scan leaves everything as it was.
#include "app/mainwindow.h"
#include "document/document.h"
#include "logic/settings/settingsfile.h"
#include "platform/editorcontrol.h"
#include "platform/longtask.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAction>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace testsupport;

namespace {

std::string str(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

// The progress window shown now, or null.
QProgressDialog* shownProgress() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// What the progress window showed at the work's first step.
struct Seen {
    bool shown = false;
    bool modal = false;
    bool cancelButton = false;
    QString accessibleName;
};

// At the first turn of the event loop, which the work's first step gives
// when the window shows at once: records the window and, with `cancel`,
// presses its Cancel button.
void atFirstStep(Seen* seen, bool cancel) {
    QTimer::singleShot(0, [seen, cancel] {
        QProgressDialog* dialog = shownProgress();
        if (!dialog)
            return;
        seen->shown = true;
        seen->modal = QApplication::activeModalWidget() == dialog;
        auto* button = dialog->findChild<QPushButton*>();
        seen->cancelButton = button && button->isVisible();
        seen->accessibleName = dialog->accessibleName();
        if (cancel && button)
            button->click();
    });
}

} // namespace

class LongWorkTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void quickWorkShowsNothing();
    void openShowsACancellableProgressWindow();
    void cancelledOpenKeepsThePreviousDocument_data();
    void cancelledOpenKeepsThePreviousDocument();

private:
    MainWindow* start(const std::vector<std::string>& args = {});
    std::string iniPath() const { return str(m_dir->filePath("settings/scrivlet.ini")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindowFixture m_main;
};

void LongWorkTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    LongTask::setShowDelay(0);
}

void LongWorkTest::cleanup() {
    m_main.reset();
    m_dir.reset();
    LongTask::setShowDelay(500);
}

MainWindow* LongWorkTest::start(const std::vector<std::string>& args) {
    m_main.start(args, iniPath());
    return m_main.get();
}

void LongWorkTest::quickWorkShowsNothing() {
    LongTask::setShowDelay(60000);
    QWidget window;
    LongTask task(&window, QStringLiteral("Opening file x"), true);
    Seen seen;
    atFirstStep(&seen, true);
    for (int i = 0; i < 100; ++i)
        QVERIFY(task.step(uint64_t(i), 100));
    QVERIFY(!shownProgress());
    QCoreApplication::processEvents();
    QVERIFY(!seen.shown);
}

void LongWorkTest::openShowsACancellableProgressWindow() {
    MainWindow* w = start();
    const std::string path = writeFile(*m_dir, "big.vgs", std::string(100000, 'x') + "\r\n");
    Seen seen;
    atFirstStep(&seen, false);
    QVERIFY(w->openPath(path));
    QVERIFY(seen.shown);
    QVERIFY(seen.modal);
    QVERIFY(seen.cancelButton);
    QCOMPARE(seen.accessibleName, QStringLiteral("Opening file ") + QString::fromStdString(path));
    QVERIFY(!shownProgress());
    QCOMPARE(w->editor()->textLength(), int64_t(100002));
    QCOMPARE(w->document()->path(), path);
}

void LongWorkTest::cancelledOpenKeepsThePreviousDocument_data() {
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("a file with changes") << true;
    QTest::newRow("an untitled text") << false;
}

void LongWorkTest::cancelledOpenKeepsThePreviousDocument() {
    QFETCH(bool, fromFile);
    const std::string first = writeFile(*m_dir, "first.vgs", "script one\r\nend\r\n");
    MainWindow* w = start(fromFile ? std::vector<std::string>{first} : std::vector<std::string>{});
    EditorControl* editor = w->editor();
    editor->setFocus();
    editor->setSelStart(editor->lineStart(1));
    QTest::keyClicks(editor, "x");
    const std::string text = editor->wholeText();
    const std::string name = w->document()->name();
    const QString title = w->windowTitle();
    const int64_t caret = editor->selStart();
    const bool utf8 = editor->isUtf8();
    QVERIFY(w->isModified());

    // A second file in another encoding: its load switches the code page too.
    const std::string other =
        writeFile(*m_dir, "other.vgs", std::string("caf\xe9\nline\n", 10) + std::string(9000, 'y'));
    Seen seen;
    atFirstStep(&seen, true);
    QVERIFY(!w->openPath(other));
    QVERIFY(seen.shown);
    QVERIFY(!shownProgress());

    QCOMPARE(editor->wholeText(), text);
    QCOMPARE(w->document()->name(), name);
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->settings().value("filename"), name);
    QVERIFY(w->isModified());
    QCOMPARE(editor->selStart(), caret);
    QCOMPARE(editor->isUtf8(), utf8);
    QCOMPARE(editor->lineBreakStyle(), LineBreakStyle::CrLf);
    // The undo history is the previous document's.
    QVERIFY(w->action(Command::Undo)->isEnabled());
    w->action(Command::Undo)->trigger();
    QCOMPARE(editor->wholeText(), fromFile ? std::string("script one\r\nend\r\n") : std::string());
    // Typing goes on in the previous document.
    QTest::keyClicks(editor, "z");
    QVERIFY(editor->wholeText().find('z') != std::string::npos);
}

QTEST_MAIN(LongWorkTest)
#include "tst_longwork.moc"
