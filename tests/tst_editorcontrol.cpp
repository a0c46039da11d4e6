/*
 * Drives the EditorControl widget and the Scintilla component inside it through real loads, edits,
 * key events and paints, and compares the results with values worked out by hand or by a simple
 * reference method. Rows from a slot ending in _data feed the test of the same name through
 * QFETCH, and a test that needs an editor makes a new one, so no document or setting passes from
 * one row to the next. Positions are byte offsets into the text as the editor holds it, where a
 * line break takes the two bytes CR LF, and the expected numbers count on that. The helpers at the
 * top read colours back from the styles or from drawn pixels, wire a lexer to an editor, and clear
 * cached line layouts. Tests that look at pixels or layouts first show the editor and wait until
 * its window is exposed.
 */
#include "features/edit/verdiganlexer.h"
#include "platform/editorcontrol.h"
#include "support/testsupport.h"

#include <Qsci/qsciscintillabase.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::string_literals;

namespace {
// The size is passed along because several rows hold NUL bytes: built from constData() alone, the
// string would end at the first of them.
std::string bytesOf(const QByteArray& a) {
    return std::string(a.constData(), size_t(a.size()));
}

// This is the colour the style is set to, not what is on the screen; drawnBackground gives the
// latter, and bracesAreDrawn compares the two.
QColor styleBack(const EditorControl& e, int style) {
    return colourFromValue(e.styleLook(style).background);
}

// How far apart two colours are, channel by channel.
int distance(const QColor& a, const QColor& b) {
    // The sum runs from 0 to 765. White against the sky blue of the value 0xFF9600, which is red
    // 0, green 150, blue 255, gives 255 + 105 + 0 = 360.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

// The colour that fills most of the character cell at a position, as drawn.
QColor drawnBackground(EditorControl& e, int64_t position) {
    // Grabbing renders the viewport on the spot, so a call also makes the component paint.
    // bracesAreDrawn relies on that to get the braces looked for.
    const QImage shot = e.viewport()->grab().toImage();
    const QRect cell = e.characterCell(position);
    QHash<QRgb, int> counts;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            ++counts[shot.pixel(x, y)];
    // The start value needs no special case: value() gives 0 for a colour that was not counted and
    // does not insert it, so the first colour in the hash wins over it. A colour must then have
    // strictly more pixels to take over. The glyph covers less of the cell than its background,
    // which is why the commonest colour is taken as the background.
    QRgb most = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(most))
            most = it.key();
    // Building a QColor from a QRgb ignores the alpha bits, so the result is opaque and compares
    // equal to a style's colour.
    return QColor(most);
}
// An editor whose lexer follows its look, as the main window wires it.
struct LexedEditor {
    // The order of these two members matters. The lexer's callback reads the editor, so the editor
    // has to be built first, and with members destroyed in reverse the lexer goes while the editor
    // still exists.
    EditorControl editor;
    VerdiganLexer lexer{[this] { return lexerBaseOf(editor); }};
    LexedEditor() {
        // The lexer is the context object of the connection, so the connection ends when the lexer
        // is destroyed, ahead of the editor that sends the signal.
        QObject::connect(&editor, &EditorControl::lookChanged, &lexer, [this] {
            if (editor.lexer())
                lexer.refreshStyles();
        });
    }
    // Highlighted and shown, ready to be laid out and drawn.
    bool show() {
        // The lexer is set before the caller loads a text. The result is false when the window was
        // not exposed in time, so callers wrap the call in QVERIFY.
        editor.setLexer(&lexer);
        editor.resize(600, 300);
        editor.show();
        return QTest::qWaitForWindowExposed(&editor);
    }
};

// Drops the component's line layouts: the next question lays them out anew.
void dropLayouts(QsciScintillaBase* component) {
    // The mode in use is read first and put back last, so the test goes on under the same caching
    // as before; only the layouts made so far are gone.
    const unsigned long cache =
        static_cast<unsigned long>(component->SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE));
    component->SendScintilla(QsciScintillaBase::SCI_SETLAYOUTCACHE,
                             static_cast<unsigned long>(QsciScintillaBase::SC_CACHE_NONE));
    component->SendScintilla(QsciScintillaBase::SCI_SETLAYOUTCACHE, cache);
}
} // namespace

// Qt Test runs the private slots in the order they are declared and does not count a slot ending
// in _data as a test. The names must match exactly up to that ending, or the QFETCH calls of the
// test find no columns. There is no init or cleanup slot: what a test needs, it sets up itself.
class EditorControlTest : public QObject {
    Q_OBJECT
private slots:
    void loadKeepsBytes_data();
    void loadKeepsBytes();
    void fileIsShownAsUtf8OnlyWhenItAllIs_data();
    void fileIsShownAsUtf8OnlyWhenItAllIs();
    void largeFileKeepsEveryLine_data();
    void largeFileKeepsEveryLine();
    void largeTextsGiveWayToOneAnother();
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
    void caseBlindFindFolds_data();
    void caseBlindFindFolds();
    void findAllWhereverTheGapIs_data();
    void findAllWhereverTheGapIs();
    void braceStylesStandOut_data();
    void braceStylesStandOut();
    void bracesAreDrawn_data();
    void bracesAreDrawn();
    void undoAfterLoadDoesNothing();
    void changeEventsAreSynchronous();
    void tabTypesATabOverAMultiLineSelection();
    void keysReachTheComponentOnce_data();
    void keysReachTheComponentOnce();
    void undoStepGroupsEdits();
    void fontKeepsChosenValues();
    void colourValues_data();
    void colourValues();
    void drawnFontClampsTheSize_data();
    void drawnFontClampsTheSize();
    void numberMarginWidens();
    void programMoveSetsUpDownColumn_data();
    void programMoveSetsUpDownColumn();
    void columnSelectionPieces_data();
    void columnSelectionPieces();
    void caretStaysLitOnLongLines();
    void longLineLayoutFollowsEdits_data();
    void longLineLayoutFollowsEdits();
    void longLineLayoutIsTheSameOnEveryPath_data();
    void longLineLayoutIsTheSameOnEveryPath();
    void textIsDrawnOnlyOnceLoaded_data();
    void textIsDrawnOnlyOnceLoaded();
};

// Three things are told apart: the bytes given, the bytes held, where each break has become CR LF,
// and the break style remembered beside the text. For "a\nb\n" the editor holds six bytes with CR
// LF breaks and still reports LF.
void EditorControlTest::loadKeepsBytes_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<QString>("breaks"); // the style a save writes back
    QTest::newRow("crlf unchanged")
        << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n") << "CR LF";
    QTest::newRow("no final break") << QByteArray("a\r\nb") << QByteArray("a\r\nb") << "CR LF";
    // The length of 6 is spelled out because the constructor taking a bare literal stops at the
    // first NUL and would leave only "a".
    QTest::newRow("nul bytes") << QByteArray("a\0b\r\n\0", 6) << QByteArray("a\0b\r\n\0", 6)
                               << "CR LF";
    QTest::newRow("invalid utf8") << QByteArray("\xff\xfe\x80\r\n\xe9t\xe9")
                                  << QByteArray("\xff\xfe\x80\r\n\xe9t\xe9") << "CR LF";
    QTest::newRow("every high byte") <<
        [] {
            // 253 bytes, the values 1 to 255 without CR and LF. Those two would be taken as line
            // breaks and changed, and NUL has a row of its own.
            QByteArray a;
            for (int i = 1; i < 256; ++i)
                if (i != '\r' && i != '\n')
                    a.append(char(i));
            return a;
        }() <<
        [] {
            QByteArray a;
            for (int i = 1; i < 256; ++i)
                if (i != '\r' && i != '\n')
                    a.append(char(i));
            return a;
        }() << "CR LF";
    QTest::newRow("lf to crlf") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n") << "LF";
    QTest::newRow("cr to crlf") << QByteArray("a\rb") << QByteArray("a\r\nb") << "CR";
    // The last CR has no LF after it, so it grows into CR LF: five bytes become six. The style
    // stays that of the first break.
    QTest::newRow("crlf, then a lone cr at the end")
        << QByteArray("a\r\nb\r") << QByteArray("a\r\nb\r\n") << "CR LF";
    // Two CRs are two breaks, so two bytes become four. Taking them as one break would lose an
    // empty line.
    QTest::newRow("cr cr") << QByteArray("\r\r") << QByteArray("\r\n\r\n") << "CR";
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QByteArray("a\r\nb\r\nc\r\nd")
                           << "CR LF";
}

