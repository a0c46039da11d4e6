#include "features/edit/verdiganlexer.h"
#include "platform/editorcontrol.h"

#include <QtTest>

namespace {

// The styled runs of one document line, written as in the rule table:
// "K0+15 C17+5"; line breaks and plain text are left out.
QString lineRuns(EditorControl& e, int line) {
    QStringList parts;
    const int64_t start = e.lineStart(line);
    const int64_t length = int64_t(e.lineText(line).size());
    for (int64_t i = 0; i < length;) {
        const int s = e.styleAt(start + i);
        int64_t j = i + 1;
        while (j < length && e.styleAt(start + j) == s)
            ++j;
        if (s != 0)
            parts << QStringLiteral("%1%2+%3").arg(QChar("PCNKIB"[s])).arg(i).arg(j - i);
        i = j;
    }
    return parts.join(' ');
}

// The fold levels of lines first..last, "h" after a header: "0h 1 1 0".
QString foldLevels(EditorControl& e, int first, int last) {
    QStringList parts;
    for (int line = first; line <= last; ++line)
        parts << QString::number(e.lineFoldLevel(line)) + (e.lineFoldHeader(line) ? "h" : "");
    return parts.join(' ');
}

QColor foreOf(EditorControl& e, int style) {
    return colourFromValue(e.styleLook(style).foreground);
}

QColor backOf(EditorControl& e, int style) {
    return colourFromValue(e.styleLook(style).background);
}

QByteArray fontOf(EditorControl& e, int style) {
    const EditorControl::StyleLook look = e.styleLook(style);
    return QByteArray::fromStdString(look.font) + "/" + QByteArray::number(look.points);
}

// An editor with the lexer wired the way the main window does it.
struct Fixture {
    EditorControl editor;
    VerdiganLexer lexer{[this] { return lexerBaseOf(editor); }};
    Fixture() {
        editor.resize(500, 300);
        editor.setLexer(&lexer);
        editor.setEditorFont(editor.editorFont());
        lexer.refreshStyles();
    }
    void look(int colour, int background) {
        EditorFont font = editor.editorFont();
        font.color = colour;
        editor.setEditorFont(font);
        editor.setBackgroundColour(background);
        lexer.refreshStyles();
    }
};

} // namespace

class TestVerdiganLexer : public QObject {
    Q_OBJECT
private slots:
    void stylesScriptInEditor();
    void keepsBaseLook();
    void itemNamesRestyle();
    void longDocumentStylesWhatIsShown();
    void textWithoutStyleBytes();
    void longLineIsPlainWithBlanksApart();
    void foldLevelsFollowEdits();
    void longDocumentFoldsBeyondWhatIsStyled();
};

void TestVerdiganLexer::stylesScriptInEditor() {
    Fixture f;
    f.lexer.setItemNames({"setvariable"});
    f.editor.loadText("# demo\r\nDefine Constant (10, max hp)\r\nscript, go, begin\r\n"
                      "  set variable(x, -1) # reset\r\nend\r\n");
    f.editor.styleAll();
    QCOMPARE(lineRuns(f.editor, 0), QString("C0+6"));
    QCOMPARE(lineRuns(f.editor, 1), QString("K0+15 N17+2"));
    QCOMPARE(lineRuns(f.editor, 2), QString("K0+6 K12+5"));
    QCOMPARE(lineRuns(f.editor, 3), QString("I2+12 N18+2 C22+7"));
    QCOMPARE(lineRuns(f.editor, 4), QString("K0+3"));
    // The line breaks stay plain, and an edit restyles the changed line.
    QCOMPARE(f.editor.styleAt(f.editor.lineStart(1) - 1), 0);
    f.editor.setSelStart(f.editor.lineStart(4));
    f.editor.replaceSelection("# ");
    f.editor.styleAll();
    QCOMPARE(lineRuns(f.editor, 4), QString("C0+5"));
}

