// Find next, replace and replace all over a small in-memory editor.
#include "logic/edit/findreplace.h"
#include "logic/text/casefold.h"
#include "logic/text/lines.h"

#include <QtTest>

#include <string>

using namespace std::string_literals;

Q_DECLARE_METATYPE(std::string)

namespace {

// An editor model with the editor control's rules for a UTF-8 text: Qt's
// case folding, whole words by character class, no caret between CR and LF.
class FakeEditor : public FindTarget {
public:
    explicit FakeEditor(std::string text) : text(std::move(text)) {}

    std::string_view textView() const override { return text; }
    int64_t selStart() const override { return start; }
    int64_t selLength() const override { return length; }
    void selectRange(int64_t s, int64_t n) override {
        start = normalise(s);
        length = normalise(start + n) - start;
    }
    void replaceSelection(std::string_view bytes) override {
        const std::string inserted = toCrLf(bytes);
        text.replace(size_t(start), size_t(length), inserted);
        start += int64_t(inserted.size());
        length = 0;
        ++edits;
    }
    int64_t findText(std::string_view what, int64_t from, int64_t to, bool matchCase,
                     bool wholeWord, int64_t* end) const override {
        const int64_t n = int64_t(what.size());
        if (n == 0)
            return -1;
        to = std::min<int64_t>(to, int64_t(text.size()));
        from = std::max<int64_t>(from, 0);
        if (from >= to)
            return -1;
        const std::string_view range =
            std::string_view(text).substr(size_t(from), size_t(to - from));
        const auto isWord = [&](size_t s, size_t e) {
            return !wholeWord || (wordStartAt(from + int64_t(s)) && wordEndAt(from + int64_t(e)));
        };
        if (!matchCase) {
            const casefold::Pattern pattern(
                what, true, [](char32_t c) -> char32_t { return QChar::toCaseFolded(c); });
            const casefold::Match m = pattern.find(range, 0, isWord);
            if (m.start == casefold::Pattern::npos)
                return -1;
            *end = from + int64_t(m.end);
            return from + int64_t(m.start);
        }
        for (size_t at = range.find(what); at != std::string_view::npos;
             at = range.find(what, at + 1)) {
            if (isWord(at, at + size_t(n))) {
                *end = from + int64_t(at) + n;
                return from + int64_t(at);
            }
        }
        return -1;
    }

    std::string text;
    int64_t start = 0;
    int64_t length = 0;
    int edits = 0;

private:
    static int charClass(char c) {
        if (c == '\r' || c == '\n')
            return 0;
        if (c == ' ' || c == '\t')
            return 1;
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80))
            return 2;
        return 3;
    }
    bool wordStartAt(int64_t at) const {
        if (at == 0)
            return true;
        const int c = charClass(text[size_t(at)]);
        return c >= 2 && c != charClass(text[size_t(at - 1)]);
    }
    bool wordEndAt(int64_t at) const {
        if (at >= int64_t(text.size()))
            return true;
        const int p = charClass(text[size_t(at - 1)]);
        return p >= 2 && p != charClass(text[size_t(at)]);
    }
    int64_t normalise(int64_t p) const {
        p = std::clamp<int64_t>(p, 0, int64_t(text.size()));
        if (p > 0 && p < int64_t(text.size()) && text[size_t(p - 1)] == '\r' &&
            text[size_t(p)] == '\n')
            ++p;
        return p;
    }
};

// The same over an 8-bit text.
class FakeLatin1 : public FakeEditor {
public:
    using FakeEditor::FakeEditor;
    bool isUtf8() const override { return false; }
};

FindOptions options(const std::string& find, const std::string& replace = {},
                    bool matchCase = false, bool wholeWord = false) {
    FindOptions o;
    o.findText = find;
    o.replaceText = replace;
    o.matchCase = matchCase;
    o.wholeWord = wholeWord;
    return o;
}

} // namespace

class TestFindReplace : public QObject {
    Q_OBJECT
private slots:
    void findNextGoesOnAndWraps();
    void findNextKeepsTheOnlyMatchSelected();
    void findNextWrapsToMatchesBeforeTheStart_data();
    void findNextWrapsToMatchesBeforeTheStart();
    void countAll_data();
    void countAll();
    void emptyFindTextFindsNothing();
    void replaceNeedsTheExactSelection();
    void findNextSelectsAMatchOfAnotherLength();
    void unwritableTextsChangeNothing_data();
    void unwritableTextsChangeNothing();
    void replaceAll_data();
    void replaceAll();
    void regexReplaceAll_data();
    void regexReplaceAll();
    void regexFindAndReplaceOne();
    void invalidPatternIsReported();
    void findPrevious_data();
    void findPrevious();
};

