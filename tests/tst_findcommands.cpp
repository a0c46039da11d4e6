// Redo, find previous, regular expressions, the search notices and finding in
// the include files, on the real windows.
#include "app/mainwindow.h"
#include "document/document.h"
#include "features/compiler/compileroptionsdialog.h"
#include "features/dialogs/messagedialog.h"
#include "features/edit/editingtools.h"
#include "features/edit/findreplacedialog.h"
#include "features/edit/findresultswindow.h"
#include "platform/editorcontrol.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <string>

using namespace testsupport;
using namespace std::string_literals;

class FindCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void redoFollowsUndo_data();
    void redoFollowsUndo();
    void regexReplaceWithGroupsAndUndo();
    void regexReplaceAllReadsAnEightBitScriptAsLatin1();
    void invalidPatternIsTold();
    void findPreviousWrapsAndNotFoundShows();
    void escapeClosesTheFindAndOptionsDialogs();
    void findInIncludesListsAndOpens();

private:
    MainWindow* start(const std::vector<std::string>& files = {});
    FindReplaceDialog& finder() { return m_main->tools()->finder(); }
    std::string text() { return m_main->editor()->wholeText(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindowFixture m_main;
};

void FindCommandsTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

void FindCommandsTest::cleanup() {
    m_main.reset();
    m_dir.reset();
}

MainWindow* FindCommandsTest::start(const std::vector<std::string>& files) {
    return m_main.start(files, m_dir->filePath("settings/scrivlet.ini").toStdString(), true);
}

void FindCommandsTest::redoFollowsUndo_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("Ctrl+Y") << QKeySequence("Ctrl+Y");
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence("Ctrl+Shift+Z");
}

void FindCommandsTest::redoFollowsUndo() {
    QFETCH(QKeySequence, key);
    MainWindow* w = start();
    QAction* redo = w->action(Command::Redo);
    QVERIFY(!redo->isEnabled());
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "ab");
    QVERIFY(!redo->isEnabled());
    w->action(Command::Undo)->trigger();
    QCOMPARE(text(), ""s);
    QVERIFY(redo->isEnabled());
    // The key reaches the command, not the component's own binding.
    QTest::keySequence(w->editor(), key);
    QCOMPARE(text(), "ab"s);
    QVERIFY(!redo->isEnabled());
    // A new edit after an undo leaves nothing to redo.
    w->action(Command::Undo)->trigger();
    QTest::keyClicks(w->editor(), "c");
    QVERIFY(!redo->isEnabled());
    // Nor does a new document.
    w->action(Command::Undo)->trigger();
    QVERIFY(redo->isEnabled());
    w->setModified(false);
    w->newDocument();
    QVERIFY(!redo->isEnabled());
}

void FindCommandsTest::regexReplaceWithGroupsAndUndo() {
    const std::string original = "set a=1\r\nset bb=22\r\nkeep x=y\r\n";
    MainWindow* w = start();
    w->editor()->loadText(original);
    finder().regexBox->setChecked(true);
    finder().findEdit->setText("(\\w+)=(\\d+)");
    finder().replaceEdit->setText("\\2=$1");
    finder().replaceAllButton->click();
    QCOMPARE(text(), "set 1=a\r\nset 22=bb\r\nkeep x=y\r\n"s);
    // One undo step.
    w->action(Command::Undo)->trigger();
    QCOMPARE(text(), original);
    QVERIFY(!w->editor()->canUndoNow());

    // Find next and replace, one at a time.
    w->editor()->selectRange(0, 0);
    finder().findNextButton->click();
    QCOMPARE(w->editor()->selectedText(), "a=1"s);
    finder().replaceButton->click();
    QCOMPARE(text(), "set 1=a\r\nset bb=22\r\nkeep x=y\r\n"s);
    w->action(Command::Undo)->trigger();
    QCOMPARE(text(), original);
}