void TestVerdiganLexer::keepsBaseLook() {
    Fixture f;
    f.editor.loadText("x # y\r\n");
    // A first start: black on white.
    QCOMPARE(foreOf(f.editor, EditorControl::kBaseStyle), QColor(Qt::black));
    QCOMPARE(foreOf(f.editor, highlight::Plain), QColor(Qt::black));
    QCOMPARE(backOf(f.editor, highlight::Plain), QColor(Qt::white));
    QCOMPARE(backOf(f.editor, highlight::Comment), QColor(Qt::white));

    // Yellow on dark blue from the settings: the base follows, the other
    // styles switch to colours that show on a dark background.
    f.look(0x00FFFF, 0x400000);
    for (int s : {int(EditorControl::kBaseStyle), 0, 1, 2, 3, 4}) {
        QCOMPARE(backOf(f.editor, s), QColor(0, 0, 0x40));
        QCOMPARE(fontOf(f.editor, s), fontOf(f.editor, EditorControl::kBaseStyle));
    }
    QCOMPARE(foreOf(f.editor, highlight::Plain), QColor(255, 255, 0));
    const QColor comment = foreOf(f.editor, highlight::Comment);
    QCOMPARE(comment, VerdiganLexer::styleColour(highlight::Comment, Qt::yellow, QColor(0, 0, 64)));
    QVERIFY(comment != VerdiganLexer::styleColour(highlight::Comment, Qt::black, Qt::white));

    // Disabling the window (as a scan does) and enabling it again keeps the look.
    f.editor.setEnabled(false);
    f.editor.setEnabled(true);
    QCOMPARE(foreOf(f.editor, highlight::Plain), QColor(255, 255, 0));
    QCOMPARE(backOf(f.editor, highlight::Plain), QColor(0, 0, 0x40));
    QCOMPARE(backOf(f.editor, EditorControl::kBaseStyle), QColor(0, 0, 0x40));
    QCOMPARE(foreOf(f.editor, highlight::Comment), comment);
}

void TestVerdiganLexer::itemNamesRestyle() {
    Fixture f;
    f.editor.loadText("showtext(1)\r\n");
    f.editor.styleAll();
    QCOMPARE(lineRuns(f.editor, 0), QString("N9+1"));
    f.lexer.setItemNames({"showtext"});
    f.editor.styleAll();
    QCOMPARE(lineRuns(f.editor, 0), QString("I0+8 N9+1"));
    f.lexer.setItemNames({});
    f.editor.styleAll();
    QCOMPARE(lineRuns(f.editor, 0), QString("N9+1"));
}

void TestVerdiganLexer::longDocumentStylesWhatIsShown() {
    Fixture f;
    std::string text;
    const int lines = 40000;
    for (int i = 0; i < lines; ++i)
        text += "define constant (" + std::to_string(i) + ", name) # note\r\n";
    f.editor.loadText(text);
    f.editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    f.editor.styleAll();
    QCOMPARE(lineRuns(f.editor, 0), QString("K0+15 N17+1 C26+6"));
    QCOMPARE(lineRuns(f.editor, lines - 1), QString());

    // Jumping to the end styles the lines shown there, not all before them.
    f.editor.setSelStart(f.editor.lineStart(lines - 1));
    f.editor.setSelLength(0);
    f.editor.styleAll();
    QCOMPARE(lineRuns(f.editor, lines - 1), QString("K0+15 N17+5 C30+6"));
    QCOMPARE(lineRuns(f.editor, lines / 2), QString());
    // Scrolling back to the middle styles it when it is painted.
    f.editor.setSelStart(f.editor.lineStart(lines / 2));
    f.editor.setSelLength(0);
    f.editor.viewport()->repaint();
    QCOMPARE(lineRuns(f.editor, lines / 2), QString("K0+15 N17+5 C30+6"));
    QCOMPARE(lineRuns(f.editor, lines - 1), QString("K0+15 N17+5 C30+6"));
    // An edit that changes a shown line is styled again.
    f.editor.setSelStart(f.editor.lineStart(lines / 2));
    f.editor.replaceSelection("#");
    f.editor.styleAll();
    QCOMPARE(lineRuns(f.editor, lines / 2), QString("C0+37"));
}

