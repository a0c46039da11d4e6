// Long work shows a progress window and, where stopping loses nothing, can be
// cancelled: a cancelled open, report or scan leaves everything as it was.
#include "app/mainwindow.h"
#include "document/document.h"
#include "features/analysis/entrylist.h"
#include "features/analysis/scriptanalysis.h"
#include "features/compiler/errorconsole.h"
#include "features/edit/editingtools.h"
#include "features/edit/findreplacedialog.h"
#include "features/edit/progressfindtarget.h"
#include "logic/analysis/scanner.h"
#include "logic/settings/settingsfile.h"
#include "logic/text/lines.h"
#include "platform/editorcontrol.h"
#include "platform/htmlview.h"
#include "platform/longpageview.h"
#include "platform/longtask.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAction>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

using namespace testsupport;

namespace {

// Goes through QFile's file name encoding, so that the result can serve as a path in the
// std::string calls below; it is meant for paths rather than for text of any kind.
std::string str(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

// The progress window shown now, or null.
QProgressDialog* shownProgress() {
    // A dialog that exists but is hidden is passed over, so null also covers work whose show delay
    // has not run out yet.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// What the progress window showed at the work's first step.
struct Seen {
    // The fields start out false and stay so when the timer finds no window; a test that expects
    // one must therefore check `shown` as well as the rest.
    bool shown = false;
    bool modal = false;
    bool cancelButton = false;
    QString accessibleName;
};

// At the first turn of the event loop, which the work's first step gives
// when the window shows at once: records the window and, with `cancel`,
// presses its Cancel button.
void atFirstStep(Seen* seen, bool cancel) {
    // A single shot with no wait fires once, at the next turn of the event loop, whoever gives it.
    // Call this before the work starts, as the work returns only when it is over. The lambda keeps
    // the bare pointer, so `seen` must live until the timer has fired.
    QTimer::singleShot(0, [seen, cancel] {
        QProgressDialog* dialog = shownProgress();
        if (!dialog)
            return;
        seen->shown = true;
        // Modal here means that this very dialog is the one that blocks the other windows, not
        // just that some modal window is up.
        seen->modal = QApplication::activeModalWidget() == dialog;
        auto* button = dialog->findChild<QPushButton*>();
        // A window that cannot be cancelled has no button at all, so the pointer is tested before
        // the visibility.
        seen->cancelButton = button && button->isVisible();
        seen->accessibleName = dialog->accessibleName();
        // Comes last: the click may take the window down, and the fields above have to be read
        // while it still shows.
        if (cancel && button)
            button->click();
    });
}

// A report of the compiler's kind, over a megabyte: it is read on another thread.
std::vector<std::string> longReport() {
    // Gives 12003 lines: the opening one, 12000 paragraphs, the odd one and the closing one. A
    // paragraph has 80 fixed characters and its number twice, 88 for a number of four digits,
    // which makes about 1.06 million in all.
    std::vector<std::string> lines{"<html><body>"};
    for (int i = 1; i <= 12000; ++i)
        lines.push_back("<p>game.vgs(" + std::to_string(i) + "): <a href=\"game.vgs#" +
                        std::to_string(i) + "\">error: unknown word 'frobnicate' here</a></p>");
    // The last paragraph differs from the rest: a two-byte UTF-8 letter, an image that names a
    // local file, and a link of its own. Finding the link "last" proves that the page was read to
    // its end.
    lines.push_back("<p>caf\xc3\xa9 <img src=\"/etc/passwd\"> <a href=\"last#9\">last</a></p>");
    lines.push_back("</body></html>");
    return lines;
}

} // namespace

// Qt Test runs init and cleanup around every test and every row of its `_data` function. Each
// therefore starts with an empty directory, no main window and a show delay of zero; a test that
// needs another delay sets it in its own body.
class LongWorkTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void quickWorkShowsNothing();
    void openShowsACancellableProgressWindow();
    void cancelledOpenKeepsThePreviousDocument_data();
    void cancelledOpenKeepsThePreviousDocument();
    void hugeOpenShowsTheProgressFirst_data();
    void hugeOpenShowsTheProgressFirst();
    void longReportShowsAsAShortOneDoes();
    void longReportLinksJump();
    void longReportInOneParagraphIsSplit_data();
    void longReportInOneParagraphIsSplit();
    void cancelledReportKeepsThePreviousOne();
    void cancelledScanKeepsThePreviousInformation();
    void scanOfAHugeTextSeesTheLinesOfTheWhole();
    void diskChangesWaitForTheLongWork();
    void saveShowsProgressAndRunsToTheEnd();
    void cancelGoesAtTheFirstChange();
    void cancelledReplaceAllKeepsTheText_data();
    void cancelledReplaceAllKeepsTheText();
    void replaceAllCancelledAmongTheMatchesKeepsTheText();
    void hugeChangeShowsTheProgressFirst_data();
    void hugeChangeShowsTheProgressFirst();

private:
    MainWindow* start(const std::vector<std::string>& args = {});
    // The settings file lies in the temporary directory too, so a run neither reads nor changes
    // settings kept elsewhere and takes nothing over from the test before.
    std::string iniPath() const { return str(m_dir->filePath("settings/scrivlet.ini")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after the directory, so it is destroyed before it, the same order that cleanup
    // keeps.
    MainWindowFixture m_main;
};

void LongWorkTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // With no delay the window shows at the first step however fast the machine is. The delay is
    // static and holds for every LongTask, hence the reset in cleanup.
    LongTask::setShowDelay(0);
}

void LongWorkTest::cleanup() {
    // The main window goes first, while the directory with its settings and documents still
    // exists; the directory is deleted with its object.
    m_main.reset();
    m_dir.reset();
    LongTask::setShowDelay(500);
}

MainWindow* LongWorkTest::start(const std::vector<std::string>& args) {
    m_main.start(args, iniPath());
    return m_main.get();
}

void LongWorkTest::quickWorkShowsNothing() {
    // A minute is far more than a hundred empty steps take, so the window has no time to show.
    LongTask::setShowDelay(60000);
    QWidget window;
    LongTask task(&window, QStringLiteral("Opening file x"), true);
    Seen seen;
    // Asks for a cancel as well: if a window did show, its button would be pressed and the test
    // would fail on that too.
    atFirstStep(&seen, true);
    for (int i = 0; i < 100; ++i)
        QVERIFY(task.step(uint64_t(i), 100));
    QVERIFY(!shownProgress());
    // Gives the timer its turn for certain. Without this, `seen.shown` could be false merely
    // because the timer had not fired, and the timer would be left with a pointer to a local that
    // is gone.
    QCoreApplication::processEvents();
    QVERIFY(!seen.shown);
}

void LongWorkTest::openShowsACancellableProgressWindow() {
    MainWindow* w = start();
    // 100000 letters and a CR LF make the 100002 characters expected below.
    const std::string path = writeFile(*m_dir, "big.vgs", std::string(100000, 'x') + "\r\n");
    Seen seen;
    // Set up before the open, since openPath does the whole of its work before it returns.
    atFirstStep(&seen, false);
    QVERIFY(w->openPath(path));
    QVERIFY(seen.shown);
    QVERIFY(seen.modal);
    QVERIFY(seen.cancelButton);
    QCOMPARE(seen.accessibleName, QStringLiteral("Opening file ") + QString::fromStdString(path));
    // The window has to be gone by the time openPath returns, not at some later turn of the loop.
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
    // With no arguments the main window starts on an untitled text; otherwise the file is opened
    // from the command line.
    MainWindow* w = start(fromFile ? std::vector<std::string>{first} : std::vector<std::string>{});
    EditorControl* editor = w->editor();
    editor->setFocus();
    editor->setSelStart(editor->lineStart(1));
    // One typed letter makes the text modified and gives the undo history an entry. Both must
    // outlast the cancelled open.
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
    // The other file has a byte that is not valid UTF-8 and bare LF line ends, so its load touches
    // the encoding and the line break style as well as the text. The state saved above is compared
    // piece by piece afterwards.
    Seen seen;
    atFirstStep(&seen, true);
    QVERIFY(!w->openPath(other));
    QVERIFY(seen.shown);
    QVERIFY(!shownProgress());

    QCOMPARE(editor->wholeText(), text);
    QCOMPARE(w->document()->name(), name);
    QCOMPARE(w->windowTitle(), title);
    // The settings hold the file name too, and must not be left naming the file whose open was
    // cancelled.
    QCOMPARE(w->settings().value("filename"), name);
    QVERIFY(w->isModified());
    QCOMPARE(editor->selStart(), caret);
    QCOMPARE(editor->isUtf8(), utf8);
    // The cancelled file has bare LFs, so a style left over from it would show here.
    QCOMPARE(editor->lineBreakStyle(), LineBreakStyle::CrLf);
    // The undo history is the previous document's.
    QVERIFY(w->action(Command::Undo)->isEnabled());
    w->action(Command::Undo)->trigger();
    // One undo takes back just the typed letter: the text is the file's again, or empty for the
    // untitled one. An entry left by the cancelled load would give something else.
    QCOMPARE(editor->wholeText(), fromFile ? std::string("script one\r\nend\r\n") : std::string());
    // Typing goes on in the previous document.
    QTest::keyClicks(editor, "z");
    QVERIFY(editor->wholeText().find('z') != std::string::npos);
}

void LongWorkTest::hugeOpenShowsTheProgressFirst_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("shown");
    // The component sets up room for the whole text before the first step,
    // about a millisecond a megabyte.
    QTest::newRow("100 MB, past the delay") << qint64(100) * 1000 * 1000 << true;
    // About 1 ms of setting up against a delay of 50 ms; the row above takes about 100 ms and so
    // goes past it.
    QTest::newRow("1 MB, before it") << qint64(1000) * 1000 << false;
}

void LongWorkTest::hugeOpenShowsTheProgressFirst() {
    QFETCH(qint64, size);
    QFETCH(bool, shown);
    // Replaces the zero delay from init, with which even the small file would show the window.
    LongTask::setShowDelay(50);
    MainWindow* w = start({writeFile(*m_dir, "first.vgs", "script one\r\nend\r\n")});
    // A sparse file: a line, then NULs up to the size.
    const std::string huge = writeFile(*m_dir, "huge.vgs", "line\r\n");
    // Growing a file this way fills it with zero bytes, so the test need not build 100 MB in
    // memory and write them.
    QVERIFY(QFile::resize(QString::fromStdString(huge), size));
    Seen seen;
    atFirstStep(&seen, true);
    // The timer presses Cancel if it finds a window, so the open fails exactly in the row where
    // the window shows.
    QCOMPARE(w->openPath(huge), !shown);
    // A quick open may have given the event loop no turn.
    QCoreApplication::processEvents();
    QCOMPARE(seen.shown, shown);
    // The first file has 17 characters: "script one" and its CR LF make 12, "end" and its CR LF 5.
    // A cancelled open leaves that text; a finished one gives the full size, NULs included.
    QCOMPARE(w->editor()->textLength(), shown ? int64_t(17) : int64_t(size));
    QCOMPARE(w->document()->name(), std::string(shown ? "first.vgs" : "huge.vgs"));
}

void LongWorkTest::longReportShowsAsAShortOneDoes() {
    QWidget main;
    ErrorConsole console(&main, nullptr);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    // A short report comes first, so that the long one has to swap the views and empty the one it
    // leaves.
    console.showReport({"<p>earlier</p>"});
    QVERIFY(console.reportView->isVisible());
    const std::vector<std::string> lines = longReport();
    QVERIFY(console.showReport(lines));
    QVERIFY(console.longReportView->isVisible());
    QVERIFY(!console.reportView->isVisible());
    QVERIFY(console.reportView->document()->isEmpty());
    QTextDocument* page = console.shownPage();
    QCOMPARE(page, console.longReportView->document());
    // The page is read on another thread but has to end up on the console's. Qt objects belong to
    // one thread, and a parent and its child must share it.
    QCOMPARE(page->thread(), console.thread());
    QCOMPARE(page->parent(), console.longReportView);
    QCOMPARE(console.reportLines, lines);

    // The text the HTML view itself shows, its links underlined nowhere.
    ErrorConsole direct(&main, nullptr);
    // The first 200 lines are the opening one and 199 paragraphs, short enough for the HTML view.
    // Its text must be the start of the long page's text.
    QVERIFY(direct.showReport({lines.begin(), lines.begin() + 200}));
    const QString text = page->toPlainText();
    QVERIFY(text.startsWith(direct.shownText().trimmed()));
    // The opening and closing lines give no text, so 12003 lines make 12001 paragraphs with 12000
    // line breaks between them: the number of lines less 3.
    QCOMPARE(text.count(QLatin1Char('\n')), int(lines.size()) - 3);
    for (const QString& link :
         {QStringLiteral("game.vgs(1):"), QStringLiteral("game.vgs(9000):")}) {
        QTextCursor at = page->find(link);
        // The match ends at the colon. Two places on are past the space and the first letter of
        // the link, and charFormat reads the character before the cursor.
        at.setPosition(at.selectionEnd() + 2);
        QVERIFY(at.charFormat().isAnchor());
        QVERIFY(!at.charFormat().fontUnderline());
    }
    // This stands in an href but not in the text of the page, so there is nothing to find.
    QCOMPARE(linkTarget(page, QStringLiteral("game.vgs#9000")), std::string());
    QCOMPARE(linkTarget(page, QStringLiteral("error: unknown word 'frobnicate' here")),
             std::string("game.vgs#1"));
    QCOMPARE(console.longReportView->textCursor().position(), 0);
    QCOMPARE(linkTarget(page, QStringLiteral("last")), std::string("last#9"));
    QCOMPARE(console.longReportView->palette().color(QPalette::Base), QColor(Qt::black));
    // Images stay unloaded.
    QVERIFY(
        page->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("/etc/passwd"))).isNull());

    // Only what is on screen is laid out, however long the page and however
    // long it is shown (the HTML layout goes on through the page meanwhile).
    QTest::qWait(500);
    QVERIFY(page->firstBlock().layout()->lineCount() > 0);
    // A block that has not been laid out has no lines. The one in the middle, near paragraph 6000,
    // is far off the screen.
    QCOMPARE(page->findBlockByNumber(page->blockCount() / 2).layout()->lineCount(), 0);

    // A short report shows in the HTML view again; the long page is let go of.
    QPointer<QTextDocument> previous = page;
    QVERIFY(console.showReport({"<p>later</p>"}));
    QVERIFY(console.reportView->isVisible());
    QCOMPARE(console.shownText().trimmed(), QStringLiteral("later"));
    // The pointer turns null when the document is destroyed. It is waited for, as that may take
    // another turn of the event loop.
    QTRY_VERIFY(previous.isNull());
    QVERIFY(console.longReportView->document()->isEmpty());
}