void TestFindReplace::findNextGoesOnAndWraps() {
    FakeEditor e("ab ab ab");
    e.selectRange(0, 2);
    QVERIFY(findreplace::findNext(e, options("ab")));
    QCOMPARE(e.start, 3);
    QCOMPARE(e.length, 2);
    e.selectRange(8, 0);
    QVERIFY(findreplace::findNext(e, options("AB")));
    QCOMPARE(e.start, 0);
    QCOMPARE(e.length, 2);
    QVERIFY(!findreplace::findNext(e, options("AB", {}, true)));
    QCOMPARE(e.start, 0);
    QCOMPARE(e.length, 2);
}

void TestFindReplace::findNextKeepsTheOnlyMatchSelected() {
    FakeEditor e("x word y");
    e.selectRange(2, 4);
    QVERIFY(findreplace::findNext(e, options("word")));
    QCOMPARE(e.start, 2);
    QCOMPARE(e.length, 4);
}

void TestFindReplace::findNextWrapsToMatchesBeforeTheStart_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<std::string>("find");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::newRow("one wholly before") << "abc xyz"s << 4 << "abc"s << 0 << 3;
    QTest::newRow("one across the start") << "xabcx"s << 2 << "abc"s << 1 << 3;
    QTest::newRow("one ending at the start") << "xabcx"s << 4 << "abc"s << 1 << 3;
    QTest::newRow("a longer fold across the start") << "\xe2\x84\xaa"
                                                       "eyx"s
                                                    << 3 << "KEY"s << 0 << 5;
    QTest::newRow("the first of several") << "ab ab ab x"s << 9 << "AB"s << 0 << 2;
    QTest::newRow("none at all") << "abc abc"s << 3 << "abd"s << -1 << 0;
}

// The second pass ends where the first began; a match that starts before
// that place is found whole, wherever it ends.
void TestFindReplace::findNextWrapsToMatchesBeforeTheStart() {
    QFETCH(std::string, text);
    QFETCH(int, from);
    QFETCH(std::string, find);
    QFETCH(int, start);
    QFETCH(int, length);
    FakeEditor e(text);
    e.selectRange(from, 0);
    QCOMPARE(findreplace::findNext(e, options(find)), start >= 0);
    QCOMPARE(e.start, start >= 0 ? start : from);
    QCOMPARE(e.length, length);
}

void TestFindReplace::countAll_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<std::string>("find");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<int>("count");
    QTest::newRow("case-blind") << "Ab aB ab"s
                                << "ab"s << false << false << 3;
    QTest::newRow("match case") << "Ab aB ab"s
                                << "ab"s << true << false << 1;
    QTest::newRow("no overlap") << "aaaaa"s
                                << "aa"s << true << false << 2;
    QTest::newRow("whole words") << "cat concat cat_ cat"s
                                 << "cat"s << false << true << 2;
    QTest::newRow("folds of other lengths") << "\xe2\x84\xaa k K"s
                                            << "k"s << false << false << 3;
    QTest::newRow("empty find text") << "abc"s
                                     << ""s << false << false << 0;
}

void TestFindReplace::countAll() {
    QFETCH(std::string, text);
    QFETCH(std::string, find);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(int, count);
    FakeEditor e(text);
    e.selectRange(1, 0);
    QCOMPARE(findreplace::countAll(e, options(find, {}, matchCase, wholeWord)), int64_t(count));
    QCOMPARE(e.text, text);
    QCOMPARE(e.start, 1);
    QCOMPARE(e.edits, 0);
}

void TestFindReplace::emptyFindTextFindsNothing() {
    FakeEditor e("abc");
    e.selectRange(1, 0);
    QVERIFY(!findreplace::findNext(e, options("")));
    QVERIFY(!findreplace::replaceSelected(e, options("", "x")));
    QCOMPARE(findreplace::replaceAll(e, options("", "x")), 0);
    QCOMPARE(e.text, "abc"s);
    QCOMPARE(e.start, 1);
    QCOMPARE(e.edits, 0);
}

void TestFindReplace::replaceNeedsTheExactSelection() {
    FakeEditor e("Word word");
    e.selectRange(0, 4);
    QVERIFY(!findreplace::replaceSelected(e, options("word", "X")));
    QCOMPARE(e.text, "Word word"s);
    e.selectRange(5, 4);
    QVERIFY(findreplace::replaceSelected(e, options("word", "X")));
    QCOMPARE(e.text, "Word X"s);
    QCOMPARE(e.start, 6);
    QCOMPARE(e.length, 0);
    // Nothing selected any more: a second press does nothing.
    QVERIFY(!findreplace::replaceSelected(e, options("word", "X")));
    QCOMPARE(e.text, "Word X"s);
}