void EditorControlTest::loadKeepsBytes() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, held);
    QFETCH(QString, breaks);
    EditorControl editor;
    // First the whole text in one call; the editor below gets the same bytes through beginLoad,
    // appendLoad and endLoad, and both must agree on bytes, style and line count.
    editor.loadText(bytesOf(input));
    QCOMPARE(QByteArray::fromStdString(editor.wholeText()), held);
    QCOMPARE(QString::fromLatin1(lineBreakName(editor.lineBreakStyle())), breaks);

    // Loading in pieces gives the same, also when a CR LF is cut between two pieces.
    EditorControl pieces;
    pieces.beginLoad(size_t(input.size()), false);
    // Pieces of one byte put the cut inside each CR LF of the input. When the CR arrives it is not
    // yet known whether an LF follows, so the loader has to carry that over from one call to the
    // next, and for a CR that comes last, until endLoad.
    for (int i = 0; i < input.size(); ++i)
        pieces.appendLoad(std::string_view(input.constData() + i, 1));
    pieces.endLoad();
    QCOMPARE(QByteArray::fromStdString(pieces.wholeText()), held);
    QCOMPARE(QString::fromLatin1(lineBreakName(pieces.lineBreakStyle())), breaks);
    QCOMPARE(pieces.lineCount(), editor.lineCount());
}

void EditorControlTest::largeFileKeepsEveryLine_data() {
    // Room for the lines of a large file is made from its first piece (a
    // quarter megabyte): these have a first piece like the rest, one of far
    // longer lines, and one of far shorter lines than the rest.
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<int>("line");
    QTest::newRow("lines alike") << 20 << 20;
    // With lines of about 5000 bytes the first quarter megabyte holds some fifty of them, while
    // the same space further on holds more than nine thousand. Room reckoned from the first piece
    // alone is far too small here, and the line starts must survive the growth.
    QTest::newRow("long lines first") << 5000 << 20;
    QTest::newRow("short lines first") << 1 << 60;
}

void EditorControlTest::largeFileKeepsEveryLine() {
    QFETCH(int, firstLine);
    QFETCH(int, line);
    // 262144 bytes, the size of the first piece that the rows are about.
    const size_t cut = size_t(256) << 10;
    std::string text;
    std::vector<int64_t> starts;
    while (text.size() < (size_t(17) << 20)) {
        starts.push_back(int64_t(text.size()));
        // The width depends on where a line begins, so the last line of the first kind may run
        // across the cut. The running number makes each line different from its neighbours, so a
        // line lost or doubled shows in the comparison of the texts.
        const int width = text.size() < cut ? firstLine : line;
        text += std::to_string(starts.size()) + std::string(size_t(width), 'x') + "\r\n";
    }
    QTemporaryDir dir;
    EditorControl editor;
    QVERIFY(editor.loadFile(testsupport::writeFile(dir, "large.vgs", text)));
    QVERIFY(editor.textView() == text);
    // The text ends with a break, and the empty line after it is not counted, so the count equals
    // the number of starts noted above.
    QCOMPARE(editor.lineCount(), int(starts.size()));
    // A sample of the starts is enough to show a table that has slipped, as a slip carries on to
    // the later lines. The step can pass over the last line, which is therefore asked for
    // separately.
    for (size_t i = 0; i < starts.size(); i += 997)
        QCOMPARE(editor.lineStart(int(i)), starts[i]);
    QCOMPARE(editor.lineStart(int(starts.size()) - 1), starts.back());
}

// A large text is freed on a thread of its own when the next one has taken
// its place: the next ones are whole, and the editor goes on working.
void EditorControlTest::largeTextsGiveWayToOneAnother() {
    EditorControl editor;
    for (const char fill : {'a', 'b', 'c'}) {
        // A different letter each time, so that bytes left over from the text before would show.
        // The short second line lies behind 65 megabytes and checks that the line table belongs to
        // the new text too.
        const std::string text = std::string(size_t(65) << 20, fill) + "\r\nend\r\n";
        editor.loadText(text);
        QVERIFY(editor.textView() == text);
        QCOMPARE(editor.lineText(1), std::string("end"));
    }
    editor.loadText("short\r\n");
    // An empty selection at the start, so the "x" is put in rather than written over something.
    editor.selectRange(0, 0);
    editor.replaceSelection("x");
    QCOMPARE(editor.lineText(0), std::string("xshort"));
}

void EditorControlTest::fileIsShownAsUtf8OnlyWhenItAllIs_data() {
    // A file is read in pieces of a quarter megabyte; these place the deciding
    // bytes at the start, across the cut between two pieces, and far after it.
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<bool>("utf8");
    const std::string big(size_t(9) << 20, 'a');
    const size_t cut = size_t(256) << 10;
    QTest::newRow("ASCII") << "a\r\nb"s << true;
    QTest::newRow("empty") << ""s << true;
    QTest::newRow("UTF-8") << "caf\xc3\xa9\r\n"s << true;
    QTest::newRow("8-bit at the start") << "caf\xe9\r\n"s << false;
    // One byte short of the cut, so 0xC3 is the last byte of the first piece and 0xA9 the first of
    // the second. A check that judged each piece by itself would reject both halves of a valid
    // character.
    QTest::newRow("a character cut between two pieces")
        << big.substr(0, cut - 1) + "\xc3\xa9" + big << true;
    // The lead byte again ends the first piece, but the next piece begins with an "a", which
    // cannot continue it.
    QTest::newRow("a character cut short between two pieces")
        << big.substr(0, cut - 1) + "\xc3" + big << false;
    QTest::newRow("8-bit only near the end") << big + "\xe9" + "\r\nend"s << false;
    // Nothing follows the lead byte at all, so the verdict can only be reached at the end of the
    // file.
    QTest::newRow("a character cut short at the end") << big + "\xc3"s << false;
}