void LongWorkTest::longReportLinksJump() {
    // The links name game.vgs, and documentDirectory below points to the directory that holds it.
    writeFile(*m_dir, "game.vgs", "x\r\n");
    std::vector<int32_t> jumps;
    QWidget main;
    ErrorConsole console(
        &main, [&](int32_t, int32_t line, const std::string&, bool) { jumps.push_back(line); });
    console.documentDirectory = str(m_dir->path()) + "/";
    console.show();
    // The clicks go to places worked out from the layout, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    QVERIFY(console.showReport(longReport()));
    LongPageView* view = console.longReportView;
    // Gives the middle of the cursor's rectangle `offset` characters into the first match, in the
    // viewport's coordinates, which are those the mouse events take.
    auto pointAt = [view](const QString& text, int offset) {
        QTextCursor at(view->document()->find(text));
        at.setPosition(at.selectionStart() + offset);
        return view->cursorRect(at).center();
    };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointAt("error: unknown", 2));
    QCOMPARE(jumps, std::vector<int32_t>{0});
    // A click beside the links, and a selection drawn from one, go nowhere.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointAt("game.vgs(2)", 2));
    const QPoint from = pointAt("error: unknown", 2);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    // The move is sent as an event of its own with the left button held, 40 pixels to the right of
    // the press, so that the view takes it for a drag.
    QMouseEvent move(QEvent::MouseMove, from + QPoint(40, 0), view->viewport()->mapToGlobal(from),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + QPoint(40, 0));
    // Makes sure that the drag did select text; otherwise the lack of a jump below would prove
    // nothing about selections.
    QVERIFY(view->textCursor().hasSelection());
    QCOMPARE(jumps, std::vector<int32_t>{0});
}

