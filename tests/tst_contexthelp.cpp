/*
 * Asks for help on a word and checks what the viewer shows, when the reference is read and who
 * gets the focus. Fixture plays the main window: ContextHelp reaches the directory, the token and
 * the focus through its callbacks, so a test sets helpDirectory and token, then calls
 * showContextHelp(). Opening from hidden reads the reference and hands the focus back; a viewer
 * already open only moves to the new token. If the reference is not found, a modal dialog asks for
 * its directory, and the test answers it from a handler set up beforehand.
 */
#include "features/dialogs/locatedialog.h"
#include "features/help/contexthelp.h"
#include "features/help/helpviewer.h"
#include "platform/htmlview.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>

namespace {

// A token is found through the anchor named "about-" plus the word. The two anchors and six lines
// here are the counts checked after opening.
const std::string kReference = "<html><body>\r\n"
                               "<a name=\"about-script\"></a>\r\n"
                               "<p>Script text</p>\r\n"
                               "<a name=\"about-begin\"></a>\r\n"
                               "<p>Begin text</p>\r\n"
                               "</body></html>\r\n";

// A main window with an editor that takes the focus back.
struct Fixture {
    QWidget main;
    QLineEdit* editor = new QLineEdit(&main);
    // A member that is also a child of main: declared after it, it is destroyed first and leaves
    // the parent's child list, so main does not try to delete it.
    LocateDialog locateDialog{&main};
    std::string helpDirectory;
    std::string token;
    int focusCalls = 0;
    // Declared last and so destroyed first, while the window, dialog and strings its callbacks use
    // still exist.
    std::unique_ptr<ContextHelp> help;

    Fixture() {
        main.resize(500, 300);
        main.show();
        // The callbacks read the fields at the time of the call, so a test may change them after
        // construction.
        help = std::make_unique<ContextHelp>(
            &main, [this] { return helpDirectory; },
            [this](const std::string& directory) { helpDirectory = directory; }, locateDialog,
            [this] { return token; },
            [this] {
                ++focusCalls;
                main.activateWindow();
                editor->setFocus();
            });
    }
    HelpViewer* view() const { return help->viewer(); }
    QString shown() const { return view()->itemView->toPlainText(); }
    // Waits until the lookup timer has stopped, so that no lookup is still pending when the next
    // step begins.
    void settle() const { QTRY_VERIFY(!view()->lookupTimer->isActive()); }
};

// QTemporaryDir gives its path without a final slash; the directories handed to ContextHelp here
// end with one, like "/old/".
std::string dirOf(const QTemporaryDir& dir) {
    return dir.path().toStdString() + "/";
}

} // namespace

class TestContextHelp : public QObject {
    Q_OBJECT
private slots:
    void hiddenViewerOpensOnTheToken();
    void openViewerShowsTheNewToken();
    void minimizedViewerIsRestored();
    void referenceIsReadOnlyWhenOpening();
    void nameFoundIgnoringCaseAndInTheCurrentDirectory();
    void missingReferenceAsksWhereItIs_data();
    void missingReferenceAsksWhereItIs();
    void escapeFromTheEditorHidesTheViewer();
};

void TestContextHelp::hiddenViewerOpensOnTheToken() {
    QTemporaryDir dir;
    testsupport::writeFile(dir, "cmdreference.html", kReference);
    Fixture f;
    f.helpDirectory = dirOf(dir);
    f.token = "script";
    f.help->showContextHelp();

    QVERIFY(f.view()->isVisible());
    QVERIFY(f.shown().contains("Script text"));
    QCOMPARE(f.view()->indexList->count(), 2);
    // The line end after "</html>" adds no empty seventh line.
    QCOMPARE(f.view()->referenceLines.size(), size_t(6));
    QCOMPARE(f.focusCalls, 1);
    // The window system may activate the window later, so the focus is polled for, while the
    // callback count can be compared at once.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.editor));
    QCOMPARE(f.helpDirectory, dirOf(dir));
}

void TestContextHelp::openViewerShowsTheNewToken() {
    QTemporaryDir dir;
    testsupport::writeFile(dir, "cmdreference.html", kReference);
    Fixture f;
    f.helpDirectory = dirOf(dir);
    f.token = "script";
    f.help->showContextHelp();
    f.settle();
    // Selects an entry by hand, so that the check below can show that a new token clears the
    // selection.
    f.view()->indexList->setCurrentRow(0);
    f.settle();

    f.token = "begin";
    f.help->showContextHelp();
    QVERIFY(f.shown().contains("Begin text"));
    QVERIFY(f.view()->indexList->selectedItems().isEmpty());
    QCOMPARE(f.focusCalls, 1); // only the opening hands the focus back

    // A word that is not in the reference changes nothing.
    f.settle();
    f.token = "nosuchword";
    f.help->showContextHelp();
    QVERIFY(f.shown().contains("Begin text"));
}

