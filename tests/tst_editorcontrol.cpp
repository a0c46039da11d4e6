#include "platform/editorcontrol.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
std::string bytesOf(const QByteArray& a) {
    return std::string(a.constData(), size_t(a.size()));
}
} // namespace

class EditorControlTest : public QObject {
    Q_OBJECT
private slots:
    void loadKeepsBytes_data();
    void loadKeepsBytes();
    void piecesAroundTheEdit_data();
    void piecesAroundTheEdit();
    void linesAndCaret();
    void characterColumns_data();
    void characterColumns();
    void characterWalksStopAtTheEnds();
    void positionsBetweenCrAndLf();
    void replaceSelectionConvertsBreaksAndKeepsNul();
    void findFlags_data();
    void findFlags();
    void undoAfterLoadDoesNothing();
    void changeEventsAreSynchronous();
    void tabTypesATabOverAMultiLineSelection();
    void undoStepGroupsEdits();
    void fontKeepsChosenValues();
    void numberMarginWidens();
};

void EditorControlTest::loadKeepsBytes_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("held");
    QTest::newRow("crlf unchanged") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("no final break") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("nul bytes") << QByteArray("a\0b\r\n\0", 6) << QByteArray("a\0b\r\n\0", 6);
    QTest::newRow("invalid utf8") << QByteArray("\xff\xfe\x80\r\n\xe9t\xe9")
                                  << QByteArray("\xff\xfe\x80\r\n\xe9t\xe9");
    QTest::newRow("every high byte") <<
        [] {
            QByteArray a;
            for (int i = 1; i < 256; ++i)
                if (i != '\r' && i != '\n')
                    a.append(char(i));
            return a;
        }()
                                     << [] {
                                            QByteArray a;
                                            for (int i = 1; i < 256; ++i)
                                                if (i != '\r' && i != '\n')
                                                    a.append(char(i));
                                            return a;
                                        }();
    QTest::newRow("lf to crlf") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("cr to crlf") << QByteArray("a\rb") << QByteArray("a\r\nb");
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QByteArray("a\r\nb\r\nc\r\nd");
}

void EditorControlTest::loadKeepsBytes() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, held);
    EditorControl editor;
    editor.loadText(bytesOf(input));
    QCOMPARE(QByteArray::fromStdString(editor.wholeText()), held);

    // Loading in pieces gives the same, also when a CR LF is cut between two pieces.
    EditorControl pieces;
    pieces.beginLoad(size_t(input.size()), false);
    for (int i = 0; i < input.size(); ++i)
        pieces.appendLoad(std::string_view(input.constData() + i, 1));
    pieces.endLoad();
    QCOMPARE(QByteArray::fromStdString(pieces.wholeText()), held);
}

void EditorControlTest::piecesAroundTheEdit_data() {
    QTest::addColumn<int>("at");
    QTest::newRow("edit at the start") << 0;
    QTest::newRow("edit in the middle") << 50000;
    QTest::newRow("edit at the end") << 100000;
}