void LongWorkTest::longReportInOneParagraphIsSplit_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("lineEnd");
    QTest::addColumn<QString>("after");
    QTest::newRow("a line break after each") << "<p>"
                                             << "<br>"
                                             << "</p>";
    // Has no break of its own in the line end: in preformatted text the break between two report
    // lines is enough.
    QTest::newRow("preformatted") << "<pre>"
                                  << ""
                                  << "</pre>";
}

// The view lays out a paragraph whole as soon as a line of it shows: one of
// thousands of lines is shown in parts, every line as it was.
void LongWorkTest::longReportInOneParagraphIsSplit() {
    QFETCH(QString, before);
    QFETCH(QString, lineEnd);
    QFETCH(QString, after);
    const int count = 16000; // over a megabyte
    std::vector<std::string> lines{before.toStdString()};
    for (int i = 1; i <= count; ++i)
        lines.push_back("game.vgs(" + std::to_string(i) + "): <a href=\"game.vgs#" +
                        std::to_string(i) + "\">error: unknown word 'frobnicate' here</a>" +
                        lineEnd.toStdString());
    lines.push_back(after.toStdString());
    QWidget main;
    ErrorConsole console(&main, nullptr);
    QVERIFY(console.showReport(lines));
    QTextDocument* page = console.longReportView->document();
    QCOMPARE(console.shownPage(), page);
    // At least 500 blocks for 16000 lines, an average of no more than 32 lines in each.
    QVERIFY(page->blockCount() >= count / 32);
    // A break inside a block is a line separator character, so fewer than 64 of them means at most
    // 64 lines to lay out at once.
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next())
        QVERIFY(block.text().count(QChar::LineSeparator) < 64);
    // Line for line what the HTML view shows.
    HtmlView direct;
    direct.loadLines(lines);
    // In plain text a break between blocks and one inside a block are both a newline, so a split
    // page and an unsplit one compare line by line. Empty parts, such as those at the ends, are
    // left out.
    const QStringList shown = page->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(shown.size(), count);
    QCOMPARE(shown, direct.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    // The name and number stand before the link, so a match that starts there has no target.
    QCOMPARE(linkTarget(page, QStringLiteral("game.vgs(77): error")), std::string());
    QTextCursor at = page->find(QStringLiteral("game.vgs(7777): "));
    // The search text takes in the space here, so one place on is already past the first letter of
    // the link.
    at.setPosition(at.selectionEnd() + 1);
    QCOMPARE(at.charFormat().anchorHref(), QStringLiteral("game.vgs#7777"));
}