void EditorControlTest::fileIsShownAsUtf8OnlyWhenItAllIs() {
    QFETCH(std::string, bytes);
    QFETCH(bool, utf8);
    QTemporaryDir dir;
    EditorControl editor;
    // The previous text was of the other kind, so that a setting left over shows.
    editor.loadText(utf8 ? "caf\xe9" : "caf\xc3\xa9");
    QVERIFY(editor.loadFile(testsupport::writeFile(dir, "doc.vgs", bytes)));
    QCOMPARE(editor.isUtf8(), utf8);
    // The rows have CR LF breaks or none, so the text held must equal the file byte for byte.
    QVERIFY(editor.textView() == bytes);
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
    // The two views are the text before and after the gap. They are checked before textView, since
    // one view over the whole text is possible only with the gap out of its middle.
    const auto [before, after] = editor.textPieces();
    // The gap stays where the edit was.
    QCOMPARE(before.size(), size_t(at) + 8);
    QCOMPARE(std::string(before) + std::string(after), text);
    // The range reaches two bytes beyond the inserted word on both sides and so straddles the gap.
    // It also leaves the text: for 0 it begins at -2 and must be cut to 0, and for 100000 it ends
    // at 100010 where the text has 100008 bytes, leaving ten bytes from 99998 on.
    QCOMPARE(editor.rangeView(at - 2, at + 10),
             std::string_view(text).substr(size_t(std::max(at - 2, 0)),
                                           size_t(at + 10 - std::max(at - 2, 0))));
    QCOMPARE(std::string(editor.textView()), text);
}

void EditorControlTest::linesAndCaret() {
    EditorControl editor;
    // Before a load there are no lines, and below, a final break adds none: "first\r\nsecond
    // line\r\n" counts two, the same as the text without the last break.
    QCOMPARE(editor.lineCount(), 0);
    editor.loadText("first\r\nsecond line\r\n");
    QCOMPARE(editor.lineCount(), 2);
    QCOMPARE(editor.lineText(1), std::string("second line"));
    // Line numbers outside the text give an empty string instead of failing, on both sides.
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
    // So narrow that the 5000 characters wrap over many rows of the display; a count of displayed
    // rows would be far above 2.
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
    // The literal is split because a hex escape takes in each hex digit that follows: written
    // together, the "a" would become part of \x80.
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
    // Counting and walking must undo each other: start to caret gives the column, the column from
    // start gives the caret, and the same number backwards returns to the start.
    QCOMPARE(editor.characterCount(start, caret), int64_t(column));
    QCOMPARE(editor.positionAfterCharacters(start, column), int64_t(caret));
    QCOMPARE(editor.positionAfterCharacters(caret, -column), start);

    // The same with the component's gap inside the line: an edit at its start.
    editor.selectRange(start, 0);
    editor.replaceSelection("a");
    // The check guards the set-up: unless the gap really lies between the line's start and the
    // caret, the last comparison would repeat the case above. The inserted letter moves both the
    // caret and the column on by one.
    const int64_t gap = int64_t(editor.textPieces().first.size());
    QVERIFY(gap > start && gap <= caret);
    editor.setSelStart(caret + 1);
    QCOMPARE(editor.caretCharacterColumn(), column + 1);
}

void EditorControlTest::characterWalksStopAtTheEnds() {
    EditorControl editor;
    // The two accented letters take bytes 0 to 3, CR is at 4, LF at 5, and "ab" at 6 and 7.
    editor.loadText("\xc3\xa9\xc3\xa9\r\nab"); // 8 bytes, 6 characters
    // Ends outside the text are drawn in to 0 and 8. From -5 to 2 only the first letter is
    // counted.
    QCOMPARE(editor.characterCount(0, 100), int64_t(6));
    QCOMPARE(editor.characterCount(-5, 2), int64_t(1));
    QCOMPARE(editor.positionAfterCharacters(0, 5), int64_t(7));
    QCOMPARE(editor.positionAfterCharacters(0, 6), int64_t(8));
    QCOMPARE(editor.positionAfterCharacters(2, 5), int64_t(8));
    QCOMPARE(editor.positionAfterCharacters(6, -2), int64_t(4)); // CR and LF are two
    QCOMPARE(editor.positionAfterCharacters(6, -3), int64_t(2));
    QCOMPARE(editor.positionAfterCharacters(6, -4), int64_t(0));
    QCOMPARE(editor.positionAfterCharacters(6, -5), int64_t(0));
    // Position 3 is inside the second accented letter, and the counts are the extremes of the
    // type. INT64_MIN has no positive counterpart, and adding such counts to a position could
    // overflow, so the walk has to stop by the text and not by arithmetic on the count.
    QCOMPARE(editor.positionAfterCharacters(3, INT64_MAX), int64_t(8));
    QCOMPARE(editor.positionAfterCharacters(3, INT64_MIN), int64_t(0));
}

void EditorControlTest::positionsBetweenCrAndLf() {
    EditorControl editor;
    editor.loadText("ab\r\ncd");
    // CR is byte 2 and LF byte 3, so position 3 lies between them; the caret goes on to 4, behind
    // the pair.
    editor.setSelStart(3);
    QCOMPARE(editor.selStart(), int64_t(4));
    // The end would be 1 + 2 = 3, again between CR and LF. It moves to 4, so the length read back
    // is 3 and not the 2 that was set.
    editor.setSelStart(1);
    editor.setSelLength(2);
    QCOMPARE(editor.selLength(), int64_t(3));
    // Past the end the caret stops at the text's length, 6.
    editor.setSelStart(100);
    QCOMPARE(editor.selStart(), int64_t(6));
}

void EditorControlTest::replaceSelectionConvertsBreaksAndKeepsNul() {
    EditorControl editor;
    editor.loadText("abcdef");
    editor.selectRange(1, 2);
    // Five bytes with a NUL inside, put in place of "bc". The LF becomes CR LF, so six bytes go in
    // and the caret ends at 1 + 6 = 7 with nothing selected.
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
    // The capital F rules out position 0, and the first exact "foo" is at 7. With whole words the
    // same place is found for another reason: "Foobar" goes on after the three letters.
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
    // An empty search text could be said to match anywhere; here it counts as not found, the same
    // as a text that does not occur.
    QCOMPARE(editor.findText("", 0, editor.textLength(), false, false), int64_t(-1));
}

