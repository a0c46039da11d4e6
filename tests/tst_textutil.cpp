/*
 * Checks the text helpers and the settings lists built on lines of name=value: number reading,
 * cutting, line splitting, recent paths and UTF-8 validation. Where a slot has a partner ending in
 * _data, Qt Test runs the partner first and then the slot once per row, with QFETCH picking up
 * that row's columns by name. The remaining slots hold their cases inline. The thousands separator
 * is state shared between calls, so the tests that depend on it set it themselves.
 */
#include "logic/settings/namevaluelist.h"
#include "logic/settings/recentlist.h"
#include "logic/settings/settingsfile.h"
#include "logic/text/lines.h"
#include "logic/text/textutil.h"
#include "logic/text/utf8.h"

#include <QtTest>

using namespace textutil;

class TextUtilTest : public QObject {
    Q_OBJECT
private slots:
    void numberofReads_data();
    void numberofReads();
    void numberofUsesThousandsSeparator();
    void cutting();
    void fieldofFields_data();
    void fieldofFields();
    void rightafterCases();
    void nameValueLookup();
    void nameValueSetting();
    void lineSplitting_data();
    void lineSplitting();
    void settingsTextKeepsNul();
    void recentShifting();
    void utf8Validation_data();
    void utf8Validation();
};

// The text has to be a number as a whole: a bad character or a trailing blank gives 0, not the
// digits read so far. Leading blanks, a sign, and the prefixes $, 0x and 0X are accepted.
void TextUtilTest::numberofReads_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("letters") << QByteArray("abc") << 0;
    QTest::newRow("trailing letters") << QByteArray("12abc") << 0;
    QTest::newRow("trailing blank") << QByteArray("12 ") << 0;
    QTest::newRow("leading blanks") << QByteArray("  12") << 12;
    QTest::newRow("dollar hex") << QByteArray("$FF") << 255;
    QTest::newRow("0x hex") << QByteArray("0x10") << 16;
    QTest::newRow("0X hex lower digits") << QByteArray("0Xff") << 255;
    QTest::newRow("negative") << QByteArray("-7") << -7;
    QTest::newRow("plus") << QByteArray("+7") << 7;
    QTest::newRow("sign only") << QByteArray("-") << 0;
    QTest::newRow("hex prefix only") << QByteArray("$") << 0;
    // There are two limits. 3000000000 fits 64 bits but not an int, so it is held at 2147483647;
    // 99999999999999999999 does not fit 64 bits and gives 0 instead.
    QTest::newRow("above 32 bits") << QByteArray("3000000000") << 2147483647;
    // 2147483648 is too large for an int literal, so the LL suffix makes the arithmetic explicit
    // before the value is narrowed to the lowest int.
    QTest::newRow("below 32 bits") << QByteArray("-3000000000") << int(-2147483648LL);
    QTest::newRow("int64 max") << QByteArray("9223372036854775807") << 2147483647;
    QTest::newRow("int64 min") << QByteArray("-9223372036854775808") << int(-2147483648LL);
    QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999") << 0;
    QTest::newRow("negative hex") << QByteArray("-$10") << -16;
    QTest::newRow("hex beyond 64 bits") << QByteArray("$1FFFFFFFFFFFFFFFF") << 0;
    QTest::newRow("inner blank") << QByteArray("1 2") << 0;
    // Separators are dropped without a check of the grouping, so "1,2,3" reads as 123 just as
    // "1,234" reads as 1234.
    QTest::newRow("separators anywhere") << QByteArray("1,2,3") << 123;
    QTest::newRow("grouped") << QByteArray("1,234") << 1234;
}

void TextUtilTest::numberofReads() {
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    // The separator outlives the call that sets it, so it is set for every row and no result hangs
    // on an earlier test.
    setThousandsSeparator(',');
    QCOMPARE(numberof(text.toStdString()), expected);
}

void TextUtilTest::numberofUsesThousandsSeparator() {
    // With '.' as the separator "1.5" loses its dot and reads as 15, while the comma becomes an
    // ordinary bad character and turns "1,5" into 0.
    setThousandsSeparator('.');
    QCOMPARE(numberof("1.5"), 15);
    QCOMPARE(numberof("1,5"), 0);
    // Puts the comma back for whatever runs later in this process.
    setThousandsSeparator(',');
}