void LongWorkTest::cancelledReportKeepsThePreviousOne() {
    QWidget main;
    ErrorConsole console(&main, nullptr);
    console.showReport({"<p>earlier <a href=\"game.vgs#3\">three</a></p>"});
    QTextDocument* earlier = console.shownPage();
    Seen seen;
    atFirstStep(&seen, true);
    QVERIFY(!console.showReport(longReport()));
    QVERIFY(seen.shown);
    QVERIFY(seen.cancelButton);
    QCOMPARE(seen.accessibleName, QStringLiteral("Loading the compiler report"));
    // The very same document, not one filled again with the same text.
    QCOMPARE(console.shownPage(), earlier);
    QCOMPARE(console.shownText().trimmed(), QStringLiteral("earlier three"));
    QCOMPARE(linkTarget(console.shownPage(), QStringLiteral("three")), std::string("game.vgs#3"));
    // The source lines must stay in step with the page: one line for the earlier report, not
    // 12003.
    QCOMPARE(console.reportLines.size(), size_t(1));
    // The next report shows as ever.
    QVERIFY(console.showReport(longReport()));
    QCOMPARE(linkTarget(console.shownPage(), QStringLiteral("last")), std::string("last#9"));
}

void LongWorkTest::cancelledScanKeepsThePreviousInformation() {
    writeFile(*m_dir, "lib.vgi", "global variable (7, fromlib)\r\n");
    std::string script = "include, lib.vgi\r\n";
    // The numbers run from 10 to 3009, which leaves 7 for the included file and 5 for the line
    // typed later, so no two declarations share one.
    for (int i = 0; i < 3000; ++i)
        script +=
            "global variable (" + std::to_string(i + 10) + ", g" + std::to_string(i) + ")\r\n";
    MainWindow* w = start({writeFile(*m_dir, "main.vgs", script)});
    ScriptAnalysis* analysis = w->analysis();
    // The scan that fills the lists and the window. No timer is set up yet, so it runs to its end
    // even if its progress shows.
    analysis->showScriptInfo();
    ScriptInfoWindow* info = analysis->infoWindow();
    QVERIFY(info->isVisible());
    // Reads what the window lists, apart from the analysis' own lists: a cancel must leave both
    // alone.
    const auto entries = [info] {
        QStringList out;
        for (int i = 0; i < info->globalList->count(); ++i)
            out << info->globalList->text(i);
        return out;
    };
    const QStringList shown = entries();
    QVERIFY(shown.contains(QStringLiteral("fromlib")));
    // Copies, so that a scan which did change the lists could not change what they are compared
    // with.
    const std::vector<std::string> globals = analysis->lists().globals.lines();
    const std::vector<std::string> atline = analysis->lists().atline.lines();

    EditorControl* editor = w->editor();
    editor->setFocus();
    editor->setSelStart(0);
    // The return at the end puts the declaration on a line of its own, above the include line.
    QTest::keyClicks(editor, "global variable (5, typed)\r");
    Seen seen;
    atFirstStep(&seen, true);
    analysis->showScriptInfo();
    QVERIFY(seen.shown);
    QVERIFY(seen.cancelButton);
    QVERIFY(!shownProgress());
    QCOMPARE(analysis->lists().globals.lines(), globals);
    QCOMPARE(analysis->lists().atline.lines(), atline);
    // The included file is still on record too, not just the declarations.
    QCOMPARE(analysis->lists().includes.value("lib.vgi"), std::string("include"));
    QCOMPARE(entries(), shown);
    // The window takes keys again, in the editor.
    QVERIFY(w->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    // Waited for, as the focus may come back only once the window system's events have been
    // handled.
    QTRY_VERIFY(editor->isAncestorOf(QApplication::focusWidget()));

    // The next scan sees the typed line.
    analysis->showScriptInfo();
    QVERIFY(entries().contains(QStringLiteral("typed")));
    QVERIFY(entries().contains(QStringLiteral("fromlib")));
}

void LongWorkTest::scanOfAHugeTextSeesTheLinesOfTheWhole() {
    // Over three megabytes, read in slices: lone CRs, lone LFs and CR LFs, and
    // long lines, so that slices end beside every kind of break.
    std::string script;
    // The last entry is three breaks in a row: a lone CR, a CR LF and a lone LF, so it also gives
    // empty lines.
    const char* const breaks[] = {"\r", "\n", "\r\n", "\r\r\n\n"};
    int declared = 0;
    for (; script.size() < 3300000; ++declared) {
        const int i = declared;
        script += "global variable (" + std::to_string(i) + ", g" + std::to_string(i) + ")" +
                  std::string(size_t(i % 7) * 40, ' ') + breaks[i % 4];
    }
    MainWindow* w = start({writeFile(*m_dir, "huge.vgs", script)});
    w->analysis()->showScriptInfo();
    QVERIFY(w->analysis()->infoWindow()->isVisible());

    // The script includes nothing, so the scan used for comparison gets file access that finds and
    // reads no file.
    struct NoFiles : IncludeFileAccess {
        std::string findFile(const std::string&, const std::string&) override { return {}; }
        bool readLines(const std::string&, LineViews&, std::string&) override { return false; }
        std::string askDirectory(const std::string&) override { return {}; }
        void reportReadFailure(const std::string&, const std::string&) override {}
    } files;
    DeclarationLists whole;
    DeclarationScanner scanner(whole, {}, files);
    // Taken from the editor rather than from `script`, so that both scans read the same text; this
    // one reads it in one piece.
    const std::string shown = w->editor()->wholeText();
    QVERIFY(scanner.parseall(splitLineViews(shown), false, false));
    // Checked against the number written as well, since two scans that both missed a line would
    // still agree with each other.
    QCOMPARE(int(whole.globals.count()), declared);
    QCOMPARE(w->analysis()->lists().globals.lines(), whole.globals.lines());
    QCOMPARE(w->analysis()->lists().atline.lines(), whole.atline.lines());
}

void LongWorkTest::diskChangesWaitForTheLongWork() {
    const std::string doc = writeFile(*m_dir, "doc.vgs", "first\r\n");
    MainWindow* w = start({doc});
    // Changes the file behind the editor's back once it is open.
    writeFile(*m_dir, "doc.vgs", "second\r\n");
    int asked = 0;
    whenModalAppears([&](QWidget* question) {
        ++asked;
        QVERIFY(clickButton(question, QStringLiteral("yesh")));
    });
    {
        // What the work's turns of the event loop let through, as the main
        // window's activation does, asks nothing while the text is in use.
        LongTask task(w, QStringLiteral("Saving file x"), false);
        // The task takes no step: that it exists is enough to hold the question back.
        w->checkDiskChange();
        QCOMPARE(asked, 0);
        QCOMPARE(w->editor()->wholeText(), std::string("first\r\n"));
    }
    // The task ended with the block above. The change was put off, not forgotten, so it is asked
    // about now and the new text is loaded.
    w->checkDiskChange();
    QCOMPARE(asked, 1);
    QCOMPARE(w->editor()->wholeText(), std::string("second\r\n"));
}

void LongWorkTest::saveShowsProgressAndRunsToTheEnd() {
    const std::string doc = writeFile(*m_dir, "doc.vgs", "first\nline\n");
    MainWindow* w = start({doc});
    EditorControl* editor = w->editor();
    editor->setFocus();
    QTest::keyClicks(editor, std::string(2000, 'x').c_str());
    Seen seen;
    bool stillShown = false;
    // Does what atFirstStep does and also tries to stop the work, which has to happen while the
    // save is still running.
    QTimer::singleShot(0, [&] {
        QProgressDialog* dialog = shownProgress();
        seen.shown = dialog != nullptr;
        if (!dialog)
            return;
        seen.modal = QApplication::activeModalWidget() == dialog;
        // No button may exist at all, so its visibility does not matter here.
        seen.cancelButton = dialog->findChild<QPushButton*>() != nullptr;
        seen.accessibleName = dialog->accessibleName();
        // Neither the close box nor Escape stops it.
        dialog->close();
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Read inside the callback, since the window is gone once the save returns.
        stillShown = dialog->isVisible();
    });
    w->save();
    QVERIFY(seen.shown);
    QVERIFY(seen.modal);
    QVERIFY(!seen.cancelButton);
    QVERIFY(stillShown);
    QCOMPARE(seen.accessibleName, QStringLiteral("Saving file ") + QString::fromStdString(doc));
    QVERIFY(!shownProgress());
    QVERIFY(!w->isModified());
    // The file's own line breaks.
    QCOMPARE(readFile(doc), std::string(2000, 'x') + "first\nline\n");
    QTRY_VERIFY(editor->isAncestorOf(QApplication::focusWidget()));
}

void LongWorkTest::cancelGoesAtTheFirstChange() {
    QWidget window;
    LongTask task(&window, QStringLiteral("Replacing every match"), true);
    // With the zero delay from init the first step already brings the window up.
    QVERIFY(task.step(0, 10));
    QProgressDialog* dialog = shownProgress();
    QVERIFY(dialog);
    QVERIFY(dialog->findChild<QPushButton*>());
    task.disallowCancel();
    // The button is gone as soon as the call returns, with no turn of the event loop between.
    QVERIFY(!dialog->findChild<QPushButton*>());
    dialog->close();
    QVERIFY(dialog->isVisible());
    // The attempt to close the window must not count as a cancel: the steps go on returning true.
    QVERIFY(task.step(5, 10));
    QVERIFY(!task.cancelled());
}

void LongWorkTest::cancelledReplaceAllKeepsTheText_data() {
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("cancelAtTurn"); // of the event loop; 0 for never
    // Replaced in one change, or (a find text that starts with a line break)
    // one match at a time.
    QTest::newRow("at once, cancelled before the first match") << "cat" << 1;
    QTest::newRow("at once, not cancelled") << "cat" << 0;
    QTest::newRow("one at a time, cancelled before the first match") << "\ncat" << 1;
    QTest::newRow("one at a time, not cancelled") << "\ncat" << 0;
}

void LongWorkTest::cancelledReplaceAllKeepsTheText() {
    QFETCH(QString, find);
    QFETCH(int, cancelAtTurn);
    std::string text;
    // 12 characters a round. "cat" comes twice in it, 60000 in all; after a line break it comes
    // once, 30000 in all.
    for (int i = 0; i < 30000; ++i)
        text += "a cat\r\ncat\r\n";
    MainWindow* w = start({writeFile(*m_dir, "cats.vgs", text)});
    EditorControl* editor = w->editor();
    // Position 7 is the start of the second line, past "a cat" and its CR LF. The caret must be
    // there again after a cancel.
    editor->setSelStart(7);
    FindReplaceDialog& finder = w->tools()->finder();
    finder.findEdit->setText(find);
    finder.replaceEdit->setText(find == "cat" ? "dog" : "\ndog");

    int turns = 0;
    // Unlike a single shot, this fires again and again while the loop turns, so that the turns
    // with a window can be counted.
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog* dialog = shownProgress();
        // Turns without a window do not count. The count is at least 1 when compared, so a row
        // with 0 does not cancel.
        if (!dialog || ++turns != cancelAtTurn)
            return;
        auto* button = dialog->findChild<QPushButton*>();
        QVERIFY(button);
        button->click();
    });
    watch.start();
    // The click runs the whole replacement before it returns; the timer fires from inside it.
    finder.replaceAllButton->click();
    watch.stop();
    QVERIFY(turns >= 1);
    QVERIFY(!shownProgress());
    if (cancelAtTurn == 0) {
        // As replace all gives it where it shows no progress.
        QWidget other;
        EditorControl plain(&other);
        plain.loadText(text);
        EditorFindTarget target(plain);
        FindOptions options;
        options.findText = find.toStdString();
        options.replaceText = finder.replaceEdit->text().toStdString();
        // The least that either find text gives: 30000 for the one with a line break, 60000 for
        // "cat".
        QVERIFY(findreplace::replaceAll(target, options) >= 30000);
        QCOMPARE(editor->wholeText(), plain.wholeText());
        QVERIFY(w->isModified());
        return;
    }
    QCOMPARE(editor->wholeText(), text);
    QCOMPARE(editor->selStart(), int64_t(7));
    QCOMPARE(editor->selLength(), int64_t(0));
    QVERIFY(!w->isModified());
    // Nothing may be left to undo either, not even a change that was made and taken back.
    QVERIFY(!editor->canUndoNow());
}

