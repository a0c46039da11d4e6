// Case-blind matching over document bytes.
#include "logic/text/casefold.h"

#include <QtTest>

#include <string>

using namespace std::string_literals;

// Lets std::string serve as a test column. It carries raw bytes, which the 8-bit and broken UTF-8
// rows need.
Q_DECLARE_METATYPE(std::string)

namespace {

// Maps one character to exactly one character; the find test hands it to the pattern as its
// folding function.
char32_t qtFold(char32_t c) {
    return QChar::toCaseFolded(c);
}

// Stands for npos in the signed offset columns.
constexpr qint64 kNone = -1;

} // namespace

class TestCaseFold : public QObject {
    Q_OBJECT
private slots:
    void onlyTwoCharactersFoldIntoAscii();
    void foldsBeyondAscii_data();
    void foldsBeyondAscii();
    void find_data();
    void find();
};

// The editor leaves ASCII find texts without these letters to the
// component's own search, which folds ASCII only.
void TestCaseFold::onlyTwoCharactersFoldIntoAscii() {
    // Runs through every code point above ASCII, so a Qt with newer Unicode tables that adds
    // another such character fails here.
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        // U+017F, the long s, folds to s and U+212A, the Kelvin sign, to k; these two are
        // expected.
        if (qtFold(c) < 0x80 && c != 0x17F && c != 0x212A)
            QFAIL(qPrintable(QString("U+%1 folds into ASCII").arg(uint(c), 4, 16, QChar('0'))));
    }
}

void TestCaseFold::foldsBeyondAscii_data() {
    QTest::addColumn<std::string>("what");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("beyond");
    // "counter" has neither s nor k, so no character outside ASCII can match any of its letters.
    QTest::newRow("UTF-8, other letters") << "counter"s << true << false;
    QTest::newRow("UTF-8, s and long s") << "visits"s << true << true;
    QTest::newRow("UTF-8, K and Kelvin sign") << "Kay"s << true << true;
    // The same letters as in the UTF-8 rows give false here, because neither the long s nor the
    // Kelvin sign exists as a Latin-1 byte.
    QTest::newRow("8-bit, ASCII") << "Kay visits"s << false << false;
    QTest::newRow("8-bit, e acute") << "caf\xe9"s << false << true;
}

void TestCaseFold::foldsBeyondAscii() {
    QFETCH(std::string, what);
    QFETCH(bool, utf8);
    QFETCH(bool, beyond);
    QCOMPARE(casefold::foldsBeyondAscii(what, utf8), beyond);
}

void TestCaseFold::find_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<std::string>("what");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    // Offsets count bytes and the end is exclusive: E9 is byte 0, the space byte 1, and the real
    // letter covers bytes 2 and 3, hence 2 to 4.
    QTest::newRow("UTF-8, a stray byte is no letter")
        << "\xe9 \xc3\xa9"s
        << "\xc3\x89"s << true << qint64(2) << qint64(4);
    // The text ends after the first byte of a two-byte character, which must not count as a match.
    QTest::newRow("UTF-8, a cut character") << "x\xc3"s
                                            << "\xc3\xa9"s << true << kNone << kNone;
    // The capital U+023A takes two bytes, its small letter U+2C65 three. The end must come from
    // the text matched, giving 2, and not from the length of the search text.
    QTest::newRow("UTF-8, a capital of another length")
        << "\xc8\xba"s
        << "\xe2\xb1\xa5"s << true << qint64(0) << qint64(2);
    QTest::newRow("8-bit, UTF-8 bytes are two letters") << "\xc3\x89"s
                                                        << "\xc3\xa9"s << false << kNone << kNone;
    // The capital of FF and the folded form of B5 both lie outside Latin-1, so each byte has to
    // match as itself.
    QTest::newRow("8-bit, y diaeresis and micro stay")
        << "\xff\xb5"s
        << "\xff\xb5"s << false << qint64(0) << qint64(2);
    // C0 to DE are 31 bytes; D7, the multiplication sign, is no letter and is left out, which
    // leaves 30.
    QTest::newRow("8-bit, every Latin-1 capital") << "\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca"
                                                     "\xcb\xcc\xcd\xce\xcf\xd0\xd1\xd2\xd3\xd4\xd5"
                                                     "\xd6\xd8\xd9\xda\xdb\xdc\xdd\xde"s
                                                  << "\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea"
                                                     "\xeb\xec\xed\xee\xef\xf0\xf1\xf2\xf3\xf4\xf5"
                                                     "\xf6\xf8\xf9\xfa\xfb\xfc\xfd\xfe"s
                                                  << false << qint64(0) << qint64(30);
}

void TestCaseFold::find() {
    QFETCH(std::string, text);
    QFETCH(std::string, what);
    QFETCH(bool, utf8);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    const casefold::Pattern pattern(what, utf8, qtFold);
    const casefold::Match match = pattern.find(text, 0);
    // npos is translated before the cast, so a failed search compares equal to kNone.
    QCOMPARE(match.start == casefold::Pattern::npos ? kNone : qint64(match.start), start);
    QCOMPARE(match.end == casefold::Pattern::npos ? kNone : qint64(match.end), end);
}

QTEST_GUILESS_MAIN(TestCaseFold)
#include "tst_casefold.moc"
