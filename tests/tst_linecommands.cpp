// The line commands, auto-indent and bookmarks on a real editor control:
// whole lines from partial selections, one undo step each, the edges.
#include "features/edit/linecommands.h"
#include "platform/editorcontrol.h"
#include "support/testsupport.h"

#include <QtTest>

namespace {

// Where a selection lies, as "start+length".
QString selection(const EditorControl& e) {
    return QStringLiteral("%1+%2").arg(e.selStart()).arg(e.selLength());
}

} // namespace

class TestLineCommands : public QObject {
    Q_OBJECT
private slots:
    void toggleCommentTakesWholeLinesAndUndoesAtOnce();
    void commands_data();
    void commands();
    void columnSelectionTakesEveryLineItSpans_data();
    void columnSelectionTakesEveryLineItSpans();
    void enterKeepsTheIndentation();
    void tabTypesBlanksToTheNextStop();
    void bookmarksGoRound();
};

void TestLineCommands::toggleCommentTakesWholeLinesAndUndoesAtOnce() {
    EditorControl e;
    const std::string text = "one\r\n  two\r\nthree\r\nfour\r\n";
    e.loadText(text);
    // From inside "one" to inside "three": all three lines, whole.
    e.selectRange(1, e.lineStart(2) + 2 - 1);
    QVERIFY(linecommands::toggleComment(e));
    QCOMPARE(e.wholeText(), std::string("#one\r\n#  two\r\n#three\r\nfour\r\n"));
    QCOMPARE(selection(e), QStringLiteral("0+%1").arg(e.lineEnd(2)));
    // And back.
    QVERIFY(linecommands::toggleComment(e));
    QCOMPARE(e.wholeText(), text);
    e.undoLast();
    QCOMPARE(e.wholeText(), std::string("#one\r\n#  two\r\n#three\r\nfour\r\n"));
    e.undoLast();
    QCOMPARE(e.wholeText(), text);
    QVERIFY(!e.canUndoNow());

    // A selection of whole lines with their break leaves the next line alone;
    // the caret alone keeps its place in its line.
    e.selectRange(e.lineStart(1), e.lineStart(2) - e.lineStart(1));
    QVERIFY(linecommands::toggleComment(e));
    QCOMPARE(e.wholeText(), std::string("one\r\n#  two\r\nthree\r\nfour\r\n"));
    e.setSelStart(e.lineStart(3) + 2);
    QVERIFY(linecommands::toggleComment(e));
    QCOMPARE(e.lineText(3), std::string("#four"));
    QCOMPARE(e.selStart(), e.lineStart(3) + 3);
}

void TestLineCommands::commands_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("result"); // empty: nothing changes
    QTest::addColumn<QString>("selected");

    const QByteArray abc = "a1\r\nb22\r\nc333";
    QTest::newRow("move up") << QByteArray("up") << abc << 6 << 0 << QByteArray("b22\r\na1\r\nc333")
                             << "2+0";
    QTest::newRow("move down") << QByteArray("down") << abc << 1 << 0
                               << QByteArray("b22\r\na1\r\nc333") << "6+0";
    QTest::newRow("move the last line without a break up")
        << QByteArray("up") << abc << 11 << 0 << QByteArray("a1\r\nc333\r\nb22") << "6+0";
    QTest::newRow("move a partial two-line selection down")
        << QByteArray("down") << QByteArray("a1\r\nb22\r\nc333\r\nd\r\n") << 1 << 6
        << QByteArray("c333\r\na1\r\nb22\r\nd\r\n") << "6+7";
    QTest::newRow("first line up") << QByteArray("up") << abc << 1 << 0 << QByteArray() << "1+0";
    QTest::newRow("last line down")
        << QByteArray("down") << abc << 10 << 0 << QByteArray() << "10+0";
    QTest::newRow("last line before a final break down")
        << QByteArray("down") << QByteArray("a1\r\nb22\r\n") << 5 << 0 << QByteArray() << "5+0";
    QTest::newRow("duplicate the caret's line") << QByteArray("duplicate") << abc << 5 << 0
                                                << QByteArray("a1\r\nb22\r\nb22\r\nc333") << "5+0";
    QTest::newRow("duplicate the last line") << QByteArray("duplicate") << abc << 9 << 0
                                             << QByteArray("a1\r\nb22\r\nc333\r\nc333") << "9+0";
    QTest::newRow("duplicate selected lines, the copy selected")
        << QByteArray("duplicate") << abc << 1 << 5 << QByteArray("a1\r\nb22\r\na1\r\nb22\r\nc333")
        << "9+7";
}

void TestLineCommands::commands() {
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QByteArray, result);
    QFETCH(QString, selected);
    EditorControl e;
    e.loadText(text.toStdString());
    e.selectRange(start, length);
    bool done = false;
    if (command == "up" || command == "down")
        done = linecommands::moveLines(e, command == "up");
    else
        done = linecommands::duplicateLines(e);
    QCOMPARE(done, !result.isEmpty());
    QCOMPARE(QByteArray::fromStdString(e.wholeText()), result.isEmpty() ? text : result);
    QCOMPARE(selection(e), selected);
    // One undo step gives the text back; nothing done leaves nothing to undo.
    QCOMPARE(e.canUndoNow(), done);
    e.undoLast();
    QCOMPARE(QByteArray::fromStdString(e.wholeText()), text);
    QVERIFY(!e.canUndoNow());
}