void TestFindReplace::findNextSelectsAMatchOfAnotherLength() {
    // KELVIN SIGN is three bytes and folds to "k".
    FakeEditor e("a \xe2\x84\xaa b k");
    QVERIFY(findreplace::findNext(e, options("k")));
    QCOMPARE(e.start, 2);
    QCOMPARE(e.length, 3);
    QVERIFY(findreplace::findNext(e, options("\xe2\x84\xaa")));
    QCOMPARE(e.start, 8);
    QCOMPARE(e.length, 1);
}

void TestFindReplace::unwritableTextsChangeNothing_data() {
    QTest::addColumn<bool>("findWritable");
    QTest::addColumn<bool>("replaceWritable");
    // The dialog's "?" stands for a character the document cannot hold.
    QTest::newRow("find text") << false << true;
    QTest::newRow("replace text") << true << false;
}

void TestFindReplace::unwritableTextsChangeNothing() {
    QFETCH(bool, findWritable);
    QFETCH(bool, replaceWritable);
    FindOptions o = options("?", "?");
    o.findWritable = findWritable;
    o.replaceWritable = replaceWritable;
    FakeEditor e("a?b?");
    e.selectRange(0, 0);
    QCOMPARE(findreplace::findNext(e, o), findWritable);
    e.selectRange(1, 1);
    QVERIFY(!findreplace::replaceSelected(e, o));
    QCOMPARE(findreplace::replaceAll(e, o), int64_t(0));
    QCOMPARE(findreplace::replaceAllOneByOne(e, o), int64_t(0));
    QCOMPARE(e.text, "a?b?"s);
    QCOMPARE(e.edits, 0);
}

void TestFindReplace::replaceAll_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<std::string>("find");
    QTest::addColumn<std::string>("replace");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<std::string>("result");
    QTest::addColumn<int>("caret");

    QTest::newRow("every match, from the start") << "a b a b"s
                                                 << "a"s
                                                 << "xy"s << false << false << "xy b xy b"s << 7;
    QTest::newRow("case-blind") << "Ab aB ab"s
                                << "ab"s
                                << "c"s << false << false << "c c c"s << 5;
    QTest::newRow("match case") << "Ab aB ab"s
                                << "ab"s
                                << "c"s << true << false << "Ab aB c"s << 7;
    QTest::newRow("replacement holds the find text: one pass")
        << "aa"s
        << "a"s
        << "aa"s << false << false << "aaaa"s << 4;
    QTest::newRow("empty replacement") << "xaxax"s
                                       << "a"s
                                       << ""s << false << false << "xxx"s << 2;
    QTest::newRow("no overlap") << "aaa"s
                                << "aa"s
                                << "b"s << false << false << "ba"s << 1;
    QTest::newRow("nothing found") << "abc"s
                                   << "z"s
                                   << "y"s << false << false << "abc"s << 1;
    QTest::newRow("whole words") << "cat concat cat_ cat"s
                                 << "cat"s
                                 << "dog"s << false << true << "dog concat cat_ dog"s << 19;
    // The inserted text's last character decides whether the next match is a word.
    QTest::newRow("whole word right after a replacement") << "a-a-"s
                                                          << "a-"s
                                                          << "b"s << false << true << "ba-"s << 1;
    QTest::newRow("whole words, empty replacement") << "b-a-a"s
                                                    << "-a"s
                                                    << ""s << false << true << "b"s << 1;
    QTest::newRow("line breaks in the replacement become CR LF")
        << "a;b"s
        << ";"s
        << "\n"s << false << false << "a\r\nb"s << 3;
    QTest::newRow("find text across a line break") << "a\r\nb a\r\nb"s
                                                   << "a\r\nb"s
                                                   << "c"s << false << false << "c c"s << 3;
    QTest::newRow("find text ending in CR takes the LF along")
        << "a\r\nb"s
        << "a\r"s
        << "c"s << false << false << "cb"s << 1;
    QTest::newRow("letters beyond ASCII") << "\xc3\xa9 \xc3\x89 e"s
                                          << "\xc3\x89"s
                                          << "e"s << false << false << "e e e"s << 3;
    QTest::newRow("a fold of another length") << "\xe2\x84\xaa"
                                                 "elvin kelvin"s
                                              << "kelvin"s
                                              << "K"s << false << false << "K K"s << 3;
    QTest::newRow("capital sharp s is sharp s") << "\xe1\xba\x9e \xc3\x9f"s
                                                << "\xc3\x9f"s
                                                << "ss"s << false << false << "ss ss"s << 5;
    // One to one: a fold to two letters is left out.
    QTest::newRow("sharp s is not double s") << "stra\xc3\x9f"
                                                "e STRASSE"s
                                             << "strasse"s
                                             << "x"s << false << false
                                             << "stra\xc3\x9f"
                                                "e x"s
                                             << 9;
    QTest::newRow("whole word right after a fold of another length")
        << "\xe2\x84\xaa-k-"s
        << "k-"s
        << "b"s << false << true << "bk-"s << 1;
    // Changed a few megabytes at a time, the text between two pieces kept.
    const std::string far(3 << 20, 'b');
    QTest::newRow("matches megabytes apart")
        << "a" + far + "a" + far + "ab\r\na"
        << "a"s
        << "xyz"s << false << false << "xyz" + far + "xyz" + far + "xyzb\r\nxyz"
        << int(2 * far.size() + 15);
    QTest::newRow("NUL bytes") << "\0x\0x"s
                               << "\0x"s
                               << "y"s << true << false << "yy"s << 2;
}

