/*
 * Drives the script information window against a real main window, editor control and include
 * directory, and checks what a scan puts in its lists and labels. The tests build an Editor, load
 * or keep its text, run showScriptInfo() and then read the window's widgets or the raw lists of
 * the analysis. Rows and line numbers in the data tables refer to the sample script and its
 * include file, so a change to either text shifts the expectations. Questions and error boxes open
 * in the middle of a scan, so their handlers have to be installed before the scan starts.
 */
#include "features/analysis/entrylist.h"
#include "features/analysis/scriptanalysis.h"
#include "features/analysis/scriptinfowindow.h"
#include "features/dialogs/locatedialog.h"
#include "logic/settings/namevaluelist.h"
#include "platform/editorcontrol.h"
#include "support/testsupport.h"

#include "features/analysis/entrylist.h"
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The trailing numbers are line indexes counted from 0, and jumps_data uses them as targets. The
// mixed case in "Fight" and the space in "max hp" are deliberate: the lists show "fight" and
// "maxhp".
const char* const kScript = "include, Lib.VGI\r\n"                                          // 0
                            "define constant (10, max hp)\r\n"                              // 1
                            "define constant (20, max hp)\r\n"                              // 2
                            "global variable (12, a, 12, b, 3, score)\r\n"                  // 3
                            "define script (7, foo, none, 7, bar, none, 8, solo, none)\r\n" // 4
                            "define script (autonumber, auto1, none, autonumber, auto2, 0)\r\n"
                            "script, foo, begin\r\n" // 6
                            "variable (x, y)\r\n"
                            "end\r\n"
                            "script, Fight, who, where, begin\r\n" // 9
                            "variable (z)\r\n"
                            "end\r\n"
                            "script, bar, begin\r\n"   // 12
                            "script, auto1, begin\r\n" // 13
                            "script, solo, begin\r\n"  // 14
                            "script, never defined, begin\r\n";

// Supplies one script with ID 9, a parameter and a local variable, and one global. These entries
// have no line in the editor, so jumps expects Enter on them to do nothing.
const char* const kLib = "define script (9, helper, none)\r\nscript, helper, n, begin\r\n"
                         "variable (t)\r\nend\r\nglobal variable (30, libvar)\r\n";

std::string fullScript() {
    std::string text = kScript;
    for (int line = 16; line < 40; ++line)
        text += "\r\n";
    return text + "script, late, begin\r\nend\r\n"; // 40
}

// The main window's part in the analysis, built as the application builds it.
struct Editor {
    // Members are built in the order they are declared, and analysis is handed main, text, cur and
    // locateDialog, so it has to stay last.
    QTemporaryDir dir;
    QMainWindow main;
    // Owned by main, its parent widget, so nothing here deletes it.
    EditorControl* text = new EditorControl(&main);
    NameValueList cur;
    LocateDialog locateDialog{&main};
    ScriptAnalysis analysis{&main, *text, [this] { return directory(); }, cur, locateDialog};

    // The file is written as Lib.vgi while the script asks for Lib.VGI, so the ordinary scan
    // already depends on finding an include whose letter case differs.
    Editor() {
        main.setCentralWidget(text);
        testsupport::writeFile(dir, "Lib.vgi", kLib);
        text->loadText(fullScript());
        main.show();
        text->setFocus();
    }
    // QTemporaryDir gives its path without a separator at the end, so one is added here.
    std::string directory() const { return dir.path().toStdString() + "/"; }
    // Usable before the first scan too: windowAndEntries asks for the window's visibility before
    // anything has been shown.
    ScriptInfoWindow& info() { return *analysis.infoWindow(); }
    // Page 0 is the scripts and page 1 the globals; any other number gives the constants.
    EntryList* list(int page) {
        return page == 0 ? info().scriptList : page == 1 ? info().globalList : info().constantList;
    }
    QStringList entries(int page) {
        QStringList out;
        for (int i = 0; i < list(page)->count(); ++i)
            out << list(page)->text(i);
        return out;
    }
    // Turns the page first, so that the list is the one in view when a test then sends it keys or
    // clicks. A row of -1 leaves no current row.
    void select(int page, int row) {
        info().pages->setCurrentIndex(page);
        list(page)->setCurrentRow(row);
    }
};

} // namespace