void LongWorkTest::replaceAllCancelledAmongTheMatchesKeepsTheText() {
    // An editor that takes its time over the matches, so that the event loop
    // turns among them.
    class SlowTarget : public EditorFindTarget {
    public:
        using EditorFindTarget::EditorFindTarget;
        // Leaves the search to the base class and hands on the answer of `found`, which can end
        // it. Only the pauses are added.
        void findAll(std::string_view what, int64_t from, int64_t to, bool matchCase,
                     bool wholeWord,
                     const std::function<bool(int64_t, int64_t)>& found) const override {
            int count = 0;
            EditorFindTarget::findAll(what, from, to, matchCase, wholeWord,
                                      [&](int64_t start, int64_t end) {
                                          // 20 ms at every hundredth match: 1000 matches take 200
                                          // ms or more, time enough for the loop to turn among
                                          // them.
                                          if (++count % 100 == 0)
                                              QTest::qSleep(20);
                                          return found(start, end);
                                      });
        }
    };
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "a cat\r\n";
    MainWindow* w = start({writeFile(*m_dir, "cats.vgs", text)});
    EditorControl* editor = w->editor();
    int valueAtCancel = -1;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog* dialog = shownProgress();
        // Waits until the progress has moved off zero, so the cancel falls among the matches and
        // not before the first; the last test keeps it to one click.
        if (!dialog || dialog->value() <= 0 || valueAtCancel >= 0)
            return;
        valueAtCancel = dialog->value();
        dialog->findChild<QPushButton*>()->click();
    });
    watch.start();
    SlowTarget slow(*editor);
    LongTask task(w, QStringLiteral("Replacing every match"), true);
    ProgressFindTarget target(slow, task);
    FindOptions options;
    options.findText = "cat";
    options.replaceText = "dog";
    findreplace::replaceAll(target, options);
    watch.stop();
    QVERIFY(target.cancelled());
    // Above 0 and below the 1000 matches: the cancel did come in the middle.
    QVERIFY(valueAtCancel > 0 && valueAtCancel < 1000);
    QCOMPARE(editor->wholeText(), text);
    QVERIFY(!w->isModified());
}

