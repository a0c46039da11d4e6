/*
 * Checks jumps to a line and column in the editor, both by calling jumpToLine and through the Goto
 * Line box that ScriptAnalysis opens. Each jump row is checked twice: against literal byte
 * positions, and against joinedTextJump, a slow walk over the whole text on a second control. The
 * dialog tests register a callback before they call goToLine, because that call runs the box
 * modally and the callback has to type and click while it is still in progress. jumpToLine counts
 * lines and columns from 0; the box counts lines from 1 and columns from 0.
 */
#include "features/analysis/scriptanalysis.h"
#include "features/dialogs/locatedialog.h"
#include "features/edit/gotolinedialog.h"
#include "logic/settings/namevaluelist.h"
#include "logic/text/textutil.h"
#include "logic/text/utf8.h"
#include "platform/editorcontrol.h"
#include "support/testsupport.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QtTest>

namespace {

// The position `count` characters from `p` in `joined`: in UTF-8 a
// character is a lead byte and the continuation bytes after it, in 8-bit
// text a byte; past either end every step is one byte.
int64_t stepCharacters(const std::string& joined, int64_t p, int64_t count, bool utf8) {
    // A position outside the text counts as no continuation byte, so a walk may leave the text at
    // either end without reading there. The mask keeps the top two bits, which are 10 in
    // continuation bytes.
    const auto continues = [&](int64_t i) {
        return utf8 && i >= 0 && i < int64_t(joined.size()) &&
               (static_cast<unsigned char>(joined[size_t(i)]) & 0xC0) == 0x80;
    };
    for (; count > 0; --count)
        for (++p; continues(p); ++p) {
        }
    // Going back, the inner loop runs on until it leaves the continuation bytes. In
    // "café\r\nnaïve", three steps from 7 give 6, then 5, then 4, which is the second byte of é,
    // and so 3.
    for (; count < 0; ++count)
        for (--p; continues(p); --p) {
        }
    return p;
}

// The jump written out step by step over the joined text of all lines: what
// the quick one must match.
void joinedTextJump(EditorControl& text, int32_t column, int32_t line, bool selectLine, bool utf8) {
    std::string joined;
    // The last line gets a break too, so the 10 bytes of "ab\r\ncd\r\nef" become 12 here.
    for (int i = 0; i < text.lineCount(); ++i)
        joined += text.lineText(i) + "\r\n";
    const int64_t length = int64_t(joined.size());
    // This is the result when the loop finds no such line. For the 10-byte text it asks for 11,
    // and the rows expect the caret at 10, the end of the document.
    text.setSelStart(length - 1);
    if (line < 0)
        line = 0;
    int64_t count = 0;
    for (int64_t p = 0; p < length; ++p) {
        if (count == line) {
            text.setSelStart(stepCharacters(joined, p, column, utf8));
            if (text.caretLine() > line)
                text.setSelStart(p);
            break;
        }
        if (p >= 1 && joined[size_t(p - 1)] == '\r')
            ++count;
    }
    // The length is that of the whole line even when the caret starts at a column, so the
    // selection can reach beyond the line's end.
    if (selectLine)
        text.setSelLength(int64_t(text.lineText(line).size()));
}

} // namespace

// Qt Test runs each private slot as a test, once per row if a slot of the same name with _data
// exists. Every test builds its own controls, so none depends on another having run.
class TestGoToLineDialog : public QObject {
    Q_OBJECT
private slots:
    void jump_data();
    void jump();
    void otherDocument();
    void dialog_data();
    void dialog();
    void dialogPrefillsAndCloseBoxCancels();
    void dialogColumnIsTheStatusColumn_data();
    void dialogColumnIsTheStatusColumn();
    void dialogTarget();
    void jumpSetsUpDownColumn_data();
    void jumpSetsUpDownColumn();
};