void EditorControlTest::caseBlindFindFolds_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    // Texts that are not UTF-8 are shown as 8-bit (Latin-1).
    QTest::newRow("UTF-8 e acute") << QByteArray("x \xc3\x89") << QByteArray("\xc3\xa9") << false
                                   << false << qint64(2) << qint64(4);
    QTest::newRow("UTF-8 match case") << QByteArray("\xc3\x89 \xc3\xa9") << QByteArray("\xc3\xa9")
                                      << true << false << qint64(3) << qint64(5);
    QTest::newRow("UTF-8 final sigma") << QByteArray("x \xce\xa3") << QByteArray("\xcf\x82")
                                       << false << false << qint64(2) << qint64(4);
    // The match is longer than what was searched for: one byte finds three, so the end is 5. It
    // must be taken from the text and not from the length of the search text; the next row has it
    // the other way round, three bytes finding one.
    QTest::newRow("UTF-8 k finds the Kelvin sign")
        << QByteArray("x \xe2\x84\xaa") << QByteArray("k") << false << false << qint64(2)
        << qint64(5);
    QTest::newRow("UTF-8 the Kelvin sign finds K")
        << QByteArray("x K") << QByteArray("\xe2\x84\xaa") << false << false << qint64(2)
        << qint64(3);
    // Folding goes character by character. Full case folding would turn the sharp s into two
    // letters and find the text.
    QTest::newRow("UTF-8 sharp s is not ss")
        << QByteArray("SS") << QByteArray("\xc3\x9f") << false << false << qint64(-1) << qint64(-1);
    // The first word has an "s" after the three letters, and its accented letters take two bytes
    // each, so the second word runs from 7 to 12.
    QTest::newRow("UTF-8 whole word")
        << QByteArray("\xc3\xa9t\xc3\xa9s \xc3\xa9t\xc3\xa9") << QByteArray("\xc3\x89T\xc3\x89")
        << false << true << qint64(7) << qint64(12);
    QTest::newRow("UTF-8 whole word with an s")
        << QByteArray("sets set") << QByteArray("SET") << false << true << qint64(5) << qint64(8);
    QTest::newRow("UTF-8 not inside a word")
        << QByteArray("\xc3\xa9t\xc3\xa9s") << QByteArray("T\xc3\x89") << false << true
        << qint64(-1) << qint64(-1);
    QTest::newRow("UTF-8 k in plain ASCII")
        << QByteArray("xK") << QByteArray("k") << false << false << qint64(1) << qint64(2);
    // The search text has a match of another length further on, but the plain K at 0 comes first
    // and must win with its own end, 1.
    QTest::newRow("UTF-8 k, the Kelvin sign after the range's first match")
        << QByteArray("K \xe2\x84\xaa") << QByteArray("k") << false << false << qint64(0)
        << qint64(1);
    QTest::newRow("8-bit e acute")
        << QByteArray("x \xc9") << QByteArray("\xe9") << false << false << qint64(2) << qint64(3);
    QTest::newRow("8-bit thorn") << QByteArray("x \xfe") << QByteArray("\xde") << false << false
                                 << qint64(2) << qint64(3);
    // The two signs are 0x20 apart, just as upper and lower case letters are in Latin-1, thorn in
    // the row above among them. They are not a pair of cases, so folding by that distance alone
    // would find a false match.
    QTest::newRow("8-bit times is not divide")
        << QByteArray("x \xf7") << QByteArray("\xd7") << false << false << qint64(-1) << qint64(-1);
    QTest::newRow("8-bit match case")
        << QByteArray("\xc9 \xe9") << QByteArray("\xe9") << true << false << qint64(2) << qint64(3);
    // Bytes from 0x80 up can be letters here: the first word goes on with an "s", and the match is
    // the second one, 5 to 8.
    QTest::newRow("8-bit whole word")
        << QByteArray("\xc9t\xc9s \xe9t\xe9") << QByteArray("\xe9t\xe9") << false << true
        << qint64(5) << qint64(8);
}

void EditorControlTest::caseBlindFindFolds() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, find);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    EditorControl editor;
    editor.loadText(bytesOf(text));
    int64_t matchEnd = -1;
    QCOMPARE(qint64(editor.findText(bytesOf(find), 0, editor.textLength(), matchCase, wholeWord,
                                    &matchEnd)),
             start);
    // The end is compared only after a match; for a miss the test asks no more than the result -1.
    if (start >= 0)
        QCOMPARE(qint64(matchEnd), end);
}

void EditorControlTest::findAllWhereverTheGapIs_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    // At 0 the candidate fails on its third byte, yet the match begins at 1, inside the bytes just
    // looked at. The matches are 1 to 4, 5 to 8 and 9 to 12; skipping a whole search length after
    // a failure would lose the first.
    QTest::newRow("overlapping candidates")
        << QByteArray("aaabaaab aab") << QByteArray("aab") << true << false;
    QTest::newRow("case-blind ASCII")
        << QByteArray("Tally tALLy tally\r\nTALLY") << QByteArray("tally") << false << false;
    // Only the words at 0, 14 and 19 count: "sets" goes on with a letter and "set_" with an
    // underscore, which is part of a word, while CR and LF are not.
    QTest::newRow("whole words") << QByteArray("set sets set_ set\r\nset") << QByteArray("set")
                                 << true << true;
    QTest::newRow("case-blind whole words")
        << QByteArray("Set sets SET_ sET") << QByteArray("set") << false << true;
    QTest::newRow("8-bit bytes kept")
        << QByteArray("\xe9t\xc9 \xe9t\xe9") << QByteArray("\xe9t") << true << false;
}

// An edit leaves the component's gap where it was made; the matches are
// those of a plain loop over the bytes wherever that is.
void EditorControlTest::findAllWhereverTheGapIs() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, find);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    // Folding A to Z is enough for this reference search, because the rows that ignore case hold
    // nothing but ASCII.
    const auto fold = [&](char c) {
        return (!matchCase && c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    };
    // Places outside the text count as no word byte, so a match may touch either end. The cast to
    // unsigned char is needed: std::isalnum is not defined for the negative values a high byte can
    // have as a char.
    const auto isWordByte = [&](qsizetype at) {
        if (at < 0 || at >= text.size())
            return false;
        const auto c = static_cast<unsigned char>(text[at]);
        return std::isalnum(c) || c == '_' || c >= 0x80;
    };
    std::vector<std::pair<int64_t, int64_t>> want;
    for (qsizetype at = 0; at + find.size() <= text.size();) {
        bool same = true;
        for (qsizetype i = 0; same && i < find.size(); ++i)
            same = fold(text[at + i]) == fold(find[i]);
        const qsizetype end = at + find.size();
        if (same && (!wholeWord || (!isWordByte(at - 1) && !isWordByte(end)))) {
            want.emplace_back(at, end);
            // The search goes on behind a match, so the wanted matches do not overlap, but moves
            // by one byte after a failure.
            at = end;
        } else {
            ++at;
        }
    }
    // A row without matches would let an editor that finds nothing pass.
    QVERIFY(!want.empty());
    EditorControl editor;
    for (int64_t gap = 0; gap <= text.size(); ++gap) {
        editor.loadText(bytesOf(text));
        editor.selectRange(gap, 0);
        // One byte is put in and taken out again, which moves the gap and gives back the loaded
        // bytes, so the matches worked out once before the loop hold for each gap.
        editor.replaceSelection("#");
        editor.selectRange(gap, 1);
        editor.replaceSelection("");
        std::vector<std::pair<int64_t, int64_t>> found;
        editor.findAll(bytesOf(find), 0, editor.textLength(), matchCase, wholeWord,
                       [&](int64_t start, int64_t end) {
                           // Returning true lets the search go on to the next match.
                           found.emplace_back(start, end);
                           return true;
                       });
        QVERIFY2(found == want, qPrintable(QString("gap at %1").arg(gap)));
        int64_t end = -1;
        // Starting at 1 passes over a match at 0, so the answer is then the second one. In the
        // whole-word row "set sets set_ set" that is 14, and in the row of overlapping candidates
        // the first match, at 1, still counts.
        QCOMPARE(editor.findText(bytesOf(find), 1, editor.textLength(), matchCase, wholeWord, &end),
                 want.front().first >= 1 ? want.front().first
                 : want.size() > 1       ? want[1].first
                                         : -1);
    }
}

void EditorControlTest::braceStylesStandOut_data() {
    QTest::addColumn<int>("background");
    QTest::addColumn<bool>("highlighting");
    // The values hold red in the low byte and blue in the high one, so 0x400000 is a dark blue and
    // 0x0000FF a pure red.
    QTest::newRow("white") << 0xFFFFFF << false;
    QTest::newRow("white, highlighted") << 0xFFFFFF << true;
    QTest::newRow("black") << 0x000000 << false;
    QTest::newRow("dark blue, highlighted") << 0x400000 << true;
    // Papers of the colours the highlights lean towards.
    QTest::newRow("sky blue") << 0xFF9600 << false;
    QTest::newRow("red") << 0x0000FF << true;
}