void EditorControlTest::piecesAroundTheEdit() {
    // The pieces are what a save writes: together they must be the text,
    // wherever the last edit left the component's gap.
    QFETCH(int, at);
    std::string text;
    for (int i = 0; text.size() < 100000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    text.resize(100000);
    EditorControl editor;
    editor.loadText(text);
    editor.selectRange(at, 0);
    editor.replaceSelection("inserted");
    text.insert(size_t(at), "inserted");
    const auto [before, after] = editor.textPieces();
    // The gap stays where the edit was.
    QCOMPARE(before.size(), size_t(at) + 8);
    QCOMPARE(std::string(before) + std::string(after), text);
    QCOMPARE(editor.rangeView(at - 2, at + 10),
             std::string_view(text).substr(size_t(std::max(at - 2, 0)),
                                           size_t(at + 10 - std::max(at - 2, 0))));
    QCOMPARE(std::string(editor.textView()), text);
}

void EditorControlTest::linesAndCaret() {
    EditorControl editor;
    QCOMPARE(editor.lineCount(), 0);
    editor.loadText("first\r\nsecond line\r\n");
    QCOMPARE(editor.lineCount(), 2);
    QCOMPARE(editor.lineText(1), std::string("second line"));
    QCOMPARE(editor.lineText(2), std::string());
    QCOMPARE(editor.lineText(-1), std::string());
    editor.loadText("first\r\nsecond");
    QCOMPARE(editor.lineCount(), 2);
    editor.selectRange(3, 6); // "st\r\nse"
    QCOMPARE(editor.selStart(), int64_t(3));
    QCOMPARE(editor.selLength(), int64_t(6));
    QCOMPARE(editor.selectedText(), std::string("st\r\nse"));
    QCOMPARE(editor.caretLine(), 1);
    QCOMPARE(editor.caretColumn(), 2);
    // Lines are document lines, also with wrap on.
    editor.setWrapping(true);
    editor.resize(60, 200);
    editor.loadText(std::string(5000, 'x') + "\r\nend");
    QCOMPARE(editor.lineCount(), 2);
    QCOMPARE(editor.lineText(0).size(), size_t(5000));
}

void EditorControlTest::characterColumns_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<int>("caret"); // a byte position
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("bytes"); // caretColumn, which stays in bytes
    QTest::newRow("UTF-8 letter") << QByteArray("caf\xc3\xa9 au lait\r\n") << 5 << 4 << 5;
    QTest::newRow("UTF-8 on a later line")
        << QByteArray("\xc3\xa9\r\nx\xe2\x82\xacy") << 8 << 2 << 4;
    QTest::newRow("four-byte sequence") << QByteArray("\xf0\x9f\x98\x80"
                                                      "a")
                                        << 5 << 2 << 5;
    QTest::newRow("a tab is one") << QByteArray("\tcaf\xc3\xa9") << 6 << 5 << 6;
    QTest::newRow("8-bit text: a byte is one") << QByteArray("caf\xe9 au lait") << 5 << 5 << 5;
    QTest::newRow("8-bit bytes that look like UTF-8")
        << QByteArray("\xc3\xa9\xff\r\n\xc3\xa9x") << 8 << 3 << 3;
}

// On the real control: the caret's column in characters, and the walk back
// from a column to the caret's position.
void EditorControlTest::characterColumns() {
    QFETCH(QByteArray, doc);
    QFETCH(int, caret);
    QFETCH(int, column);
    EditorControl editor;
    editor.loadText(bytesOf(doc));
    editor.setSelStart(caret);
    QCOMPARE(editor.selStart(), int64_t(caret));
    QCOMPARE(editor.caretCharacterColumn(), column);
    QTEST(editor.caretColumn(), "bytes");
    const int64_t start = editor.lineStart(editor.caretLine());
    QCOMPARE(editor.characterCount(start, caret), int64_t(column));
    QCOMPARE(editor.positionAfterCharacters(start, column), int64_t(caret));
    QCOMPARE(editor.positionAfterCharacters(caret, -column), start);

    // The same with the component's gap inside the line: an edit at its start.
    editor.selectRange(start, 0);
    editor.replaceSelection("a");
    const int64_t gap = int64_t(editor.textPieces().first.size());
    QVERIFY(gap > start && gap <= caret);
    editor.setSelStart(caret + 1);
    QCOMPARE(editor.caretCharacterColumn(), column + 1);
}

void EditorControlTest::characterWalksStopAtTheEnds() {
    EditorControl editor;
    editor.loadText("\xc3\xa9\xc3\xa9\r\nab"); // 8 bytes, 6 characters
    QCOMPARE(editor.characterCount(0, 100), int64_t(6));
    QCOMPARE(editor.characterCount(-5, 2), int64_t(1));
    QCOMPARE(editor.positionAfterCharacters(0, 5), int64_t(7));
    QCOMPARE(editor.positionAfterCharacters(0, 6), int64_t(8));
    QCOMPARE(editor.positionAfterCharacters(2, 5), int64_t(8));
    QCOMPARE(editor.positionAfterCharacters(6, -2), int64_t(4)); // CR and LF are two
    QCOMPARE(editor.positionAfterCharacters(6, -3), int64_t(2));
    QCOMPARE(editor.positionAfterCharacters(6, -4), int64_t(0));
    QCOMPARE(editor.positionAfterCharacters(6, -5), int64_t(0));
    QCOMPARE(editor.positionAfterCharacters(3, INT64_MAX), int64_t(8));
    QCOMPARE(editor.positionAfterCharacters(3, INT64_MIN), int64_t(0));
}

void EditorControlTest::positionsBetweenCrAndLf() {
    EditorControl editor;
    editor.loadText("ab\r\ncd");
    editor.setSelStart(3);
    QCOMPARE(editor.selStart(), int64_t(4));
    editor.setSelStart(1);
    editor.setSelLength(2);
    QCOMPARE(editor.selLength(), int64_t(3));
    editor.setSelStart(100);
    QCOMPARE(editor.selStart(), int64_t(6));
}