void TextUtilTest::cutting() {
    // Counts out of range are harmless here: more than the length gives the whole text, and zero
    // or less gives an empty one.
    QCOMPARE(leftpart("abc", 5), std::string("abc"));
    QCOMPARE(leftpart("abc", -1), std::string());
    QCOMPARE(rightpart("abc", 2), std::string("bc"));
    QCOMPARE(rightpart("abc", 9), std::string("abc"));
    QCOMPARE(rightpart("abc", 0), std::string());
    QCOMPARE(beforechar("key=value", '='), std::string("key"));
    // An empty result is ambiguous: beforechar gives it both when nothing stands before the
    // character and when the character is absent.
    QCOMPARE(beforechar("=value", '='), std::string());
    QCOMPARE(beforechar("novalue", '='), std::string());
    // The number is how many bytes to drop from the front, so 2 leaves "cdef" and the full length
    // 3 of "abc" leaves nothing.
    QCOMPARE(afterpos("abcdef", 2), std::string("cdef"));
    QCOMPARE(afterpos("abc", 0), std::string("abc"));
    QCOMPARE(afterpos("abc", 3), std::string());
    QCOMPARE(swapchar("a.b.c", '.', '-'), std::string("a-b-c"));
    QCOMPARE(stripchar(" a b ", ' '), std::string("ab"));
}

// Fields count from 1, and neighbouring separators enclose an empty field: in "a,,c" field 2 is
// empty and field 3 is "c". An empty field and a field that does not exist both come back as an
// empty text.
void TextUtilTest::fieldofFields_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("second") << QByteArray("a,b,c") << 2 << QByteArray("b");
    QTest::newRow("last") << QByteArray("a,b,c") << 3 << QByteArray("c");
    QTest::newRow("beyond") << QByteArray("a,b,c") << 4 << QByteArray("");
    QTest::newRow("empty middle") << QByteArray("a,,c") << 2 << QByteArray("");
    QTest::newRow("after empty") << QByteArray("a,,c") << 3 << QByteArray("c");
    QTest::newRow("no separator") << QByteArray("abc") << 1 << QByteArray("abc");
    QTest::newRow("field zero") << QByteArray("abc") << 0 << QByteArray("");
    QTest::newRow("negative field") << QByteArray("a,b") << -1 << QByteArray("");
    QTest::newRow("trailing separator") << QByteArray("a,b,") << 3 << QByteArray("");
    QTest::newRow("leading separator") << QByteArray(",b") << 1 << QByteArray("");
    QTest::newRow("no separator second") << QByteArray("abc") << 2 << QByteArray("");
}

void TextUtilTest::fieldofFields() {
    QFETCH(QByteArray, text);
    QFETCH(int, field);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(fieldof(text.toStdString(), ',', field)), expected);
}

void TextUtilTest::rightafterCases() {
    // The cut is made at the last separator, which is what leaves the bare file name. Without any
    // separator the result is empty, not the whole text.
    QCOMPARE(rightafter("C:\\dir\\file.vgs", '\\'), std::string("file.vgs"));
    QCOMPARE(rightafter("C:\\dir\\", '\\'), std::string());
    QCOMPARE(rightafter("file.vgs", '\\'), std::string());
}

void TextUtilTest::nameValueLookup() {
    // The first matching line wins, whatever the letter case of its name. "fontsize =12" is passed
    // over because the blank belongs to the name, so the 12 comes from "FontSize=12" and not from
    // the later 99. In "a=b=c" the name ends at the first '='.
    NameValueList list({"novalue", "fontsize =12", "FontSize=12", "fontsize=99", "a=b=c"});
    QCOMPARE(list.value("fontsize"), std::string("12"));
    QCOMPARE(list.valueOr("FONTSIZE", "9"), std::string("12"));
    QCOMPARE(list.value("a"), std::string("b=c"));
    QCOMPARE(list.value("novalue"), std::string());
    QCOMPARE(list.valueOr("missing", "9"), std::string("9"));
    // A name that is present with nothing after the '=' counts as missing for valueOr, so the
    // default is returned.
    NameValueList empty({"fontsize="});
    QCOMPARE(empty.valueOr("fontsize", "9"), std::string("9"));
}