void EditorControlTest::braceStylesStandOut() {
    QFETCH(int, background);
    QFETCH(bool, highlighting);
    LexedEditor fixture;
    EditorControl& editor = fixture.editor;
    VerdiganLexer& lexer = fixture.lexer;
    // Both brace backgrounds stand out from the paper and from each other.
    const auto standOut = [&] {
        const QColor paper = styleBack(editor, EditorControl::kBaseStyle);
        const QColor matched = styleBack(editor, EditorControl::kMatchedBraceStyle);
        const QColor unmatched = styleBack(editor, EditorControl::kUnmatchedBraceStyle);
        return distance(matched, paper) >= 96 && distance(unmatched, paper) >= 96 &&
               distance(matched, unmatched) >= 48;
    };
    // Each change below can set the component's styles anew and wipe out the brace colours, so the
    // check is repeated after the background, the lexer, the font and the removal of the lexer.
    editor.setBackgroundColour(background);
    QVERIFY2(standOut(), "background");
    if (highlighting) {
        editor.setLexer(&lexer);
        QVERIFY2(standOut(), "lexer set");
    }
    EditorFont font = editor.editorFont();
    font.size = 14;
    font.color = 0x808080;
    editor.setEditorFont(font);
    QVERIFY2(standOut(), "font");
    // The rows without highlighting come here with no lexer set; setting none again must leave the
    // colours standing as well.
    editor.setLexer(nullptr);
    QVERIFY2(standOut(), "lexer removed");
}

void EditorControlTest::bracesAreDrawn_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("background");
    QTest::addColumn<bool>("highlighting");
    QTest::addColumn<bool>("braceMatch");
    QTest::addColumn<QList<int>>("braces");
    QTest::addColumn<int>("style");
    // The base style doubles as the mark for "no highlight": the test takes another way of waiting
    // for it, and the braces are then expected on plain paper.
    const int none = EditorControl::kBaseStyle;
    // The brace stands at 1, right behind the caret, and its partner at 4.
    QTest::newRow("matched, after the caret")
        << QByteArray("x(ab)") << 1 << 0xFFFFFF << false << true << QList<int>{1, 4}
        << EditorControl::kMatchedBraceStyle;
    // The caret is at the end, so the brace is the one before it, at 4. The square bracket on the
    // way is of another kind and must not end the search for the partner at 0.
    QTest::newRow("matched, before the caret, highlighted, dark")
        << QByteArray("(a]b)") << 5 << 0x202020 << true << true << QList<int>{0, 4}
        << EditorControl::kMatchedBraceStyle;
    QTest::newRow("unmatched") << QByteArray("(ab") << 1 << 0xFFFFFF << true << true
                               << QList<int>{0} << EditorControl::kUnmatchedBraceStyle;
    // The caret stands between "a" and "b", so neither neighbour is a brace although the line has
    // a pair.
    QTest::newRow("no brace at the caret")
        << QByteArray("(ab)") << 2 << 0xFFFFFF << false << true << QList<int>{0, 3} << none;
    QTest::newRow("matching off") << QByteArray("(ab)") << 1 << 0x202020 << true << false
                                  << QList<int>{0, 3} << none;
}

void EditorControlTest::bracesAreDrawn() {
    QFETCH(QByteArray, text);
    QFETCH(int, caret);
    QFETCH(int, background);
    QFETCH(bool, highlighting);
    QFETCH(bool, braceMatch);
    QFETCH(QList<int>, braces);
    QFETCH(int, style);
    LexedEditor fixture;
    EditorControl& editor = fixture.editor;
    VerdiganLexer& lexer = fixture.lexer;
    editor.resize(400, 200);
    editor.setBackgroundColour(background);
    if (highlighting)
        editor.setLexer(&lexer);
    editor.setBraceMatch(braceMatch);
    editor.loadText(bytesOf(text));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setSelStart(caret);
    // The component looks for braces while it paints, then paints them.
    const QColor paper = styleBack(editor, EditorControl::kBaseStyle);
    if (style == EditorControl::kBaseStyle) {
        // Nothing to wait for can be seen when no highlight is expected. One paint and one round
        // of events give a wrong highlight the chance to appear before the colours are compared.
        drawnBackground(editor, braces.front());
        QCoreApplication::processEvents();
    } else {
        // The condition is evaluated again until it holds or the time is up, and each evaluation
        // paints anew, so it works whether the highlight comes with the first paint or a later
        // one.
        QTRY_VERIFY(drawnBackground(editor, braces.front()) != paper);
    }
    for (const int at : braces)
        QCOMPARE(drawnBackground(editor, at), styleBack(editor, style));
    // The character between the braces keeps the paper.
    QCOMPARE(drawnBackground(editor, braces.front() + (caret == braces.front() + 1 ? 2 : 1)),
             paper);
}

void EditorControlTest::undoAfterLoadDoesNothing() {
    EditorControl editor;
    editor.loadText("loaded");
    QVERIFY(!editor.canUndoNow());
    // If the load were an undo step, this would empty the editor.
    editor.undoLast();
    QCOMPARE(editor.wholeText(), std::string("loaded"));
}

void EditorControlTest::changeEventsAreSynchronous() {
    EditorControl editor;
    QSignalSpy changes(&editor, &EditorControl::changed);
    editor.loadText("abc");
    // A load reports one change, however it fills the text. The key's change must be counted as
    // soon as keyClick returns, and the events run afterwards may not bring a second report of the
    // same edit.
    QCOMPARE(changes.count(), 1);
    editor.show();
    editor.setFocus();
    QTest::keyClick(&editor, Qt::Key_X);
    QCOMPARE(changes.count(), 2);
    QVERIFY(editor.canUndoNow());
    QCoreApplication::processEvents();
    QCOMPARE(changes.count(), 2);
}

void EditorControlTest::keysReachTheComponentOnce_data() {
    QTest::addColumn<bool>("toFocus");
    QTest::newRow("sent to the control") << false;
    QTest::newRow("sent to the widget with the focus") << true;
}

void EditorControlTest::keysReachTheComponentOnce() {
    QFETCH(bool, toFocus);
    // A window that counts the keys its children leave to it, and leaves them too.
    struct Window : QWidget {
        int left = 0;
        void keyPressEvent(QKeyEvent* event) override {
            ++left;
            event->ignore();
        }
    } window;
    // The window lies on the stack and deletes its children, so the editor is made with new and
    // not deleted here.
    auto* editor = new EditorControl(&window);
    window.show();
    editor->setFocus();
    // The widget with the focus can be one inside the control. Both ways in must give the same
    // text: a key handled by the component and again by the control would show as a doubled
    // letter.
    QWidget* target = toFocus ? window.focusWidget() : editor;
    QVERIFY(target);
    QTest::keyClicks(target, "ab");
    QTest::keyClick(target, Qt::Key_Tab);
    QCOMPARE(editor->wholeText(), std::string("ab\t"));
    QCOMPARE(window.left, 0);
    // A key the component has no use for goes on to the window, once.
    QTest::keyClick(target, Qt::Key_F5);
    QCOMPARE(window.left, 1);
    QCOMPARE(editor->wholeText(), std::string("ab\t"));
}