void TestFindReplace::replaceAll() {
    QFETCH(std::string, text);
    QFETCH(std::string, find);
    QFETCH(std::string, replace);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(std::string, result);
    QFETCH(int, caret);
    const FindOptions o = options(find, replace, matchCase, wholeWord);

    FakeEditor oneByOne(text);
    oneByOne.selectRange(1, 0);
    findreplace::replaceAllOneByOne(oneByOne, o);
    QCOMPARE(oneByOne.text, result);
    QCOMPARE(oneByOne.start, caret);
    QCOMPARE(oneByOne.length, 0);

    FakeEditor onePass(text);
    onePass.selectRange(1, 0);
    findreplace::replaceAll(onePass, o);
    QCOMPARE(onePass.text, result);
    QCOMPARE(onePass.start, caret);
    QCOMPARE(onePass.length, 0);
    QVERIFY(onePass.edits <= std::max(oneByOne.edits, 1));
}

void TestFindReplace::regexReplaceAll_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<std::string>("find");
    QTest::addColumn<std::string>("replace");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<std::string>("result");
    QTest::addColumn<int>("count");

    QTest::newRow("groups with backslash and dollar")
        << "set a=1\r\nset bb=22\r\n"s
        << "(\\w+)=(\\d+)"s
        << "\\2=$1"s << false << false << "set 1=a\r\nset 22=bb\r\n"s << 2;
    QTest::newRow("whole match, braces, two digits and literals")
        << "ab"s
        << "(a)(b)"s
        << "[$0|${2}|$&|\\0|$$|\\\\|$12]"s << false << false << "[ab|b|ab|ab|$|\\|a2]"s << 1;
    QTest::newRow("a group that took no part is empty") << "b"s
                                                        << "(a)?b"s
                                                        << "<\\1>"s << false << false << "<>"s << 1;
    QTest::newRow("line anchors on CR LF lines")
        << "ab\r\ncd\r\n"s
        << "^(.)(.)$"s
        << "$2$1"s << false << false << "ba\r\ndc\r\n"s << 2;
    QTest::newRow("a match across lines") << "end\r\nbegin"s
                                          << "d\\R(b)"s
                                          << "D $1"s << false << false << "enD begin"s << 1;
    QTest::newRow("\\n in the replacement is CR LF") << "a;b"s
                                                     << ";"s
                                                     << "\\n"s << false << false << "a\r\nb"s << 1;
    QTest::newRow("empty matches") << "ab\r\ncd"s
                                   << "^"s
                                   << "# "s << false << false << "# ab\r\n# cd"s << 2;
    QTest::newRow("case-blind beyond ASCII")
        << "\xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89"s
        << "\xc3\xa9(t)"s
        << "<$1>"s << false << false << "<t>\xc3\xa9 <T>\xc3\x89"s << 2;
    QTest::newRow("match case") << "Ab ab"s
                                << "a(b)"s
                                << "$1"s << true << false << "Ab b"s << 1;
    QTest::newRow("whole words") << "cat concat cat"s
                                 << "c(a)t"s
                                 << "$1"s << false << true << "a concat a"s << 2;
    QTest::newRow("characters after four-byte ones")
        << "\xf0\x9f\x98\x80x \xf0\x9f\x98\x80y"s
        << "(.)([xy])"s
        << "$2$1"s << false << false << "x\xf0\x9f\x98\x80 y\xf0\x9f\x98\x80"s << 2;
    QTest::newRow("nothing found") << "abc"s
                                   << "z+"s
                                   << "y"s << false << false << "abc"s << 0;
}