// Each test builds its own Editor, so no text, page or include file carries over from one to the
// next.
class TestScriptInfoWindow : public QObject {
    Q_OBJECT
private slots:
    void windowAndEntries();
    void rowsAreWideEnoughForTheWidestEntry_data();
    void rowsAreWideEnoughForTheWidestEntry();
    void labels_data();
    void labels();
    void scriptUnderSeveralIds_data();
    void scriptUnderSeveralIds();
    void jumps_data();
    void jumps();
    void noSelection();
    void escapeHidesAndRefreshScansAgain();
    void missingIncludeIsAskedFor();
    void unreadableIncludeStopsTheScan();
    void includeNamesThatAreNotUtf8();
    void pageStepping();
};

void TestScriptInfoWindow::windowAndEntries() {
    Editor e;
    QVERIFY(!e.info().isVisible());
    e.analysis.showScriptInfo();
    QVERIFY(e.info().isVisible());
    QCOMPARE(e.info().windowTitle(), QString("Script Information"));
    QCOMPARE(e.info().parentWidget(), &e.main);
    QVERIFY(e.info().windowFlags().testFlag(Qt::Tool));
    QCOMPARE(e.entries(0), QStringList({"foo", "fight (who,where)", "bar", "auto1", "solo",
                                        "neverdefined", "late", "helper (n)"}));
    // a and b share ID 12 and so make one entry, "a,b"; score has ID 3 to itself.
    QCOMPARE(e.entries(1), QStringList({"a,b", "score", "libvar"}));
    // A constant declared twice keeps both rows, since each has a value of its own.
    QCOMPARE(e.entries(2), QStringList({"maxhp", "maxhp"}));
    for (int page = 0; page < 3; ++page)
        QVERIFY(e.list(page)->selectedRow() < 0);
    // The scan gives the main window back enabled, its editor still focused.
    QVERIFY(e.main.isEnabled());
    // The focus may lie on a widget inside the editor control, so this asks for an ancestor rather
    // than for the control itself.
    QVERIFY(e.main.focusWidget() && e.text->isAncestorOf(e.main.focusWidget()));
    QCOMPARE(e.info().focusWidget(), e.info().scriptList);
}

// The rows count through the entries that windowAndEntries expects: row 2 of page 0 is bar, row 7
// is helper from the include file.
void TestScriptInfoWindow::labels_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("locals");

    QTest::newRow("script sharing its ID") << 0 << 0 << "ID conflict! 7=foo,bar"
                                           << "local variables: x,y";
    QTest::newRow("the other script of the ID") << 0 << 2 << "ID conflict! 7=foo,bar"
                                                << "local variables: ";
    // No define script names fight, so nothing follows the words "ID number is ".
    QTest::newRow("script never defined") << 0 << 1 << "ID number is "
                                          << "local variables: z";
    // auto1 and auto2 are both autonumber, yet that is no conflict, unlike the number 7 that foo
    // and bar share.
    QTest::newRow("autonumber shared freely") << 0 << 3 << "ID number is autonumber"
                                              << "local variables: ";
    QTest::newRow("script defined once") << 0 << 4 << "ID number is 8"
                                         << "local variables: ";
    QTest::newRow("script of an include file") << 0 << 7 << "ID number is 9"
                                               << "local variables: t";
    QTest::newRow("global ID shared") << 1 << 0 << "ID number is 12 (conflict!)"
                                      << "";
    QTest::newRow("global") << 1 << 1 << "ID number is 3"
                            << "";
    QTest::newRow("first constant") << 2 << 0 << "real value is 10"
                                    << "";
    // Both rows read "maxhp", so the value has to be looked up by row: a search by name would show
    // 10 for each.
    QTest::newRow("second constant") << 2 << 1 << "real value is 20"
                                     << "";
}

