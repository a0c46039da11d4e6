#include "logic/edit/highlightrules.h"

#include <QtTest>

using highlight::Run;

namespace {

// Runs written as "K0+15 N17+2": style letter, start, "+", length.
QString describe(const std::vector<Run>& runs) {
    QStringList parts;
    for (const Run& r : runs) {
        const char letter = "PCNKI"[r.style];
        parts << QStringLiteral("%1%2+%3").arg(QChar(letter)).arg(r.start).arg(r.length);
    }
    return parts.join(' ');
}

} // namespace

class TestHighlightRules : public QObject {
    Q_OBJECT
private slots:
    void styleLine_data();
    void styleLine();
    void foldLevels_data();
    void foldLevels();
};

void TestHighlightRules::styleLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("runs");

    QTest::newRow("declaring word with blanks and capitals")
        << QByteArray("Define Constant (10, max hp)") << "K0+15 N17+2";
    QTest::newRow("words glued together") << QByteArray("globalvariable(5,score)") << "K0+14 N15+1";
    QTest::newRow("tab inside a word")
        << QByteArray("define\tscript (1, a, none)") << "K0+13 N15+1";
    QTest::newRow("begin and end words")
        << QByteArray("variable, BEGIN, x, End") << "K0+8 K10+5 K20+3";
    QTest::newRow("script header") << QByteArray("script, fight, who, begin") << "K0+6 K20+5";
    QTest::newRow("word that only starts like a keyword")
        << QByteArray("scripts, endless, include2") << "";
    QTest::newRow("declaring word and name in one token") << QByteArray("script fight") << "";
    QTest::newRow("whole line comment") << QByteArray("# define constant (1, x)") << "C0+24";
    QTest::newRow("comment after code") << QByteArray("include lib.vgi # the library") << "C16+13";
    QTest::newRow("include as its own token") << QByteArray("include, lib.vgi") << "K0+7";
    QTest::newRow("negative and decimal numbers") << QByteArray("x = -1 + 2.5 * 3.") << "N4+2 N9+3";
    QTest::newRow("hexadecimal numbers") << QByteArray("$1F, 0x2a, 0xg, $") << "N0+3 N5+4";
    QTest::newRow("double dash delimits, single dash does not")
        << QByteArray("5--3, 4-2") << "N0+1 N3+1";
    QTest::newRow("reference item, case and blanks ignored")
        << QByteArray("Set Variable(x, 1)") << "I0+12 N16+1";
    QTest::newRow("item written in capitals is not found") << QByteArray("ShowText(\"hi\")") << "";
    QTest::newRow("keyword wins over an item of the same name") << QByteArray("end") << "K0+3";
    QTest::newRow("empty line") << QByteArray("") << "";
    QTest::newRow("only delimiters") << QByteArray(",,()--==") << "";
    QTest::newRow("hash inside what looks like a number") << QByteArray("12#34") << "N0+2 C2+3";
    QTest::newRow("bytes above 127 are ordinary") << QByteArray("\xe9t\xe9, 7") << "N5+1";
}

void TestHighlightRules::styleLine() {
    QFETCH(QByteArray, line);
    QFETCH(QString, runs);
    const highlight::NameSet items = {"setvariable", "end", "ShowText"};
    std::vector<Run> got;
    highlight::styleLine(std::string_view(line.constData(), size_t(line.size())), &items, got);
    QCOMPARE(describe(got), runs);
}

// A script's lines, one "|" apart, folded in turn: each line's level, "h"
// after a header, the levels blank-separated. The styling pass must give the
// same levels as the quick pass.
void TestHighlightRules::foldLevels_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("levels");

    QTest::newRow("begin and end")
        << QByteArray("define script, begin|  7, a, 0|end|x") << "0h 1 1 0";
    QTest::newRow("nested blocks, words in any case")
        << QByteArray("BEGIN|Be gin|end|End|after") << "0h 1h 2 1 0";
    QTest::newRow("script header spread over lines")
        << QByteArray("script, fight,|  who,|begin|  x|end|y") << "0h 1 1 1 1 0";
    QTest::newRow("script header and begin on one line")
        << QByteArray("script, fight, begin|  x|end") << "0h 1 1";
    QTest::newRow("script header ended by end")
        << QByteArray("script, a|end|begin|end") << "0h 1 0h 1";
    QTest::newRow("parenthesised list over lines")
        << QByteArray("global variable (1, a,|  2, b)|x") << "0h 1 0";
    QTest::newRow("parentheses closed on their own line") << QByteArray("(a, (b)|)") << "0h 1";
    QTest::newRow("comments and words that only look alike")
        << QByteArray("# begin|endless, beginner, scripts|x # (") << "0 0 0";
    QTest::newRow("unmatched end stays at the base level")
        << QByteArray("end|)|begin|x") << "0 0 0h 1";
    QTest::newRow("end and begin on one line keep the depth")
        << QByteArray("begin|end, begin|x|end") << "0h 1 1 1";
    QTest::newRow("tokens glued by delimiters")
        << QByteArray("definescript,begin,(1,a)|end") << "0h 1";
}

void TestHighlightRules::foldLevels() {
    QFETCH(QByteArray, script);
    QFETCH(QString, levels);
    highlight::FoldState quick, styled;
    std::vector<Run> runs;
    QStringList quickLevels, styledLevels;
    for (const QByteArray& line : script.split('|')) {
        const std::string_view text(line.constData(), size_t(line.size()));
        const highlight::LineFold fold = highlight::foldLine(text, quick);
        quickLevels << QString::number(fold.level) + (fold.header ? "h" : "");
        const int level = styled.depth;
        highlight::styleLine(text, nullptr, runs, &styled);
        styledLevels << QString::number(level) + (styled.depth > level ? "h" : "");
        QCOMPARE(styled, quick);
    }
    QCOMPARE(quickLevels.join(' '), levels);
    QCOMPARE(styledLevels.join(' '), levels);
}

QTEST_GUILESS_MAIN(TestHighlightRules)
#include "tst_highlightrules.moc"