void TestFindReplace::regexReplaceAll() {
    QFETCH(std::string, text);
    QFETCH(std::string, find);
    QFETCH(std::string, replace);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(std::string, result);
    QFETCH(int, count);
    FindOptions o = options(find, replace, matchCase, wholeWord);
    o.regex = true;
    FakeEditor editor(text);
    QCOMPARE(findreplace::countAll(editor, o), int64_t(count));
    QCOMPARE(findreplace::replaceAll(editor, o), int64_t(count));
    QCOMPARE(editor.text, result);
    QVERIFY(editor.edits <= 1);
}

void TestFindReplace::regexFindAndReplaceOne() {
    FakeEditor editor("x1 yy22 z");
    FindOptions o = options("([a-z]+)(\\d+)", "$2\\1");
    o.regex = true;
    QVERIFY(findreplace::findNext(editor, o));
    QCOMPARE(editor.start, 0);
    QCOMPARE(editor.length, 2);
    // Replace wants the selection to be the match that starts there.
    editor.selectRange(0, 1);
    QVERIFY(!findreplace::replaceSelected(editor, o));
    editor.selectRange(3, 4);
    QVERIFY(findreplace::replaceSelected(editor, o));
    QCOMPARE(editor.text, "x1 22yy z"s);
    // Empty matches are passed over by find next.
    o.findText = "\\d*";
    editor.selectRange(0, 0);
    QVERIFY(findreplace::findNext(editor, o));
    QCOMPARE(editor.start, 1);
    QCOMPARE(editor.length, 1);
    // An 8-bit text is read as Latin-1: one character a byte.
    FakeLatin1 latin("\xe9t\xe9");
    o.findText = "t(.)";
    o.replaceText = "[$1]";
    QCOMPARE(findreplace::replaceAll(latin, o), int64_t(1));
    QCOMPARE(latin.text, "\xe9[\xe9]"s);
}

void TestFindReplace::invalidPatternIsReported() {
    FakeEditor editor("a(b");
    FindOptions o = options("a(b", "x");
    QVERIFY(findreplace::patternError(editor, o).empty());
    o.regex = true;
    const std::string error = findreplace::patternError(editor, o);
    QVERIFY2(error.find("invalid regular expression") == 0, error.c_str());
    QVERIFY2(error.find("character 4") != std::string::npos, error.c_str());
    QVERIFY(!findreplace::findNext(editor, o));
    QCOMPARE(findreplace::replaceAll(editor, o), int64_t(0));
    QCOMPARE(editor.text, "a(b"s);
    // Brackets put around the pattern for whole words do not make it valid.
    o.findText = "a)|(b";
    o.wholeWord = true;
    QVERIFY(!findreplace::patternError(editor, o).empty());
}

void TestFindReplace::findPrevious_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<std::string>("find");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("found");

    QTest::newRow("the one before") << "ab ab ab"s
                                    << "ab"s << false << 6 << 2 << 3 << 2 << true;
    QTest::newRow("wraps to the last") << "ab ab ab"s
                                       << "ab"s << false << 0 << 2 << 6 << 2 << true;
    QTest::newRow("the only match stays") << "x ab"s
                                          << "AB"s << false << 2 << 2 << 2 << 2 << true;
    QTest::newRow("wholly before the selection") << "aaa"s
                                                 << "aa"s << false << 1 << 0 << 0 << 2 << true;
    QTest::newRow("as the forward search takes them") << "aaaa"s
                                                      << "aa"s << false << 4 << 0 << 2 << 2 << true;
    QTest::newRow("regex") << "a1 b22 c3"s
                           << "[a-z]\\d+"s << true << 7 << 2 << 3 << 3 << true;
    QTest::newRow("regex wraps") << "a1 b22 c3"s
                                 << "[a-z]\\d+"s << true << 0 << 0 << 7 << 2 << true;
    QTest::newRow("nothing found") << "abc"s
                                   << "z"s << false << 1 << 1 << 1 << 1 << false;
}

void TestFindReplace::findPrevious() {
    QFETCH(std::string, text);
    QFETCH(std::string, find);
    QFETCH(bool, regex);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(bool, found);
    FakeEditor editor(text);
    FindOptions o = options(find);
    o.regex = regex;
    editor.selectRange(selStart, selLength);
    QCOMPARE(findreplace::findPrevious(editor, o), found);
    QCOMPARE(editor.start, start);
    QCOMPARE(editor.length, length);
}

QTEST_GUILESS_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