void FindCommandsTest::regexReplaceAllReadsAnEightBitScriptAsLatin1() {
    MainWindow* w = start();
    const std::string latin1 = "caf\xe9 au lait\r\n";
    w->editor()->beginLoad(latin1.size(), false);
    w->editor()->appendLoad(latin1);
    w->editor()->endLoad();
    QVERIFY(!w->editor()->isUtf8());
    finder().regexBox->setChecked(true);
    // One character a byte: the E WITH ACUTE is one byte of the pattern and
    // of the text, and a word character.
    finder().findEdit->setText(QStringLiteral("caf(\\w) "));
    finder().replaceEdit->setText("[\\1]");
    finder().replaceAllButton->click();
    QCOMPARE(text(), "[\xe9]au lait\r\n"s);
}

void FindCommandsTest::invalidPatternIsTold() {
    MainWindow* w = start();
    w->editor()->loadText("a(b\r\n");
    finder().regexBox->setChecked(true);
    finder().findEdit->setText("a(b");
    finder().replaceEdit->setText("x");
    const std::pair<QPushButton*, const char*> buttons[] = {
        {finder().findNextButton, "find next"},
        {finder().replaceAllButton, "replace all"},
        {finder().findInIncludesButton, "find in includes"}};
    for (const auto& [button, name] : buttons) {
        QString told;
        whenModalAppears([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<MessageDialog*>(modal))
                told = dialog->messageText->toPlainText();
            clickButton(modal, QStringLiteral("whatever"));
        });
        button->click();
        QVERIFY2(told.startsWith("invalid regular expression"), name);
        QVERIFY2(told.contains("character 4"), qPrintable(told));
        QCOMPARE(text(), "a(b\r\n"s);
    }
    // As plain text the same find text is found.
    finder().regexBox->setChecked(false);
    finder().findNextButton->click();
    QCOMPARE(w->editor()->selectedText(), "a(b"s);
}