void TestLineCommands::columnSelectionTakesEveryLineItSpans_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QString>("selectedLines");

    QTest::newRow("comment, empty pieces at the margin")
        << QByteArray("comment") << 0 << 0 << 2 << QByteArray("#a1\r\n#b22\r\n#c333\r\nd\r\n")
        << "0-2";
    QTest::newRow("comment, pieces inside the lines")
        << QByteArray("comment") << 1 << 1 << 1 << QByteArray("#a1\r\n#b22\r\nc333\r\nd\r\n")
        << "0-1";
    QTest::newRow("duplicate") << QByteArray("duplicate") << 1 << 1 << 1
                               << QByteArray("a1\r\nb22\r\na1\r\nb22\r\nc333\r\nd\r\n") << "2-3";
    QTest::newRow("move down") << QByteArray("down") << 0 << 1 << 1
                               << QByteArray("c333\r\na1\r\nb22\r\nd\r\n") << "1-2";
}

void TestLineCommands::columnSelectionTakesEveryLineItSpans() {
    QFETCH(QByteArray, command);
    QFETCH(int, start);
    QFETCH(int, columns);
    QFETCH(int, lines);
    QFETCH(QByteArray, result);
    QFETCH(QString, selectedLines);
    const std::string text = "a1\r\nb22\r\nc333\r\nd\r\n";
    EditorControl e;
    e.loadText(text);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    testsupport::selectColumn(e, start, columns, lines);
    QVERIFY(e.columnSelection());
    const bool done = command == "comment"     ? linecommands::toggleComment(e)
                      : command == "duplicate" ? linecommands::duplicateLines(e)
                                               : linecommands::moveLines(e, false);
    QVERIFY(done);
    QCOMPARE(QByteArray::fromStdString(e.wholeText()), result);
    // The lines it worked on stay selected, as one ordinary selection.
    QVERIFY(!e.columnSelection());
    const int first = e.lineAt(e.selStart()), last = e.lineAt(e.selStart() + e.selLength());
    QCOMPARE(QStringLiteral("%1-%2").arg(first).arg(last), selectedLines);
    QCOMPARE(e.selStart(), e.lineStart(first));
    QCOMPARE(e.selStart() + e.selLength(), e.lineEnd(last));
    e.undoLast();
    QCOMPARE(e.wholeText(), text);
}

void TestLineCommands::enterKeepsTheIndentation() {
    EditorControl e;
    e.setAutoIndent(true);
    e.loadText("begin\r\n  \tx = 1\r\nend");
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    e.setSelStart(e.lineEnd(1));
    QTest::keyClick(&e, Qt::Key_Return);
    QTest::keyClicks(&e, "y");
    QCOMPARE(e.lineText(2), std::string("  \ty"));
    // The caret inside the indentation takes only what is before it.
    e.setSelStart(e.lineStart(1) + 1);
    QTest::keyClick(&e, Qt::Key_Enter);
    QCOMPARE(e.lineText(1), std::string(" "));
    QCOMPARE(e.lineText(2), std::string("  \tx = 1"));
    // The new line and its indentation undo as one.
    e.undoLast();
    QCOMPARE(e.wholeText(), std::string("begin\r\n  \tx = 1\r\n  \ty\r\nend"));
    // Off, Enter starts the line at the margin.
    e.setAutoIndent(false);
    e.setSelStart(e.lineEnd(1));
    QTest::keyClick(&e, Qt::Key_Return);
    QCOMPARE(e.lineText(2), std::string());
}

void TestLineCommands::tabTypesBlanksToTheNextStop() {
    EditorControl e;
    e.setTabWidth(4);
    e.setIndentWithTabs(false);
    e.loadText("ab\r\n\tx");
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    e.setSelStart(1);
    QTest::keyClick(&e, Qt::Key_Tab);
    QCOMPARE(e.lineText(0), std::string("a   b"));
    // After a tab the stop is counted in columns, not bytes.
    e.setSelStart(e.lineStart(1) + 2);
    QTest::keyClick(&e, Qt::Key_Tab);
    QCOMPARE(e.lineText(1), std::string("\tx   "));
    // The width and the choice survive a new text.
    e.loadText("z");
    e.setSelStart(0);
    QTest::keyClick(&e, Qt::Key_Tab);
    QCOMPARE(e.wholeText(), std::string("    z"));
    e.setIndentWithTabs(true);
    QTest::keyClick(&e, Qt::Key_Tab);
    QCOMPARE(e.wholeText(), std::string("    \tz"));
}

void TestLineCommands::bookmarksGoRound() {
    EditorControl e;
    e.loadText("a\r\nb\r\nc\r\nd\r\ne\r\n");
    QCOMPARE(e.nextBookmark(0, true), -1);
    e.toggleBookmark(1);
    e.toggleBookmark(3);
    QCOMPARE(e.nextBookmark(1, true), 3);
    QCOMPARE(e.nextBookmark(3, true), 1);
    QCOMPARE(e.nextBookmark(0, false), 3);
    QCOMPARE(e.nextBookmark(3, false), 1);
    QCOMPARE(e.nextBookmark(2, false), 1);
    e.toggleBookmark(3);
    QCOMPARE(e.nextBookmark(1, true), 1);
    // A bookmark moves with its line.
    e.selectRange(0, 0);
    e.replaceSelection("new\r\n");
    QVERIFY(e.hasBookmark(2) && !e.hasBookmark(1));
    // A new text has none.
    e.loadText("x\r\n");
    QCOMPARE(e.nextBookmark(0, true), -1);
}

QTEST_MAIN(TestLineCommands)
#include "tst_linecommands.moc"