void TestScriptInfoWindow::labels() {
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(QString, locals);
    Editor e;
    e.analysis.showScriptInfo();
    e.select(page, row);
    QLabel* label = page == 0   ? e.info().scriptLabel
                    : page == 1 ? e.info().globalLabel
                                : e.info().constantLabel;
    QTEST(label->text(), "label");
    // The label for local variables belongs to the script page; the other rows leave that column
    // empty, and it isn't compared for them.
    if (page == 0)
        QCOMPARE(e.info().localsLabel->text(), locals);

    // A refill leaves the labels as they were, with nothing selected.
    e.analysis.showScriptInfo();
    QTEST(label->text(), "label");
    QVERIFY(e.list(page)->selectedRow() < 0);
}

// A define script holds groups of three, ID, name and a third value, so one definition can give
// the same script several IDs.
void TestScriptInfoWindow::scriptUnderSeveralIds_data() {
    QTest::addColumn<QByteArray>("definitions");
    QTest::addColumn<QString>("label");
    QTest::newRow("two definitions")
        << QByteArray("define script (99, twice, none)\r\ndefine script (98, twice, none)\r\n")
        << "ID number is 99, 98";
    // The groups are (1, twice, none), (autonumber, twice, 0) and (30, twice, none), and the label
    // lists their IDs in that order.
    QTest::newRow("three IDs in one definition")
        << QByteArray("define script (1, twice, none, autonumber, twice, 0, 30, twice, none)\r\n")
        << "ID number is 1, autonumber, 30";
    // A conflict takes the whole label: 7 is shared with other, so the free ID 99 isn't mentioned.
    QTest::newRow("one of them shared")
        << QByteArray("define script (99, twice, none, 7, twice, none, 7, other, none)\r\n")
        << "ID conflict! 7=twice,other";
}

void TestScriptInfoWindow::scriptUnderSeveralIds() {
    QFETCH(QByteArray, definitions);
    Editor e;
    // Replaces the sample script altogether, include line and all, so twice is the only script and
    // stands in row 0.
    e.text->loadText(definitions.toStdString() + "script, twice, begin\r\nend\r\n");
    e.analysis.showScriptInfo();
    e.select(0, 0);
    QTEST(e.info().scriptLabel->text(), "label");
}

// Expected lines are the indexes noted beside kScript. An entry of two names, or one from an
// include file, has no single line in the editor to go to and is marked -1.
void TestScriptInfoWindow::jumps_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("line"); // -1: no jump, the window stays

    QTest::newRow("script, double-click") << 0 << 0 << "double-click" << 6;
    QTest::newRow("script with parameters, Enter") << 0 << 1 << "Enter" << 9;
    QTest::newRow("script on line 40, Space") << 0 << 6 << "Space" << 40;
    QTest::newRow("script of an include file") << 0 << 7 << "Enter" << -1;
    QTest::newRow("global, Space") << 1 << 1 << "Space" << 3;
    QTest::newRow("global entry of two names") << 1 << 0 << "double-click" << -1;
    QTest::newRow("global of an include file") << 1 << 2 << "Enter" << -1;
    QTest::newRow("constant, later line") << 2 << 0 << "double-click" << 2;
    QTest::newRow("constant declared twice") << 2 << 1 << "Enter" << 2;
}