void TextUtilTest::nameValueSetting() {
    NameValueList list({"x=1", "Key=old", "key=second"});
    // Just the first match is replaced, and the line is written with the name as passed in:
    // "Key=old" becomes "key=new" in the same place, and "key=second" stays.
    list.setValue("key", "new");
    QCOMPARE(list.lines(), (std::vector<std::string>{"x=1", "key=new", "key=second"}));
    // An unknown name is appended, here as the fourth line, index 3.
    list.setValue("added", "v");
    QCOMPARE(list.at(3), std::string("added=v"));
    // Setting an empty value removes the first matching line instead of leaving "key=". The
    // duplicate "key=second" survives and is then the first match.
    list.setValue("key", "");
    QCOMPARE(list.lines(), (std::vector<std::string>{"x=1", "key=second", "added=v"}));
}

// CR LF, a lone CR and a lone LF are one break each. A break ends a line, so a final break adds no
// empty line after it: "a\r\nb" and "a\r\nb\r\n" both give two lines.
void TextUtilTest::lineSplitting_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QByteArray("") << QStringList{};
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("no final break") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("mixed") << QByteArray("a\rb\nc\r\n\r\nd") << QStringList{"a", "b", "c", "", "d"};
    QTest::newRow("lf cr is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("cr before cr lf") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("ends in a lone cr") << QByteArray("a\nb\r") << QStringList{"a", "b"};
    QTest::newRow("a lone cr") << QByteArray("\r") << QStringList{""};
    // Read from the left this is LF, CR LF, CR: three breaks and therefore three empty lines.
    QTest::newRow("only breaks") << QByteArray("\n\r\n\r") << QStringList{"", "", ""};
    QTest::newRow("nul is a byte") << QByteArray("a\0"
                                                 "b",
                                                 3)
                                   << QStringList{QString::fromLatin1("a\0b", 3)};
}

void TextUtilTest::lineSplitting() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, lines);
    const std::vector<std::string> got =
        splitLines(std::string_view(text.constData(), size_t(text.size())));
    QStringList gotList;
    // Latin-1 maps each byte to one character, so the comparison sees NUL and high bytes
    // unchanged.
    for (const auto& l : got)
        gotList << QString::fromLatin1(l.data(), qsizetype(l.size()));
    QCOMPARE(gotList, lines);
    // The views own no bytes, so text has to stay alive until they have been compared.
    const std::vector<std::string_view> views =
        splitLineViews(std::string_view(text.constData(), size_t(text.size())));
    QCOMPARE(std::vector<std::string>(views.begin(), views.end()), got);
    // Joining puts CR LF after every line, and splitting that gives the lines back.
    const std::string joined = joinLines(got);
    QVERIFY(isCrLfOnly(joined));
    QCOMPARE(splitLines(joined), got);
    // toCrLf adds no break at the end, unlike joinLines. For "a\r\nb" it gives 4 bytes while
    // joined has 6, so joined is cut to the same size before comparing.
    QCOMPARE(toCrLf(text.toStdString()), joined.substr(0, toCrLf(text.toStdString()).size()));
}

void TextUtilTest::settingsTextKeepsNul() {
    // A NUL is a byte of its line: the lines after it are not lost.
    const std::string bytes("a=1\r\nb=2\0c=3\r\nd=4\r\n", 19);
    const std::vector<std::string> lines{"a=1", std::string("b=2\0c=3", 7), "d=4"};
    QCOMPARE(parseSettingsText(bytes), lines);
    QCOMPARE(settingsText(lines), bytes);
    // Empty lines and lines without '=' are written out too, so they are not dropped when settings
    // are saved.
    QCOMPARE(settingsText({"a=1", "", "junk"}), std::string("a=1\r\n\r\njunk\r\n"));
}