void TestVerdiganLexer::textWithoutStyleBytes() {
    Fixture f;
    // Over 32 MB: loaded without style bytes; styling must neither fail nor spin.
    std::string text;
    const std::string line = "define constant (1, x) # a line of some length to fill\r\n";
    text.reserve((size_t(33) << 20) + line.size());
    while (text.size() < (size_t(33) << 20))
        text += line;
    f.editor.loadText(text);
    f.editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    f.editor.styleAll();
    f.editor.setSelStart(f.editor.textLength());
    f.editor.setSelLength(0);
    f.editor.repaint();
    QCOMPARE(f.editor.styleAt(0), 0);
    QCOMPARE(f.editor.styledEnd(), f.editor.textLength());
}

// A line too long to highlight is drawn plain, in two styles that look the
// same: its blanks in one, its words in the other, except that a long word
// takes them in turn a piece at a time. That holds on whatever colours the
// settings give, and after edits restyled by a paint from where they were made.
void TestVerdiganLexer::longLineIsPlainWithBlanksApart() {
    Fixture f;
    const std::string longWord(40, 'w');
    std::string longLine;
    while (longLine.size() <= size_t(VerdiganLexer::kLongLine))
        longLine += "define constant 12\t# note  " + longWord + " ";
    f.editor.loadText("begin\r\n" + longLine + "\r\n# end\r\n");
    f.editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    const auto expectStyles = [&](const std::string& line, int lineNumber) {
        const int64_t start = f.editor.lineStart(lineNumber);
        size_t inWord = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            const bool blank = line[i] == ' ' || line[i] == '\t';
            const bool firstStyle = !blank && (inWord / VerdiganLexer::kLongLinePiece) % 2 == 0;
            inWord = blank ? 0 : inWord + 1;
            if (f.editor.styleAt(start + int64_t(i)) !=
                (firstStyle ? highlight::Plain : highlight::Blank))
                return false;
        }
        return true;
    };
    f.editor.styleAll();
    QCOMPARE(lineRuns(f.editor, 0), QString("K0+5"));
    QVERIFY(expectStyles(longLine, 1));
    QCOMPARE(lineRuns(f.editor, 2), QString("C0+5"));

    // An edit in the line styles it again.
    f.editor.setSelStart(f.editor.lineStart(1) + 3);
    f.editor.replaceSelection(" x ");
    longLine.insert(3, " x ");
    f.editor.styleAll();
    QVERIFY(expectStyles(longLine, 1));
    f.editor.setSelStart(f.editor.lineEnd(1));
    f.editor.replaceSelection("\t# y");
    longLine += "\t# y";
    f.editor.styleAll();
    QVERIFY(expectStyles(longLine, 1));
    // Into the middle of a long word, and a blank that cuts one in two.
    const size_t word = longLine.rfind(longWord);
    for (const auto& [at, typed] :
         {std::pair<size_t, std::string>(word + 20, "abcdefgh"), {word + 9, " "}}) {
        f.editor.setSelStart(f.editor.lineStart(1) + int64_t(at));
        f.editor.replaceSelection(typed);
        longLine.insert(at, typed);
        f.editor.viewport()->repaint();
        QVERIFY(expectStyles(longLine, 1));
    }

    // A highlighted line that a paste makes too long loses its highlight whole.
    f.editor.setSelStart(f.editor.lineEnd(2));
    f.editor.replaceSelection(longLine);
    f.editor.styleAll();
    QVERIFY(expectStyles("# end" + longLine, 2));

    for (const auto& [colour, background] : {std::pair(0x000000, 0xFFFFFF), {0x00FFFF, 0x400000}}) {
        f.look(colour, background);
        QCOMPARE(foreOf(f.editor, highlight::Blank), foreOf(f.editor, highlight::Plain));
        QCOMPARE(backOf(f.editor, highlight::Blank), backOf(f.editor, highlight::Plain));
        QCOMPARE(fontOf(f.editor, highlight::Blank), fontOf(f.editor, highlight::Plain));
    }
}