void EditorControlTest::tabTypesATabOverAMultiLineSelection() {
    EditorControl editor;
    editor.loadText("one\r\ntwo\r\n");
    editor.show();
    // The seven bytes are "one", CR LF and "tw", so the selection spans two lines. Scintilla's own
    // tab command indents the selected lines in that case; here the tab replaces them and leaves
    // "\to\r\n".
    editor.selectRange(0, 7);
    QTest::keyClick(&editor, Qt::Key_Tab);
    QCOMPARE(editor.wholeText(), std::string("\to\r\n"));
}

void EditorControlTest::undoStepGroupsEdits() {
    EditorControl editor;
    editor.loadText("abc");
    {
        // The step ends with the scope, so the undo has to come after the closing brace. Both
        // replacements keep the length, which is why the second can still address the "c" at 2.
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
    // Far beyond what is drawn, see drawnFontClampsTheSize, yet the value read back is the one
    // that was set. The limit belongs to the drawing and must not reach the stored choice.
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
    // Style 0 is the one text without a lexer is shown in, so the colours have to have arrived
    // there and not just in the control's own fields.
    QCOMPARE(editor.styleLook(0).background, 65280);
    QCOMPARE(editor.styleLook(0).foreground, 255);
}

void EditorControlTest::colourValues_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("light");
    QTest::newRow("black") << 0 << QColor(0, 0, 0) << false;
    QTest::newRow("red is the low byte") << 0x0000FF << QColor(255, 0, 0) << false;
    // Green counts as light while red and blue at the same strength do not, so lightness is
    // weighted by channel and no plain average. The greys below fix the border between 127 and
    // 128.
    QTest::newRow("green") << 0x00FF00 << QColor(0, 255, 0) << true;
    QTest::newRow("blue is the high byte") << 0xFF0000 << QColor(0, 0, 255) << false;
    // 1 + 512 + 196608 is 0x030201: different values in the three channels show an exchange that a
    // pure colour or a grey could hide.
    QTest::newRow("each channel its own") << 1 + 256 * 2 + 65536 * 3 << QColor(1, 2, 3) << false;
    QTest::newRow("white") << 0xFFFFFF << QColor(255, 255, 255) << true;
    QTest::newRow("mid grey") << 0x808080 << QColor(128, 128, 128) << true;
    QTest::newRow("just below mid grey") << 0x7F7F7F << QColor(127, 127, 127) << false;
}

void EditorControlTest::colourValues() {
    QFETCH(int, value);
    QFETCH(QColor, colour);
    QFETCH(bool, light);
    QCOMPARE(colourFromValue(value), colour);
    // Both directions are checked, so a value must survive the way to a QColor and back.
    QCOMPARE(colourValue(colour), value);
    QCOMPARE(isLightColour(colour), light);
}

void EditorControlTest::drawnFontClampsTheSize_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("drawn");
    QTest::newRow("none") << 0 << 1;
    QTest::newRow("negative") << -3 << 1;
    QTest::newRow("usual") << 9 << 9;
    QTest::newRow("largest") << 400 << 400;
    QTest::newRow("beyond the display") << 5000 << 400;
}

void EditorControlTest::drawnFontClampsTheSize() {
    QFETCH(int, size);
    QFETCH(int, drawn);
    EditorFont font;
    font.name = "No Such Face";
    font.size = size;
    font.bold = true;
    font.underline = true;
    font.strikeout = true;
    const QFont shown = drawnFont(font);
    QCOMPARE(shown.pointSize(), drawn);
    QVERIFY(shown.bold());
    QVERIFY(!shown.italic());
    QVERIFY(shown.underline());
    // Strikeout is drawn over the text, not by the font.
    QVERIFY(!shown.strikeOut());
    // The face does not exist, and still the font must name some family to draw with.
    QVERIFY(!shown.family().isEmpty());
}

void EditorControlTest::numberMarginWidens() {
    EditorControl editor;
    editor.setLineNumbers(true);
    auto digitsFor = [&](int lines) {
        std::string text;
        // One break fewer than the lines asked for, as the margin also numbers the empty line
        // after the last break, which lineCount leaves out. 99999 breaks therefore need the six
        // digits of 100000.
        for (int i = 1; i < lines; ++i)
            text += "\r\n";
        editor.loadText(text);
        return editor.lineNumberDigits();
    };
    // Nine lines would need one digit; three are the least the margin makes room for.
    QCOMPARE(digitsFor(9), 3);
    QCOMPARE(digitsFor(99999), 5);
    QCOMPARE(digitsFor(100000), 6);
    const int wide = editor.lineNumberWidth();
    // Back to a short text: the margin must shrink as well as grow.
    digitsFor(9);
    QVERIFY(editor.lineNumberWidth() < wide);
    editor.setLineNumbers(false);
    QCOMPARE(editor.lineNumberWidth(), 0);
}

void EditorControlTest::programMoveSetsUpDownColumn_data() {
    // Each move is made with the caret at column 6 of line 0, where keys put it.
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    // The lines are eight letters long. A column of 6 still remembered from the keys would put the
    // caret at 6 after Down in each row, where these expect 0, 3, 2 and 0.
    QTest::newRow("caret placed") << "place" << 3 << 0;
    QTest::newRow("range selected") << "select" << 3 << 3;
    QTest::newRow("text replaced") << "replace" << 3 << 2;
    QTest::newRow("text loaded") << "load" << 1 << 0;
}

void EditorControlTest::programMoveSetsUpDownColumn() {
    QFETCH(QString, move);
    const std::string text = "abcdefgh\r\nijklmnop\r\nqrstuvwx\r\nyz012345\r\n";
    EditorControl editor;
    editor.show();
    editor.loadText(text);
    editor.setSelStart(0);
    // The column for Up and Down is remembered from key moves, so it takes real key events to set
    // it to the 6 that must be forgotten later.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&editor, Qt::Key_Right);
    QCOMPARE(editor.caretColumn(), 6);

    const int64_t line2 = editor.lineStart(2);
    if (move == "place")
        editor.setSelStart(line2);
    else if (move == "select")
        editor.selectRange(line2 + 1, 2);
    else if (move == "replace")
        editor.replaceSelection("\n\nZZ"); // the caret ends at column 2 of line 2
    else
        editor.loadText(text);
    QTest::keyClick(&editor, Qt::Key_Down);
    QTEST(editor.caretLine(), "line");
    QTEST(editor.caretColumn(), "column");
}

void EditorControlTest::columnSelectionPieces_data() {
    // A column of two characters over three lines, made with the keys either
    // way round, or the same pieces as three selections.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("mainStart");
    // The lines begin at 0, 5 and 10. The main piece is where the caret ended: from 1, two columns
    // right and two lines down lead to 13, so it is the piece at 11. Made from 13 upwards it is
    // the one at 1.
    QTest::newRow("made down and right") << 1 << 2 << 2 << 11;
    QTest::newRow("made up and left") << 13 << -2 << -2 << 1;
    // A start of -1 means that the keys are not used and the pieces are set directly.
    QTest::newRow("three selections") << -1 << 0 << 0 << 11;
}