void EditorControlTest::replaceSelectionConvertsBreaksAndKeepsNul() {
    EditorControl editor;
    editor.loadText("abcdef");
    editor.selectRange(1, 2);
    editor.replaceSelection(std::string("x\ny\0z", 5));
    QCOMPARE(QByteArray::fromStdString(editor.wholeText()), QByteArray("ax\r\ny\0zdef", 10));
    QCOMPARE(editor.selLength(), int64_t(0));
    QCOMPARE(editor.selStart(), int64_t(7));
}

void EditorControlTest::findFlags_data() {
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<qint64>("expected");
    // Text: "Foobar foo FOO"
    QTest::newRow("plain") << false << false << qint64(0);
    QTest::newRow("case") << true << false << qint64(7);
    QTest::newRow("word") << false << true << qint64(7);
    QTest::newRow("case and word") << true << true << qint64(7);
}

void EditorControlTest::findFlags() {
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(qint64, expected);
    EditorControl editor;
    editor.loadText("Foobar foo FOO");
    QCOMPARE(qint64(editor.findText("foo", 0, editor.textLength(), matchCase, wholeWord)),
             expected);
    QCOMPARE(editor.findText("zzz", 0, editor.textLength(), false, false), int64_t(-1));
    QCOMPARE(editor.findText("", 0, editor.textLength(), false, false), int64_t(-1));
}

void EditorControlTest::undoAfterLoadDoesNothing() {
    EditorControl editor;
    editor.loadText("loaded");
    QVERIFY(!editor.canUndoNow());
    editor.undoLast();
    QCOMPARE(editor.wholeText(), std::string("loaded"));
}

void EditorControlTest::changeEventsAreSynchronous() {
    EditorControl editor;
    QSignalSpy changes(&editor, &EditorControl::changed);
    editor.loadText("abc");
    QCOMPARE(changes.count(), 1);
    editor.setTag(0);
    editor.show();
    editor.setFocus();
    QTest::keyClick(&editor, Qt::Key_X);
    QCOMPARE(changes.count(), 2);
    QVERIFY(editor.canUndoNow());
    QCoreApplication::processEvents();
    QCOMPARE(changes.count(), 2);
}

void EditorControlTest::tabTypesATabOverAMultiLineSelection() {
    EditorControl editor;
    editor.loadText("one\r\ntwo\r\n");
    editor.show();
    editor.selectRange(0, 7);
    QTest::keyClick(&editor, Qt::Key_Tab);
    QCOMPARE(editor.wholeText(), std::string("\to\r\n"));
}

void EditorControlTest::undoStepGroupsEdits() {
    EditorControl editor;
    editor.loadText("abc");
    {
        EditorUndoStep step(editor);
        editor.selectRange(0, 1);
        editor.replaceSelection("X");
        editor.selectRange(2, 1);
        editor.replaceSelection("Y");
    }
    QCOMPARE(editor.wholeText(), std::string("XbY"));
    editor.undoLast();
    QCOMPARE(editor.wholeText(), std::string("abc"));
}

void EditorControlTest::fontKeepsChosenValues() {
    EditorControl editor;
    EditorFont font;
    font.name = "No Such Face";
    font.size = 5000;
    font.color = 255;
    editor.setEditorFont(font);
    QCOMPARE(editor.editorFont().name, std::string("No Such Face"));
    QCOMPARE(editor.editorFont().size, 5000);
    editor.setBackgroundColour(65280);
    QCOMPARE(editor.backgroundColour(), 65280);
    // Disabling and enabling the control (a scan does) keeps the colours.
    editor.setEnabled(false);
    editor.setEnabled(true);
    QCOMPARE(int(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, 0ul)), 65280);
    QCOMPARE(int(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, 0ul)), 255);
}

void EditorControlTest::numberMarginWidens() {
    EditorControl editor;
    editor.setLineNumbers(true);
    auto digitsFor = [&](int lines) {
        std::string text;
        for (int i = 1; i < lines; ++i)
            text += "\r\n";
        editor.loadText(text);
        return editor.lineNumberDigits();
    };
    QCOMPARE(digitsFor(9), 3);
    QCOMPARE(digitsFor(99999), 5);
    QCOMPARE(digitsFor(100000), 6);
    const int wide = int(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0ul));
    digitsFor(9);
    QVERIFY(int(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0ul)) < wide);
    editor.setLineNumbers(false);
    QCOMPARE(int(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0ul)), 0);
}

QTEST_MAIN(EditorControlTest)
#include "tst_editorcontrol.moc"