void TextUtilTest::recentShifting() {
    const SamePathRule exact = [](const std::string& a, const std::string& b) { return a == b; };
    // Slots move by number and a gap moves with them: the empty recent0 leaves recent1 empty, and
    // the path in recent2 goes to recent3.
    NameValueList cur({"recent0=", "recent2=C:\\b.vgs", "other=1"});
    addRecentPath(cur, "C:\\new.vgs", exact);
    QCOMPARE(cur.value("recent0"), std::string("C:\\new.vgs"));
    QCOMPARE(cur.value("recent1"), std::string());
    QCOMPARE(cur.value("recent3"), std::string("C:\\b.vgs"));

    // Where the file system ignores letter case, another case is the same file.
    NameValueList dedupe;
    addRecentPath(dedupe, "C:\\A\\x.vgs", textutil::equalsIgnoringAsciiCase);
    addRecentPath(dedupe, "C:\\other.vgs", textutil::equalsIgnoringAsciiCase);
    // By now recent1 holds "C:\A\x.vgs", which matches. The old entry goes, the newly given
    // spelling takes recent0, and the other path moves to recent1, so recent2 stays empty.
    addRecentPath(dedupe, "c:\\a\\X.VGS", textutil::equalsIgnoringAsciiCase);
    QCOMPARE(dedupe.value("recent0"), std::string("c:\\a\\X.VGS"));
    QCOMPARE(dedupe.value("recent1"), std::string("C:\\other.vgs"));
    QCOMPARE(dedupe.value("recent2"), std::string());

    // Where it does not, Main.vgs and main.vgs are two files and both stay;
    // the same path again moves to the top.
    NameValueList twoFiles;
    addRecentPath(twoFiles, "/w/Main.vgs", exact);
    addRecentPath(twoFiles, "/w/main.vgs", exact);
    QCOMPARE(twoFiles.value("recent0"), std::string("/w/main.vgs"));
    QCOMPARE(twoFiles.value("recent1"), std::string("/w/Main.vgs"));
    addRecentPath(twoFiles, "/w/Main.vgs", exact);
    QCOMPARE(twoFiles.value("recent0"), std::string("/w/Main.vgs"));
    QCOMPARE(twoFiles.value("recent1"), std::string("/w/main.vgs"));
    QCOMPARE(twoFiles.value("recent2"), std::string());

    // The list keeps ten paths, recent0 to recent9. After f0 to f10 the oldest, f0, has dropped
    // out, and the count of 10 shows that no extra line is left behind.
    NameValueList eleven;
    for (int i = 0; i < 11; ++i)
        addRecentPath(eleven, "f" + std::to_string(i), exact);
    QCOMPARE(eleven.value("recent0"), std::string("f10"));
    QCOMPARE(eleven.value("recent9"), std::string("f1"));
    QCOMPARE(eleven.count(), 10);
}

// Beyond well-formed lead and continuation bytes, the check refuses longer encodings than needed,
// surrogates and values above U+10FFFF. The last two limits sit close to valid text: F4 8F BF BF
// is the highest code point and passes, F4 90 80 80 is one above it and fails.
void TextUtilTest::utf8Validation_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ascii") << QByteArray("plain text with enough bytes to skip") << true;
    QTest::newRow("two byte") << QByteArray("caf\xc3\xa9") << true;
    QTest::newRow("latin1") << QByteArray("caf\xe9") << false;
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << false;
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
    QTest::newRow("truncated") << QByteArray("abc\xe2\x82") << false;
    QTest::newRow("four byte") << QByteArray("\xf0\x9f\x98\x80") << true;
    QTest::newRow("three byte overlong") << QByteArray("\xe0\x80\xaf") << false;
    QTest::newRow("four byte overlong") << QByteArray("\xf0\x8f\xbf\xbf") << false;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
    // The literal is split because a hex escape takes every hex digit that follows, and "\x80b"
    // would be read as one escape.
    QTest::newRow("lone continuation") << QByteArray("a\x80"
                                                     "b")
                                       << false;
    // E2 announces three bytes, but C3 arrives where the third should be. The valid pair C3 A9
    // that follows does not rescue the text.
    QTest::newRow("cut by the next lead") << QByteArray("\xe2\x82\xc3\xa9") << false;
    QTest::newRow("NUL") << QByteArray("a\0"
                                       "b",
                                       3)
                         << true;
    QTest::newRow("highest") << QByteArray("\xf4\x8f\xbf\xbf") << true;
}

void TextUtilTest::utf8Validation() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(isValidUtf8(std::string_view(bytes.constData(), size_t(bytes.size()))), valid);
    // Fed in pieces of every size, cut anywhere, the verdict is the same.
    for (int piece = 1; piece <= 5; ++piece) {
        // A checker carries an unfinished sequence from one feed to the next, so each piece size
        // needs a fresh one. A text that stops inside a sequence, such as "abc" E2 82, can be
        // refused only at finish, since more bytes might have followed.
        Utf8Checker checker;
        for (int i = 0; i < bytes.size(); i += piece)
            checker.feed(std::string_view(bytes.constData() + i,
                                          size_t(qMin(piece, int(bytes.size()) - i))));
        QCOMPARE(checker.finish(), valid);
    }
}

QTEST_GUILESS_MAIN(TextUtilTest)
#include "tst_textutil.moc"