void EditorControlTest::columnSelectionPieces() {
    QFETCH(int, start);
    QFETCH(int, columns);
    QFETCH(int, lines);
    QFETCH(int, mainStart);
    using Pieces = std::vector<std::pair<int64_t, int64_t>>;
    EditorControl editor;
    editor.show();
    editor.loadText("one\r\ntwo\r\nsix\r\nend");
    if (start >= 0) {
        testsupport::selectColumn(editor, start, columns, lines);
    } else {
        // The pieces are given out of order and the main one by its index, so 1 means the piece at
        // 11. selectionPieces must still return them in the order of the text.
        editor.selectPieces({{1, 2}, {11, 2}, {6, 2}}, 1);
    }
    QVERIFY(editor.columnSelection());
    const Pieces pieces = {{1, 2}, {6, 2}, {11, 2}};
    QCOMPARE(editor.selectionPieces(), pieces);
    // The single range is the main piece, the one typing replaces, and what
    // replaceSelection replaces is what selectedText read.
    QCOMPARE(editor.selStart(), int64_t(mainStart));
    QCOMPARE(editor.selLength(), int64_t(2));
    QCOMPARE(editor.selectedText(), editor.rangeText(mainStart, mainStart + 2));

    // Texts of the same lengths keep the column.
    editor.replacePieces({"NE", "WO", "IX"});
    QCOMPARE(editor.wholeText(), std::string("oNE\r\ntWO\r\nsIX\r\nend"));
    QCOMPARE(editor.selectionPieces(), pieces);
    QCOMPARE(editor.selStart(), int64_t(mainStart));
    // Other lengths leave the caret after the first piece's new text.
    editor.replacePieces({"", "a\nb", "IX"});
    QCOMPARE(editor.wholeText(), std::string("o\r\nta\r\nb\r\nsIX\r\nend"));
    QVERIFY(!editor.columnSelection());
    QCOMPARE(editor.selStart(), int64_t(1));
    QCOMPARE(editor.selLength(), int64_t(0));
    // Each replacement is one undo step.
    editor.undoLast();
    QCOMPARE(editor.wholeText(), std::string("oNE\r\ntWO\r\nsIX\r\nend"));
    editor.undoLast();
    QCOMPARE(editor.wholeText(), std::string("one\r\ntwo\r\nsix\r\nend"));
}

// With a component that lays the caret's line out again for each blink, the
// caret stops blinking on a long line, wherever it came from, and blinks again
// off it; with one that keeps the layout it blinks on every line.
void EditorControlTest::caretStaysLitOnLongLines() {
    EditorControl editor;
    editor.show();
    const auto* component = editor.findChild<QsciScintillaBase*>();
    const auto period = [&] {
        return component->SendScintilla(QsciScintillaBase::SCI_GETCARETPERIOD);
    };
    const long blink = period();
    // With blinking turned off the period would be 0 throughout, and a steady caret could not be
    // told from a blinking one.
    QVERIFY(blink > 0);
    // The line is 71680 bytes long. A kSteadyCaretLine below that means a period of 0 on it;
    // otherwise the usual period is expected there too.
    const long onLong = kSteadyCaretLine < 70 * 1024 ? 0 : blink;
    editor.loadText(std::string(70 * 1024, 'a') + "\r\nshort\r\n");
    QCOMPARE(period(), onLong); // a load puts the caret on the first line
    editor.setSelStart(editor.lineStart(1));
    QCOMPARE(period(), blink);
    QTest::keyClick(&editor, Qt::Key_Up);
    QCOMPARE(period(), onLong);
    QTest::keyClick(&editor, Qt::Key_Down);
    QCOMPARE(period(), blink);
    // A selection from the short line up into the long one has its caret there.
    editor.setSelStart(editor.lineStart(1));
    // The caret is the moving end of the selection, so it is on the long line although the
    // selection began on the short one.
    QTest::keyClick(&editor, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(period(), onLong);
    editor.loadText("short\r\n");
    QCOMPARE(period(), blink);
}

void EditorControlTest::longLineLayoutFollowsEdits_data() {
    QTest::addColumn<double>("where"); // how far into the line, 1 for its end
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("typed");
    QTest::newRow("typed at the end") << 1.0 << 0 << "ab cd 12";
    QTest::newRow("typed in the middle") << 0.5 << 0 << "x y";
    // About 15 bytes into a line of some 150000, so nearly the whole line comes after the edit.
    QTest::newRow("typed near the start") << 0.0001 << 0 << "z";
    QTest::newRow("erased at the end") << 1.0 << 7 << "";
    QTest::newRow("replaced in the middle") << 0.5 << 40 << "if";
    QTest::newRow("a word split by a blank") << 0.25 << 0 << " ";
    QTest::newRow("a tab") << 0.75 << 0 << "\t";
    QTest::newRow("characters of two and three bytes") << 0.6 << 0 << "\u00e9\u20ac";
}

// After edits anywhere in a long line, every character stands where a fresh
// editor with the same text puts it: the kept part of an earlier layout
// never shows through.
void EditorControlTest::longLineLayoutFollowsEdits() {
    QFETCH(double, where);
    QFETCH(int, removed);
    QFETCH(QString, typed);
    static const char* const words[] = {"definescript",
                                        "fight",
                                        "(who,",
                                        "how)",
                                        "variable",
                                        "\tluck",
                                        "strength",
                                        "+",
                                        "5)",
                                        "\xc3\xa9t\xc3\xa9",
                                        "averyveryverylongwordoftwentyeight",
                                        "end"};
    std::string line;
    // Seven and twelve have no common factor, so the walk takes in all twelve words before it
    // repeats, and the numbers keep the stretches of text different. The mix brings words, tabs,
    // brackets and two-byte characters into the line.
    for (unsigned i = 0; line.size() < 150 * 1024; ++i)
        line += std::string(words[(i * 7) % 12]) + ' ' + std::to_string(i % 997) + ' ';
    const std::string text = line + "\r\nshort\r\n";
    LexedEditor fixture;
    EditorControl& editor = fixture.editor;
    QVERIFY(fixture.show());
    editor.loadText(text);
    // Laid out once before the edit, so that the edit finds a layout.
    editor.setSelStart(int64_t(line.size()));
    editor.viewport()->repaint();
    const int64_t at = std::min<int64_t>(int64_t(line.size() * where), int64_t(line.size()));
    // The removed part lies before the edit position, so a row at the end of the line still has
    // bytes to take away.
    editor.selectRange(at - removed, removed);
    if (removed > 0)
        QTest::keyClick(&editor, Qt::Key_Backspace);
    for (const QChar c : typed) {
        if (c == QLatin1Char('\t'))
            QTest::keyClick(&editor, Qt::Key_Tab);
        else if (c.unicode() < 0x80)
            QTest::keyClicks(&editor, QString(c));
        else // the key events of the test library carry Latin-1 only
            editor.replaceSelection(QString(c).toUtf8().toStdString());
        // Painting after each character makes the next edit start from the layout the last one
        // left, so mistakes would add up and show.
        editor.viewport()->repaint();
    }
    // Counted in UTF-8 bytes, so the two characters of the last row add five. A key that did not
    // arrive is noticed here and not mistaken for a fault of the layout.
    QCOMPARE(editor.textLength(), int64_t(text.size()) - removed + int64_t(typed.toUtf8().size()));

    // Scrolled to the line's start, so that no position left of the view is
    // rounded the other way.
    auto* component = editor.findChild<QsciScintillaBase*>();
    component->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0ul);
    const int64_t end = editor.lineEnd(0);
    std::vector<int64_t> samples;
    // Wide steps over the whole line show whether the far parts have moved, and every position
    // within 300 bytes of the edit is looked at, where old and new layout meet.
    for (int64_t p = 0; p <= end; p += 509)
        samples.push_back(p);
    for (int64_t p = std::max<int64_t>(0, at - 300); p <= std::min(end, at + 300); ++p)
        samples.push_back(p);
    samples.push_back(end);
    std::vector<int> kept;
    // These must be read before the layouts are dropped, as they are what the edits left behind.
    // Afterwards the first question lays the line out from nothing, and the two sets have to agree
    // to the pixel.
    for (const int64_t p : samples)
        kept.push_back(editor.characterCell(p).left());
    // The same line laid out from nothing, with the same text and styles.
    dropLayouts(component);
    for (size_t i = 0; i < samples.size(); ++i) {
        const int fresh = editor.characterCell(samples[i]).left();
        if (kept[i] != fresh)
            QFAIL(qPrintable(QStringLiteral("position %1 of %2 stands at %3, laid out anew at %4")
                                 .arg(samples[i])
                                 .arg(end)
                                 .arg(kept[i])
                                 .arg(fresh)));
    }
}