void TestGoToLineDialog::jump_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("selectLine");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");

    // The lines of this text start at 0, 4 and 8 and it ends at 10, so an expected start is one of
    // these plus the column.
    const QByteArray two = "ab\r\ncd\r\nef";
    QTest::newRow("start of the document") << two << 0 << 0 << false << false << 0 << 0;
    QTest::newRow("column in the line") << two << 1 << 1 << false << false << 5 << 0;
    QTest::newRow("column at the line end") << two << 2 << 1 << false << false << 6 << 0;
    QTest::newRow("column into the line break") << two << 3 << 1 << false << false << 4 << 0;
    QTest::newRow("column into the next line") << two << 4 << 1 << false << false << 4 << 0;
    // No line follows the last one, so the caret stops at the end of the text, 10, and does not go
    // back to 8.
    QTest::newRow("column past the last line's end") << two << 10 << 2 << false << false << 10 << 0;
    QTest::newRow("negative column") << two << -3 << 1 << false << false << 1 << 0;
    QTest::newRow("negative line") << two << 1 << -3 << false << false << 1 << 0;
    QTest::newRow("line past the end") << two << 0 << 3 << false << false << 10 << 0;
    QTest::newRow("line past the end, selected") << two << 0 << 9 << true << false << 10 << 0;
    QTest::newRow("line past a final line break")
        << QByteArray("ab\r\ncd\r\n") << 0 << 2 << true << false << 8 << 0;
    QTest::newRow("column past the end of the text")
        << QByteArray("ab\r\ncd\r\n") << 9 << 1 << false << false << 4 << 0;
    QTest::newRow("empty document") << QByteArray() << 0 << 0 << true << false << 0 << 0;
    QTest::newRow("line selected") << two << 0 << 1 << true << false << 4 << 2;
    QTest::newRow("last line selected") << two << 0 << 2 << true << false << 8 << 2;
    QTest::newRow("empty line selected")
        << QByteArray("ab\r\n\r\ncd") << 0 << 1 << true << false << 4 << 0;
    // The line's two bytes counted from 5 end at 7, inside the break. The expected length of 3
    // takes the selection to 8, after the whole break.
    QTest::newRow("selection from a column") << two << 1 << 1 << true << false << 5 << 3;
    // Columns count characters: "café" and "naïve" in UTF-8, in 8-bit text bytes.
    const QByteArray utf8 = "caf\xc3\xa9\r\nna\xc3\xafve";
    QTest::newRow("UTF-8 column") << utf8 << 3 << 1 << false << false << 11 << 0;
    QTest::newRow("UTF-8 column at the line end") << utf8 << 4 << 0 << false << false << 5 << 0;
    QTest::newRow("UTF-8 column into the next line")
        << QByteArray("\xc3\xa9\r\nx") << 3 << 0 << false << false << 0 << 0;
    QTest::newRow("UTF-8 column past the last line's end")
        << QByteArray("\xc3\xa9\r\n\xc3\xa9") << 5 << 1 << false << false << 6 << 0;
    QTest::newRow("UTF-8 negative column") << utf8 << -3 << 1 << false << false << 3 << 0;
    // The line is 6 bytes long, but from 9 only 4 are left before the text ends at 13.
    QTest::newRow("UTF-8 column, line selected") << utf8 << 2 << 1 << true << false << 9 << 4;
    QTest::newRow("8-bit column") << QByteArray("caf\xe9\r\nna\xefve") << 3 << 1 << false << false
                                  << 9 << 0;
    const QByteArray longLine = QByteArray(10000, 'x') + "\r\nab\r\n";
    QTest::newRow("after a long line") << longLine << 1 << 1 << false << false << 10003 << 0;
    QTest::newRow("after a long wrapped line") << longLine << 0 << 1 << true << true << 10002 << 2;
}

void TestGoToLineDialog::jump() {
    QFETCH(QByteArray, doc);
    QFETCH(int, column);
    QFETCH(int, line);
    QFETCH(bool, selectLine);
    QFETCH(bool, wrap);
    // Only the first control wraps, so the comparison also shows that wrapping does not change the
    // result.
    EditorControl text, reference;
    text.setWrapping(wrap);
    text.loadText(doc.toStdString());
    reference.loadText(doc.toStdString());
    // In a text of two characters or more, a jump that did nothing would leave start 1 and length
    // 1, which no row expects.
    text.selectRange(1, 1);
    reference.selectRange(1, 1);

    // The empty path stands for the open document, as the first case of otherDocument shows.
    jumpToLine(text, "/doc/a.vgs", column, line, {}, selectLine);
    QTEST(int(text.selStart()), "selStart");
    QTEST(int(text.selLength()), "selLength");

    // The text's own bytes decide how columns count: characters if they are valid UTF-8, bytes
    // otherwise.
    joinedTextJump(reference, column, line, selectLine, isValidUtf8(doc.toStdString()));
    QCOMPARE(text.selStart(), reference.selStart());
    QCOMPARE(text.selLength(), reference.selLength());
}