void LongWorkTest::hugeChangeShowsTheProgressFirst_data() {
    QTest::addColumn<qint64>("selected");
    QTest::addColumn<bool>("shown");
    // A change gives no step: what it takes decides whether the window
    // shows before it.
    QTest::newRow("a gigabyte, seconds") << (qint64(1) << 30) << true;
    QTest::newRow("a kilobyte, at once") << (qint64(1) << 10) << false;
}

void LongWorkTest::hugeChangeShowsTheProgressFirst() {
    QFETCH(qint64, selected);
    QFETCH(bool, shown);
    // Half a second lies between the two rows: the expected time for a gigabyte is past it, that
    // for a kilobyte is not.
    LongTask::setShowDelay(500);
    // The selection the editor reports is as long as the row says; the
    // change records what the window showed when it came.
    class Recorder : public EditorFindTarget {
    public:
        // Reports a selection of any length without a text that long; the editor behind it is
        // empty.
        Recorder(EditorControl& text, int64_t selected)
            : EditorFindTarget(text), m_selected(selected) {}
        int64_t selLength() const override { return m_selected; }
        // Changes nothing. It notes what is on screen when the change arrives, which is after the
        // target has decided whether to show the window.
        void replaceSelection(std::string_view) override {
            QProgressDialog* dialog = shownProgress();
            seen.shown = dialog && dialog->isVisible();
            seen.cancelButton = dialog && dialog->findChild<QPushButton*>();
        }
        Seen seen;

    private:
        int64_t m_selected;
    };
    MainWindow* w = start();
    Recorder recorder(*w->editor(), selected);
    LongTask task(w, QStringLiteral("Replacing every match"), true);
    ProgressFindTarget target(recorder, task);
    target.replaceSelection("dog");
    QCOMPARE(recorder.seen.shown, shown);
    // Holds for both rows: either no window shows, or it has lost its button, as a change under
    // way cannot be stopped halfway.
    QVERIFY(!recorder.seen.cancelButton);
    QVERIFY(!target.cancelled());
}

// Makes the main function, with the application object that the widgets need. The moc file is
// included because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(LongWorkTest)
#include "tst_longwork.moc"