void TestVerdiganLexer::foldLevelsFollowEdits() {
    Fixture f;
    f.lexer.setFolding(true);
    f.editor.setFoldMargin(true);
    f.editor.loadText("script, a,\r\n  b, begin\r\n  x\r\nend\r\nbegin\r\n  y\r\nend\r\n");
    f.editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    // Painting styles what is shown, as the component asks for it.
    const auto shown = [&] {
        f.editor.viewport()->repaint();
        return foldLevels(f.editor, 0, 7);
    };
    QCOMPARE(shown(), QString("0h 1 1 1 0h 1 1 0"));

    // Taking out the first "end" deepens every line after it.
    f.editor.selectRange(f.editor.lineStart(3), 3);
    f.editor.replaceSelection("x");
    QCOMPARE(shown(), QString("0h 1 1 1 1h 2 2 1"));
    f.editor.undoLast();
    QCOMPARE(shown(), QString("0h 1 1 1 0h 1 1 0"));

    // A list opened on the first line and closed on the third.
    f.editor.setSelStart(f.editor.lineEnd(0));
    f.editor.replaceSelection(" (p,");
    f.editor.setSelStart(f.editor.lineEnd(2));
    f.editor.replaceSelection(")");
    QCOMPARE(shown(), QString("0h 2 2 1 0h 1 1 0"));

    // A new line in the middle moves the levels below it along.
    f.editor.setSelStart(f.editor.lineStart(4));
    f.editor.replaceSelection("# note\r\n");
    QCOMPARE(shown() + " " + foldLevels(f.editor, 8, 8), QString("0h 2 2 1 0 0h 1 1 0"));

    // Folded, the header's lines are hidden; with folding off every line is shown.
    f.editor.foldAll(true);
    QVERIFY(f.editor.lineShown(0) && !f.editor.lineShown(1) && !f.editor.lineShown(3));
    QVERIFY(f.editor.lineShown(4) && f.editor.lineShown(5) && !f.editor.lineShown(6));
    f.editor.foldAll(false);
    QVERIFY(f.editor.lineShown(1) && f.editor.lineShown(6));
    f.editor.foldAll(true);
    f.editor.setFoldMargin(false);
    QVERIFY(f.editor.lineShown(1) && f.editor.lineShown(6));
}

void TestVerdiganLexer::longDocumentFoldsBeyondWhatIsStyled() {
    Fixture f;
    f.lexer.setFolding(true);
    std::string text = "define script, begin\r\n";
    const int lines = 40000;
    for (int i = 1; i < lines - 1; ++i)
        text += "  " + std::to_string(i) + ", name, 0 # note\r\n";
    text += "end\r\n";
    f.editor.loadText(text);
    f.editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    f.editor.viewport()->repaint();
    QCOMPARE(foldLevels(f.editor, 0, 2), QString("0h 1 1"));

    // At the end, the lines shown are styled, and the levels of those skipped
    // are worked out too.
    f.editor.setSelStart(f.editor.lineStart(lines - 1));
    f.editor.setSelLength(0);
    f.editor.viewport()->repaint();
    QVERIFY(f.editor.styledEnd() < f.editor.lineStart(lines / 2));
    QCOMPARE(foldLevels(f.editor, lines - 2, lines), QString("1 1 0"));
    QCOMPARE(foldLevels(f.editor, lines / 2, lines / 2), QString("1"));

    // An edit there is folded from where it was made.
    f.editor.setSelStart(f.editor.lineStart(lines - 2));
    f.editor.replaceSelection("begin\r\n");
    f.editor.viewport()->repaint();
    QCOMPARE(foldLevels(f.editor, lines - 3, lines + 1), QString("1 1h 2 2 1"));
    QVERIFY(f.editor.styledEnd() < f.editor.lineStart(lines / 2));
    // So is one made in the skipped lines, away from the screen.
    const int middle = lines / 2;
    f.editor.replaceLines(middle, middle, {"begin", f.editor.lineText(middle)});
    f.editor.viewport()->repaint();
    QCOMPARE(foldLevels(f.editor, middle, middle + 1), QString("1h 2"));
    QCOMPARE(foldLevels(f.editor, lines - 2, lines + 2), QString("2 2h 3 3 2"));

    // Folding all takes in every line, styled or not.
    f.editor.foldAll(true);
    QVERIFY(f.editor.lineShown(0));
    QVERIFY(!f.editor.lineShown(lines / 2));
    QVERIFY(!f.editor.lineShown(lines - 1));
}

QTEST_MAIN(TestVerdiganLexer)
#include "tst_verdiganlexer.moc"