void TestGoToLineDialog::otherDocument() {
    EditorControl text;
    text.loadText("ab\r\ncd\r\nef");
    const std::string openDocumentPath = "/doc/a.vgs";
    // A jump acts if the path is empty or matches the open document's. The path is compared as
    // written: "/doc/sub/../a.vgs" is not resolved and a bare "a.vgs" is not completed, so neither
    // moves the caret.
    struct Case {
        const char* documentPath;
        bool moves;
    } cases[] = {
        {"", true},
        {"/doc/a.vgs", true},
        {"/doc/b.vgs", false},
        {"/doc/sub/../a.vgs", false},
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
        {"/DOC/A.vgs", true},
#else
        {"/DOC/A.vgs", false}, // another file where names keep their case
#endif
        {"a.vgs", false}
    };
    for (const Case& c : cases) {
        // The old selection and the line "cd" are both two long, so only the start tells a jump
        // from none: 4 if it moved, 0 if not.
        text.selectRange(0, 2);
        jumpToLine(text, openDocumentPath, 0, 1, c.documentPath, true);
        QCOMPARE(text.selStart(), c.moves ? 4 : 0);
        QCOMPARE(text.selLength(), 2);
    }
}

void TestGoToLineDialog::dialog_data() {
    // The first two columns are the text typed into the fields, and enterIn is the object name of
    // the field that gets Return. Each line of the test's document takes 4 bytes, so "2" with "1"
    // means 4 + 1 = 5.
    QTest::addColumn<QString>("lineField");
    QTest::addColumn<QString>("columnField");
    QTest::addColumn<QString>("enterIn");
    QTest::addColumn<int>("caret");

    QTest::newRow("line 1 row 0") << "1"
                                  << "0"
                                  << "linepos" << 0;
    QTest::newRow("line 2 row 1") << "2"
                                  << "1"
                                  << "rowpos" << 5;
    // A typed 0 becomes line -1, which is taken as the first line, and the column still applies.
    QTest::newRow("line 0") << "0"
                            << "1"
                            << "linepos" << 1;
    QTest::newRow("empty line") << ""
                                << "0"
                                << "rowpos" << 0;
    QTest::newRow("not a number") << "abc"
                                  << "x"
                                  << "linepos" << 0;
    // One less than this number does not fit in 32 bits. If it wrapped to the highest number, the
    // caret would go to the end of the text instead of to 0.
    QTest::newRow("lowest number") << "-2147483648"
                                   << "0"
                                   << "linepos" << 0;
    QTest::newRow("thousands separator") << "1,001"
                                         << "0"
                                         << "linepos" << 4000;
}

void TestGoToLineDialog::dialog() {
    QFETCH(QString, lineField);
    QFETCH(QString, columnField);
    QFETCH(QString, enterIn);
    QMainWindow main;
    auto* text = new EditorControl(&main);
    main.setCentralWidget(text);
    NameValueList cur;
    LocateDialog locateDialog(&main);
    ScriptAnalysis analysis(&main, *text, {}, cur, locateDialog);
    std::string doc;
    for (int i = 0; i < 1500; ++i)
        doc += "ab\r\n";
    text->loadText(doc);
    main.show();

    // Stays false if no modal window appears or if it is another one, so the caret checks below
    // cannot pass without the box.
    bool seen = false;
    testsupport::whenModalAppears([&](QWidget* modal) {
        seen = modal == analysis.goToLineDialog();
        analysis.goToLineDialog()->lineField->setText(lineField);
        analysis.goToLineDialog()->columnField->setText(columnField);
        auto* field = analysis.goToLineDialog()->findChild<QLineEdit*>(enterIn);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
    });
    analysis.goToLine();
    QVERIFY(seen);
    QTEST(int(text->selStart()), "caret");
    QCOMPARE(text->selLength(), 0);
}

void TestGoToLineDialog::dialogPrefillsAndCloseBoxCancels() {
    QMainWindow main;
    auto* text = new EditorControl(&main);
    main.setCentralWidget(text);
    NameValueList cur;
    LocateDialog locateDialog(&main);
    ScriptAnalysis analysis(&main, *text, {}, cur, locateDialog);
    text->loadText("ab\r\ncd\r\nef");
    main.show();
    GoToLineDialog* box = analysis.goToLineDialog();
    QCOMPARE(box->windowTitle(), QString("Goto Line"));

    // Opened and accepted at once: the caret stays, the selection goes.
    text->selectRange(5, 4);
    // The caret is at the selection's end, 9. That is column 1 of the line starting at 8, the
    // third, hence 3 and 1.
    testsupport::whenModalAppears([&](QWidget*) {
        QCOMPARE(box->lineField->text(), QString("3"));
        QCOMPARE(box->columnField->text(), QString("1"));
        QCOMPARE(box->focusWidget(), box->lineField);
        QTest::keyClick(box->lineField, Qt::Key_Return);
    });
    analysis.goToLine();
    QCOMPARE(text->selStart(), 9);
    QCOMPARE(text->selLength(), 0);

    // Escape does nothing; the close box leaves without moving.
    text->selectRange(1, 1);
    testsupport::whenModalAppears([&](QWidget*) {
        // If this 3 were used, the caret would leave 1, so the check after goToLine shows that
        // closing drops it.
        box->lineField->setText("3");
        QTest::keyClick(box->lineField, Qt::Key_Escape);
        QVERIFY(box->isVisible());
        testsupport::closeWindow(box);
    });
    analysis.goToLine();
    QCOMPARE(text->selStart(), 1);
    QCOMPARE(text->selLength(), 1);

    // The button accepts too.
    testsupport::whenModalAppears([&](QWidget*) {
        box->lineField->setText("2");
        box->columnField->setText("2");
        testsupport::clickButton(box, "GO");
    });
    analysis.goToLine();
    QCOMPARE(text->selStart(), 6);
}

