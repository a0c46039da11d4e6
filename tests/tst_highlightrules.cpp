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

QTEST_GUILESS_MAIN(TestHighlightRules)
#include "tst_highlightrules.moc"