void TestScriptInfoWindow::jumps() {
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(QString, how);
    QFETCH(int, line);
    Editor e;
    // Leaves a selection that no jump would produce, start 3 and length 2, so an entry that must
    // not jump can be seen to have left the editor alone.
    e.text->selectRange(3, 2);
    e.analysis.showScriptInfo();
    e.select(page, row);
    EntryList* list = e.list(page);
    if (how == "double-click") {
        // visualRect() answers in viewport coordinates, so the double-click goes to the viewport
        // and not to the list itself.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    } else {
        QTest::keyClick(list, how == "Enter" ? Qt::Key_Return : Qt::Key_Space);
    }
    if (line < 0) {
        QVERIFY(e.info().isVisible());
        QCOMPARE(e.text->selStart(), 3);
        QCOMPARE(e.text->selLength(), 2);
    } else {
        // A jump hides the window and puts the caret at the start of the line with nothing
        // selected, which also drops the selection made above.
        QVERIFY(!e.info().isVisible());
        QCOMPARE(e.text->selStart(), e.text->lineStart(line));
        QCOMPARE(e.text->selLength(), 0);
    }
}

void TestScriptInfoWindow::noSelection() {
    Editor e;
    e.text->loadText("define constant (1, k)\r\n");
    e.analysis.showScriptInfo();
    e.select(2, 0);
    QCOMPARE(e.info().constantLabel->text(), QString("real value is 1"));
    // Clearing the selection by hand empties the label, while a refill by a new scan keeps it, as
    // labels() checks.
    e.list(2)->clearSelection();
    QCOMPARE(e.info().constantLabel->text(), QString());
    QTest::keyClick(e.list(2), Qt::Key_Return);
    QVERIFY(e.info().isVisible());

    // An empty script: three empty lists, and Enter in one does nothing.
    e.text->loadText("");
    e.text->setSelStart(0);
    e.analysis.showScriptInfo();
    for (int page = 0; page < 3; ++page)
        QCOMPARE(e.list(page)->count(), 0);
    QTest::keyClick(e.list(0), Qt::Key_Return);
    QVERIFY(e.info().isVisible());
    // With no row selected the ID label is empty, but the label for local variables keeps its
    // heading.
    e.select(0, -1);
    QCOMPARE(e.info().scriptLabel->text(), QString());
    QCOMPARE(e.info().localsLabel->text(), QString("local variables: "));
}

void TestScriptInfoWindow::escapeHidesAndRefreshScansAgain() {
    Editor e;
    e.analysis.showScriptInfo();
    e.info().pages->setCurrentIndex(2);
    // Turning the page moves the focus to that page's list, so Escape is sent to the widget the
    // user would be in.
    QCOMPARE(e.info().focusWidget(), e.info().constantList);
    QTest::keyClick(e.info().constantList, Qt::Key_Escape);
    QVERIFY(!e.info().isVisible());

    // Shown again with the page it had.
    e.analysis.showScriptInfo();
    QCOMPARE(e.info().pageIndex(), 2);

    // The text changes while the window is open, and the entry can only turn up if the button runs
    // a new scan.
    e.text->loadText("define constant (5, fresh)\r\n");
    testsupport::clickButton(&e.info(), "refresh");
    QCOMPARE(e.entries(2), QStringList{"fresh"});
    QVERIFY(e.info().isVisible());

    // The owner may route the button through its menu item instead.
    int triggered = 0;
    // From here on the button calls this function, and one click must call it exactly once.
    e.analysis.setRefresh([&] { ++triggered; });
    testsupport::clickButton(&e.info(), "refresh");
    QCOMPARE(triggered, 1);

    testsupport::clickButton(&e.info(), "close");
    QVERIFY(!e.info().isVisible());
}