void TestGoToLineDialog::dialogColumnIsTheStatusColumn_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<int>("caret"); // a byte position
    QTest::addColumn<QString>("row");
    // Before the '!' at 13 the line holds a tab, c, a, f, é, a blank and €: seven characters in
    // ten bytes, the tab counting as one.
    QTest::newRow("UTF-8") << QByteArray("x\r\n\tcaf\xc3\xa9 \xe2\x82\xac!") << 13 << "7";
    // Here each character is one byte, so the same count of seven ends at 3 + 7 = 10.
    QTest::newRow("8-bit") << QByteArray("x\r\n\tcaf\xe9 \xa4!") << 10 << "7";
}

// The dialog offers the caret's column as the status line counts it, and
// going there leaves the caret where it was.
void TestGoToLineDialog::dialogColumnIsTheStatusColumn() {
    QFETCH(QByteArray, doc);
    QFETCH(int, caret);
    QMainWindow main;
    auto* text = new EditorControl(&main);
    main.setCentralWidget(text);
    NameValueList cur;
    LocateDialog locateDialog(&main);
    ScriptAnalysis analysis(&main, *text, {}, cur, locateDialog);
    text->loadText(doc.toStdString());
    main.show();
    text->setSelStart(caret);
    QString offered;
    testsupport::whenModalAppears([&](QWidget*) {
        // Read while the box is open and then accepted unchanged, so the offered number itself has
        // to lead back to the caret.
        offered = analysis.goToLineDialog()->columnField->text();
        QTest::keyClick(analysis.goToLineDialog()->lineField, Qt::Key_Return);
    });
    analysis.goToLine();
    QTEST(offered, "row");
    QCOMPARE(offered.toInt(), text->caretCharacterColumn());
    QCOMPARE(text->selStart(), int64_t(caret));
}

void TestGoToLineDialog::dialogTarget() {
    // The 7s are results that neither call gives, so an output left unwritten would show.
    int32_t line = 7, column = 7;
    // The line is the typed number less 1, except that the lowest number stays as it is because
    // the subtraction would overflow. The column is passed on as typed, negative or not.
    gotoTarget("-2147483648", "-5", line, column);
    QCOMPARE(line, std::numeric_limits<int32_t>::min());
    QCOMPARE(column, -5);
    gotoTarget("2147483647", "0", line, column);
    QCOMPARE(line, 2147483646);
}

void TestGoToLineDialog::jumpSetsUpDownColumn_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("selectLine");
    QTest::addColumn<int>("downColumn");
    QTest::newRow("go to line, row 0") << 0 << false << 0;
    QTest::newRow("jump to a column") << 2 << false << 2;
    // Selecting "qrs" leaves the caret at its end, column 3, and Down goes on from there.
    QTest::newRow("jump that selects the line") << 0 << true << 3;
}

void TestGoToLineDialog::jumpSetsUpDownColumn() {
    // Down after a jump keeps the column the jump gave, not the one before it.
    QFETCH(int, column);
    QFETCH(bool, selectLine);
    EditorControl text;
    text.show();
    text.loadText("abcdefgh\r\nijklmnop\r\nqrs\r\ntuvwxyz01\r\n");
    // Six steps right make column 6 the one Down would keep. The line below the target has nine
    // characters, so a leftover 6 would show there as column 6.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&text, Qt::Key_Right);
    jumpToLine(text, "/doc/a.vgs", column, 2, {}, selectLine);
    QTest::keyClick(&text, Qt::Key_Down);
    QCOMPARE(text.caretLine(), 3);
    QTEST(text.caretColumn(), "downColumn");
}

QTEST_MAIN(TestGoToLineDialog)
#include "tst_gotolinedialog.moc"