void EditorControlTest::longLineLayoutIsTheSameOnEveryPath_data() {
    QTest::addColumn<QByteArrayList>("words");
    QTest::newRow("ASCII") << QByteArrayList{
        "definescript", "fight", "(who,", "how)", "+", "5)", "averyveryverylongwordoftwentyeight"};
    QTest::newRow("two- and three-byte characters")
        << QByteArrayList{"\xc3\xa9t\xc3\xa9", "fight", "\xe2\x82\xac", "a\xc3\xa9"};
    // Scintilla draws control characters as small labelled boxes, so their width does not come
    // from a glyph of the font.
    QTest::newRow("control characters") << QByteArrayList{"a\x01z", "fight", "\x1b", "end"};
    QTest::newRow("long runs of blanks")
        << QByteArrayList{"fight", QByteArray(400, ' ') + "end", "luck"};
    QTest::newRow("8-bit text") << QByteArrayList{"caf\xe9", "fight", "\xff\xfe", "end"};
}

// A line of megabytes is laid out the same, to the pixel, whichever way the
// component takes: in one go or from an edit on, and for lines with a tab
// (which the component measures one segment after the other) or without.
void EditorControlTest::longLineLayoutIsTheSameOnEveryPath() {
    QFETCH(QByteArrayList, words);
    std::string line;
    // One and a half megabytes, 1572864 bytes.
    for (unsigned i = 0; line.size() < (size_t(3) << 19); ++i)
        line += words[int((i * 7) % unsigned(words.size()))].toStdString() + ' ' +
                std::to_string(i % 997) + ' ';
    LexedEditor fixture;
    EditorControl& editor = fixture.editor;
    QVERIFY(fixture.show());
    editor.loadText(line + "\r\nshort\r\n");
    editor.viewport()->repaint();
    auto* component = editor.findChild<QsciScintillaBase*>();
    const int64_t at = int64_t(line.size() / 4);
    std::vector<int64_t> samples;
    // Some 385 samples over the whole line, and then each position within 300 bytes of the place
    // where the text is edited later.
    for (int64_t p = 0; p < int64_t(line.size()); p += 4093)
        samples.push_back(p);
    for (int64_t p = at - 300; p <= at + 300; ++p)
        samples.push_back(p);
    // Scrolled to the line's start, as an edit scrolls the caret into view.
    const auto cells = [&] {
        component->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0ul);
        std::vector<int> left;
        for (const int64_t p : samples)
            left.push_back(editor.characterCell(p).left());
        return left;
    };
    // The same text with a tab after it, laid out from nothing.
    const auto cellsWithTabAfter = [&] {
        // The tab goes behind the last sample, so it changes how the line is measured but must not
        // move a position that is compared. It is taken out again and the line painted, so that
        // the next step starts with the same text and a layout without the tab.
        editor.selectRange(editor.lineEnd(0), 0);
        editor.replaceSelection("\t");
        dropLayouts(component);
        const std::vector<int> left = cells();
        editor.selectRange(editor.lineEnd(0) - 1, 1);
        editor.replaceSelection("");
        editor.viewport()->repaint();
        return left;
    };
    // QFAIL returns from this lambda only, not from the test; hence the look at currentTestFailed
    // after the first call.
    const auto compare = [&](const std::vector<int>& got, const std::vector<int>& expected,
                             const char* what) {
        for (size_t i = 0; i < samples.size(); ++i) {
            if (got[i] != expected[i])
                QFAIL(qPrintable(QStringLiteral("%1: position %2 stands at %3, with a tab at %4")
                                     .arg(QLatin1String(what))
                                     .arg(samples[i])
                                     .arg(got[i])
                                     .arg(expected[i])));
        }
    };
    // Read before cellsWithTabAfter is called, which drops the layouts this one is about.
    const std::vector<int> whole = cells();
    compare(whole, cellsWithTabAfter(), "laid out whole");
    if (QTest::currentTestFailed())
        return;
    editor.selectRange(at, 0);
    // The three bytes move what follows, but both sets of cells are read with them in place, so
    // the same sample means the same character in both.
    editor.replaceSelection("x y");
    editor.viewport()->repaint();
    const std::vector<int> fromEdit = cells();
    compare(fromEdit, cellsWithTabAfter(), "laid out from an edit");
}

void EditorControlTest::textIsDrawnOnlyOnceLoaded_data() {
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("loaded") << false;
    QTest::newRow("cancelled half-way") << true;
}

// The events let through between the pieces of a load never draw the part
// loaded so far; the text is drawn once the load ended or was given up.
void EditorControlTest::textIsDrawnOnlyOnceLoaded() {
    QFETCH(bool, cancelled);
    QTemporaryDir dir;
    EditorControl editor;
    editor.resize(400, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.loadText("before\r\n");
    const auto* component = editor.findChild<QsciScintillaBase*>();
    // The component sends this signal when it has painted, so the spy counts paints and not
    // requests for them.
    QSignalSpy painted(component, &QsciScintillaBase::SCN_PAINTED);
    int pieces = 0;
    int paintedWhileLoading = 0;
    const bool loaded =
        editor.loadFile(testsupport::writeFile(dir, "big.vgs", std::string(size_t(9) << 20, 'a')),
                        nullptr, [&](uint64_t, uint64_t) {
                            // The strongest case is forced: a direct repaint and the waiting
                            // events, both in the middle of the load. The count is added up and
                            // cleared each time, so it holds no paints from before.
                            editor.viewport()->repaint();
                            QCoreApplication::processEvents();
                            paintedWhileLoading += int(painted.count());
                            painted.clear();
                            // False gives the load up, here on the second call. The counter moves
                            // only in the cancelled row, as && stops at a false left side.
                            return !(cancelled && ++pieces == 2);
                        });
    QCOMPARE(loaded, !cancelled);
    QCOMPARE(paintedWhileLoading, 0);
    // Painting has to be let through again after either ending; a load given up must not leave the
    // view blocked.
    editor.viewport()->repaint();
    QVERIFY(painted.count() > 0);
    // A load that was given up leaves the text from before in place, not the part read so far.
    QCOMPARE(editor.lineText(0), cancelled ? "before"s : std::string(size_t(9) << 20, 'a'));
}

// The test class is declared in a source file and not a header, so the code moc writes for
// Q_OBJECT is included below, after the class is complete.
QTEST_MAIN(EditorControlTest)
#include "tst_editorcontrol.moc"