void TestScriptInfoWindow::missingIncludeIsAskedFor() {
    Editor e;
    QTemporaryDir elsewhere;
    // The file moves to a directory the scan doesn't know, so the first scan has to ask for it.
    QVERIFY(QFile::rename(e.dir.filePath("Lib.vgi"), elsewhere.filePath("lib.vgi")));

    QString title;
    bool usable = false;
    testsupport::whenModalAppears([&](QWidget* modal) {
        title = modal->windowTitle();
        // Recorded while the question is open, because the dialog is closed again by the time
        // showScriptInfo() returns.
        usable = modal == &e.locateDialog && modal->isEnabled() &&
                 e.locateDialog.directoryEdit->text().isEmpty();
        e.locateDialog.directoryEdit->setText(elsewhere.path() + "/");
        testsupport::clickButton(modal, "ok");
    });
    e.analysis.showScriptInfo();
    QCOMPARE(title, QString("Where is the include file lib.vgi?"));
    QVERIFY(usable);
    // libvar comes from the moved file, so its presence shows that the directory typed into the
    // dialog was used.
    QCOMPARE(e.entries(1), QStringList({"a,b", "score", "libvar"}));
    QVERIFY(e.main.isEnabled());
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // Not kept: the next scan asks again, and a cancelled question skips the file.
    bool askedAgain = false;
    testsupport::whenModalAppears([&](QWidget* modal) {
        askedAgain = true;
        testsupport::closeWindow(modal);
    });
    e.analysis.showScriptInfo();
    QVERIFY(askedAgain);
    // Cancelling costs only the include's own entries: libvar is gone, while the globals of the
    // script itself are still listed.
    QCOMPARE(e.entries(1), QStringList({"a,b", "score"}));
}

void TestScriptInfoWindow::unreadableIncludeStopsTheScan() {
    Editor e;
    e.analysis.showScriptInfo();
    // Taken from a successful scan, to show later that a failed one leaves the window's lists
    // untouched.
    const QStringList before = e.entries(0);
    // A regular file whose reading fails whoever runs the test.
    QVERIFY(QFile::link("/proc/self/mem", e.dir.filePath("bad.vgi")));
    // The constant stands after the failing include and a good include follows it, which shows how
    // far the scan gets before it stops.
    e.text->loadText("include, bad.vgi\r\ndefine constant (1, k)\r\ninclude, lib.vgi\r\n");
    // Hidden first, so that a failed scan which still showed the window would be noticed.
    e.info().hide();

    QString message;
    bool usable = false;
    testsupport::whenModalAppears([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        message = box->text();
        usable = box->isEnabled();
        box->button(QMessageBox::Ok)->click();
    });
    e.analysis.showScriptInfo();
    QVERIFY(message.startsWith("Cannot open file " + e.dir.filePath("bad.vgi") + ". "));
    // Something must follow the file name, namely the reason for the failure; its wording is left
    // open.
    QVERIFY(message.size() >
            QString("Cannot open file " + e.dir.filePath("bad.vgi") + ". ").size());
    QVERIFY(usable);
    QVERIFY(!e.info().isVisible());
    QCOMPARE(e.entries(0), before);
    // The script's own lines are scanned before the includes, so k=1 is there despite standing
    // below bad.vgi. The globals are empty because lib.vgi, which would bring libvar, is never
    // reached.
    QCOMPARE(e.analysis.lists().constants.lines(), std::vector<std::string>{"k=1"});
    QVERIFY(e.analysis.lists().globals.lines().empty());
    QVERIFY(e.main.isEnabled());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestScriptInfoWindow::includeNamesThatAreNotUtf8() {
    // Latin-1 bytes in the names: they do not survive a trip through QString.
    Editor e;
    testsupport::writeFileNamed(e.dir, "caf\xe9.vgi", "define constant (1, exact)\r\n");
    // Differs from the name in the script by letter case as well as holding a byte that isn't
    // UTF-8, so opening the name as written doesn't find it.
    testsupport::writeFileNamed(e.dir, "LIB\xe9.vgi", "define constant (2, listed)\r\n");
    e.text->loadText("include, caf\xe9.vgi\r\ninclude, lib\xe9.vgi\r\n");
    const std::string base = e.dir.path().toStdString() + "/";
    const std::string elsewhere = base + "d\xff/";
    // The only question to come is the second scan's: the user names a
    // directory whose name is not UTF-8 either, typed as the dialog shows it.
    int questions = 0;
    // One handler covers both scans: the count must still be 0 after the first and 1 after the
    // second.
    testsupport::whenModalAppears(
        [&](QWidget* modal) {
            ++questions;
            e.locateDialog.directoryEdit->setText(QFile::decodeName(elsewhere.c_str()));
            testsupport::clickButton(modal, "ok");
        },
        20000);
    e.analysis.showScriptInfo();
    QCOMPARE(questions, 0);
    QCOMPARE(e.analysis.lists().constants.lines(),
             (std::vector<std::string>{"exact=1", "listed=2"}));

    // Only the first file moves, so the second scan has one question to ask. The plain system
    // calls take the names as bytes, past QString.
    QCOMPARE(::mkdir(elsewhere.c_str(), 0755), 0);
    QCOMPARE(::rename((base + "caf\xe9.vgi").c_str(), (elsewhere + "caf\xe9.vgi").c_str()), 0);
    e.analysis.showScriptInfo();
    QCOMPARE(questions, 1);
    QCOMPARE(e.analysis.lists().constants.lines(),
             (std::vector<std::string>{"exact=1", "listed=2"}));
    // Removes the tree through std::filesystem, which keeps the names as bytes and so reaches the
    // files whose names aren't UTF-8.
    std::filesystem::remove_all(e.dir.path().toStdString());
}

void TestScriptInfoWindow::pageStepping() {
    Editor e;
    std::vector<std::pair<int, bool>> changes; // page, guard flag
    connect(e.info().pages, &QTabWidget::currentChanged,
            [&](int page) { changes.emplace_back(page, e.info().pagesStepping()); });
    // Going from page 0 to page 2 passes through page 1, and the flag is set during both changes,
    // so a listener can tell stepping from a user's click. It is cleared again afterwards.
    e.info().selectPageStepping(2);
    QCOMPARE(changes, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}}));
    QCOMPARE(e.info().pagesStepping(), false);
    e.info().selectPageStepping(1);
    QCOMPARE(e.info().pageIndex(), 1);
    // There are three pages, so 3 is the first index too high. Page 1 is selected before each try,
    // which makes the fall back to page 0 a visible change.
    for (int outside : {7, -1, 3}) {
        e.info().selectPageStepping(1);
        e.info().selectPageStepping(outside);
        QCOMPARE(e.info().pageIndex(), 0);
    }
    // The stored page is the one shown by the next scan.
    e.info().selectPageStepping(2);
    e.analysis.showScriptInfo();
    QCOMPARE(e.info().pageIndex(), 2);
    QCOMPARE(e.info().focusWidget(), e.info().constantList);
}