void FindCommandsTest::findPreviousWrapsAndNotFoundShows() {
    MainWindow* w = start();
    w->editor()->loadText("ab x\r\nab y\r\nab z\r\n");
    finder().findEdit->setText("AB");
    w->editor()->setFocus();
    w->editor()->selectRange(6, 0);
    QTest::keyClick(w->editor(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(w->editor()->selStart(), int64_t(0));
    // Wraps round to the last.
    QTest::keyClick(w->editor(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(w->editor()->selStart(), int64_t(12));
    // With "up" chosen, find next and F3 go up too.
    finder().upButton->setChecked(true);
    QTest::keyClick(w->editor(), Qt::Key_F3);
    QCOMPARE(w->editor()->selStart(), int64_t(6));
    finder().findNextButton->click();
    QCOMPARE(w->editor()->selStart(), int64_t(0));
    finder().downButton->setChecked(true);
    QTest::keyClick(w->editor(), Qt::Key_F3);
    QCOMPARE(w->editor()->selStart(), int64_t(6));
    QVERIFY(w->searchLabel()->isHidden());

    // Nothing found: said in the status line, the selection kept.
    finder().findEdit->setText("zz");
    QTest::keyClick(w->editor(), Qt::Key_F3);
    QVERIFY(w->searchLabel()->isVisibleTo(w));
    QCOMPARE(w->searchLabel()->text(), QStringLiteral("\"zz\" not found"));
    QCOMPARE(w->editor()->selStart(), int64_t(6));
    QCOMPARE(w->editor()->selLength(), int64_t(2));
    // It goes with the next caret move.
    QTest::keyClick(w->editor(), Qt::Key_Right);
    QVERIFY(w->searchLabel()->isHidden());
    finder().replaceEdit->setText("q");
    finder().replaceAllButton->click();
    QCOMPARE(w->searchLabel()->text(), QStringLiteral("\"zz\" not found"));
}

void FindCommandsTest::escapeClosesTheFindAndOptionsDialogs() {
    MainWindow* w = start();
    w->action(Command::Find)->trigger();
    QVERIFY(QTest::qWaitForWindowActive(&finder()));
    QTest::keyClick(finder().findEdit, Qt::Key_Escape);
    QVERIFY(!finder().isVisible());

    bool closed = false;
    whenModalAppears([&](QWidget* modal) {
        QVERIFY(qobject_cast<CompilerOptionsDialog*>(modal));
        QTest::keyClick(modal, Qt::Key_Escape);
        closed = !modal->isVisible();
        if (!closed)
            rejectDialog(modal);
    });
    const QString before = w->action(Command::CompilerOptions)->text();
    w->action(Command::CompilerOptions)->trigger();
    QVERIFY(closed);
    // Left as it was.
    QCOMPARE(w->action(Command::CompilerOptions)->text(), before);
}

void FindCommandsTest::findInIncludesListsAndOpens() {
    writeFile(*m_dir, "lib/Shared.VGI", "# shared\r\nscript, target here, begin\r\nend\r\n");
    writeFile(*m_dir, "inc/lib.vgi",
              "include, shared.vgi\r\nglobal variable (1, target)\r\n\r\nTarget again\r\n");
    const std::string main = writeFile(*m_dir, "inc/main.vgs",
                                       "include, lib.vgi\r\ninclude, missing.vgi\r\n"
                                       "# no match\r\nset target\r\n");
    writeFile(*m_dir, "settings/scrivlet.ini",
              "incloc=" + m_dir->filePath("lib/").toStdString() + "\r\n");
    MainWindow* w = start({main});
    QCOMPARE(w->document()->path(), main);
    finder().findEdit->setText("target");
    QTest::keyClick(w->editor(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    FindResultsWindow* results = w->existingFindResults();
    QVERIFY(results && results->isVisible());
    QVERIFY(!results->list->accessibleName().isEmpty());
    QTreeWidget* list = results->list;
    const std::string lib = m_dir->filePath("inc/lib.vgi").toStdString();
    const std::string shared = m_dir->filePath("lib/Shared.VGI").toStdString();
    const struct {
        std::string path;
        QString file, line, text;
    } rows[] = {
        {main, "main.vgs", "4", "set target"},
        {lib, "lib.vgi", "2", "global variable (1, target)"},
        {lib, "lib.vgi", "4", "Target again"},
        {shared, "Shared.VGI", "2", "script, target here, begin"},
    };
    QCOMPARE(list->topLevelItemCount(), int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        QCOMPARE(item->text(0), rows[i].file);
        QCOMPARE(item->text(1), rows[i].line);
        QCOMPARE(item->text(2), rows[i].text);
        QCOMPARE(results->hits()[size_t(i)].path, rows[i].path);
    }
    QVERIFY(results->summary->text().contains("4 matches"));
    QVERIFY(results->summary->text().contains("missing.vgi"));

    // A row of the document selects the match there.
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(w->editor()->selectedText(), "target"s);
    QCOMPARE(w->editor()->caretLine(), 3);

    // An include opens as the document, after the save question.
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "x");
    QVERIFY(w->isModified());
    QStringList asked;
    whenModalAppears([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<MessageDialog*>(modal))
            asked << dialog->messageText->toPlainText();
        clickButton(modal, QStringLiteral("cancel"));
    });
    list->setCurrentItem(list->topLevelItem(2));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.first().contains("save the changes"));
    QCOMPARE(w->document()->path(), main);

    w->setModified(false);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(w->document()->path(), lib);
    QCOMPARE(w->editor()->selectedText(), "Target"s);
    QCOMPARE(w->editor()->caretLine(), 3);

    // Back leads to the document and the place the hit was chosen from.
    w->action(Command::NavigateBack)->trigger();
    QCOMPARE(w->document()->path(), main);
    QCOMPARE(w->editor()->caretLine(), 3);
}

QTEST_MAIN(FindCommandsTest)
#include "tst_findcommands.moc"