void TestContextHelp::minimizedViewerIsRestored() {
    QTemporaryDir dir;
    testsupport::writeFile(dir, "cmdreference.html", kReference);
    Fixture f;
    f.helpDirectory = dirOf(dir);
    f.token = "script";
    f.help->showContextHelp();
    f.settle();

    f.view()->showMinimized();
    // The window system may report the minimized state with a delay, so both this and the
    // restoring are polled for.
    QTRY_VERIFY(f.view()->isMinimized());
    f.token = "begin";
    f.help->showContextHelp();
    QTRY_VERIFY(!f.view()->isMinimized());
    QVERIFY(f.view()->isVisible());
    QVERIFY(f.shown().contains("Begin text"));
    // Still the one call from the first opening: restoring does not hand the focus back.
    QCOMPARE(f.focusCalls, 1);
}

// The file is read when the viewer opens from hidden, not while it stays open.
void TestContextHelp::referenceIsReadOnlyWhenOpening() {
    QTemporaryDir dir;
    const std::string path = testsupport::writeFile(dir, "cmdreference.html", kReference);
    Fixture f;
    f.helpDirectory = dirOf(dir);
    f.token = "script";
    f.help->showContextHelp();
    f.settle();

    testsupport::writeFile(dir, "cmdreference.html",
                           "<a name=\"about-script\">\n<p>Changed text</p>\n");
    // The viewer is still open, so the page comes from the lines read earlier, although the file
    // has changed.
    f.help->showContextHelp();
    QVERIFY(f.shown().contains("Script text"));

    // Hiding is what makes the next call read the file again.
    f.view()->hide();
    f.settle();
    f.help->showContextHelp();
    QVERIFY(f.shown().contains("Changed text"));
    f.settle();

    // Deleted while open: still served from the lines read; once hidden, F1 asks.
    QVERIFY(QFile::remove(QString::fromStdString(path)));
    f.token = "script";
    f.help->showContextHelp();
    QVERIFY(f.shown().contains("Changed text"));
    f.view()->hide();
    QString title;
    // Must be set up before showContextHelp(), which does not return until the modal dialog is
    // closed.
    testsupport::whenModalAppears([&title](QWidget* modal) {
        title = modal->windowTitle();
        testsupport::closeWindow(modal);
    });
    f.help->showContextHelp();
    QCOMPARE(title, QStringLiteral("Where is the Help File?"));
    QVERIFY(!f.view()->isVisible());
}

void TestContextHelp::nameFoundIgnoringCaseAndInTheCurrentDirectory() {
    QTemporaryDir dir;
    testsupport::writeFile(dir, "CmdReference.HTML", kReference);
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    Fixture f; // helpDirectory empty: the current directory
    f.token = "begin";
    f.help->showContextHelp();
    // Put back before the checks: the current directory belongs to the whole process, and a failed
    // QVERIFY returns at once, which would leave later tests in a removed directory.
    QDir::setCurrent(old);
    QVERIFY(f.view()->isVisible());
    QVERIFY(f.shown().contains("Begin text"));
}

void TestContextHelp::missingReferenceAsksWhereItIs_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ok keeps the typed directory") << true << "/some/where/"
                                                  << "/some/where/";
    // An empty text is accepted and stored as it is, replacing "/old/"; an empty directory means
    // the current one.
    QTest::newRow("ok with an empty edit") << true << ""
                                           << "";
    QTest::newRow("close box keeps the old directory") << false << "/typed/"
                                                       << "/old/";
}

void TestContextHelp::missingReferenceAsksWhereItIs() {
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    Fixture f;
    f.helpDirectory = "/old/";
    f.token = "script";
    QString title, start;
    testsupport::whenModalAppears([&](QWidget* modal) {
        auto* locateDialog = qobject_cast<LocateDialog*>(modal);
        QVERIFY(locateDialog);
        title = modal->windowTitle();
        // Read before the edit is overwritten, to show that the dialog starts from the stored
        // directory.
        start = locateDialog->directoryEdit->text();
        locateDialog->directoryEdit->setText(typed);
        if (accept)
            locateDialog->okButton->click();
        else
            testsupport::closeWindow(modal);
    });
    f.help->showContextHelp();

    QCOMPARE(title, QStringLiteral("Where is the Help File?"));
    QCOMPARE(start, QStringLiteral("/old/"));
    QCOMPARE(QString::fromStdString(f.helpDirectory), expected);
    // The reference is not opened: the user presses F1 again.
    QVERIFY(!f.view()->isVisible());
    QVERIFY(f.view()->referenceLines.empty());
}

void TestContextHelp::escapeFromTheEditorHidesTheViewer() {
    QTemporaryDir dir;
    testsupport::writeFile(dir, "cmdreference.html", kReference);
    Fixture f;
    f.helpDirectory = dirOf(dir);
    // The token is left empty, and the viewer opens all the same.
    f.help->showContextHelp();
    QVERIFY(f.view()->isVisible());
    // Calls hideViewer() directly; no key is sent.
    f.help->hideViewer();
    QVERIFY(!f.view()->isVisible());
}

QTEST_MAIN(TestContextHelp)
#include "tst_contexthelp.moc"