void TestScriptInfoWindow::rowsAreWideEnoughForTheWidestEntry_data() {
    QTest::addColumn<QByteArray>("wide");
    QTest::newRow("ascii") << QByteArray(80, 'w');
    // U+0174 takes two bytes in UTF-8, so 60 characters make 120 bytes, and a width measured on
    // bytes would not match the text.
    QTest::newRow("beyond ascii") << QString(60, QChar(0x0174)).toUtf8();
}

void TestScriptInfoWindow::rowsAreWideEnoughForTheWidestEntry() {
    // The rows share one size; it must come from the widest entry, not from
    // one at the end, or a long entry could not be scrolled into view.
    QFETCH(QByteArray, wide);
    Editor e;
    // The wide name comes first and the one-letter name last, so a size taken from the last entry
    // would be far too small.
    e.text->loadText("script, " + wide.toStdString() +
                     ", begin\r\nend\r\nscript, a, begin\r\nend\r\n");
    e.analysis.showScriptInfo();
    EntryList* list = e.list(0);
    QCOMPARE(list->count(), 2);
    const int needed = list->fontMetrics().horizontalAdvance(QString::fromUtf8(wide));
    QTRY_VERIFY(list->visualRect(list->model()->index(0, 0)).width() >= needed);
    // At 150 pixels the window is narrower than the wide name, so the list has to offer something
    // to scroll.
    e.info().resize(150, e.info().height());
    QTRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);
}

// Widgets need a QApplication, which the variant without a GUI does not create.
QTEST_MAIN(TestScriptInfoWindow)
#include "tst_scriptinfowindow.moc"
