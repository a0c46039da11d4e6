#include "logic/text/utf16units.h"

#include <QtTest>

// "Ä" is two bytes, "€" three, "𝄞" four (two UTF-16 units); \xFF starts no
// sequence; \xE2\x82 is a sequence cut short.
class Utf16UnitsTest : public QObject {
    Q_OBJECT
private slots:
    void counting_data();
    void counting();
    void offsetsRoundTrip_data();
    void offsetsRoundTrip();
    void prefixes_data();
    void prefixes();
};

void Utf16UnitsTest::counting_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("ab\r\n") << true << QString("ab\r\n");
    QTest::newRow("two and three bytes") << QByteArray("\xC3\x84x\xE2\x82\xAC") << true
                                         << QString::fromUtf8("\xC3\x84x\xE2\x82\xAC");
    QTest::newRow("beyond the BMP") << QByteArray("a\xF0\x9D\x84\x9E"
                                                  "b")
                                    << true
                                    << QString::fromUtf8("a\xF0\x9D\x84\x9E"
                                                         "b");
    QTest::newRow("stray byte") << QByteArray("a\xFF"
                                              "b")
                                << true << QString("a\uFFFDb");
    QTest::newRow("cut sequence") << QByteArray("\xE2\x82"
                                                "b")
                                  << true << QString("\uFFFD\uFFFDb");
    QTest::newRow("latin-1") << QByteArray("\xC4\xE9\xFF") << false
                             << QString::fromLatin1("\xC4\xE9\xFF");
    QTest::newRow("utf-8 bytes as latin-1")
        << QByteArray("\xC3\x84") << false << QString::fromLatin1("\xC3\x84");
}

void Utf16UnitsTest::counting() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QString, text);
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    QCOMPARE(QString::fromStdU16String(utf16Text(view, utf8)), text);
    QCOMPARE(utf16Units(view, utf8), size_t(text.size()));
}

void Utf16UnitsTest::offsetsRoundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("byte");
    QTest::newRow("start") << QByteArray("\xC3\x84"
                                         "b")
                           << true << 0 << 0;
    QTest::newRow("after a two-byte letter") << QByteArray("\xC3\x84"
                                                           "b")
                                             << true << 1 << 2;
    QTest::newRow("end") << QByteArray("\xC3\x84"
                                       "b")
                         << true << 2 << 3;
    QTest::newRow("past the end") << QByteArray("\xC3\x84"
                                                "b")
                                  << true << 9 << 3;
    QTest::newRow("after a pair") << QByteArray("\xF0\x9D\x84\x9E"
                                                "b")
                                  << true << 2 << 4;
    QTest::newRow("inside a pair") << QByteArray("x\xF0\x9D\x84\x9E"
                                                 "b")
                                   << true << 2 << 1;
    QTest::newRow("after a stray byte") << QByteArray("\xFF\xC3\x84") << true << 1 << 1;
    QTest::newRow("latin-1") << QByteArray("\xC3\x84"
                                           "b")
                             << false << 1 << 1;
}

void Utf16UnitsTest::offsetsRoundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(int, units);
    QFETCH(int, byte);
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    QCOMPARE(byteAfterUtf16Units(view, size_t(units), utf8), size_t(byte));
    // Back from the byte: the units before it, at most those asked for.
    const size_t back = utf16Units(view.substr(0, size_t(byte)), utf8);
    QVERIFY(back <= size_t(units));
    QCOMPARE(byteAfterUtf16Units(view, back, utf8), size_t(byte));
}

void Utf16UnitsTest::prefixes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QByteArray>("prefix");
    QTest::newRow("fits") << QByteArray("abc") << true << 5 << QByteArray("abc");
    QTest::newRow("ascii cut") << QByteArray("abc") << true << 2 << QByteArray("ab");
    QTest::newRow("before a split letter")
        << QByteArray("a\xE2\x82\xAC") << true << 3 << QByteArray("a");
    QTest::newRow("stray bytes cut anywhere")
        << QByteArray("\xFF\xFF\xFF") << true << 2 << QByteArray("\xFF\xFF");
    QTest::newRow("latin-1 cut anywhere")
        << QByteArray("a\xE2\x82\xAC") << false << 3 << QByteArray("a\xE2\x82");
}

void Utf16UnitsTest::prefixes() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(int, limit);
    QFETCH(QByteArray, prefix);
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    const std::string_view got = characterPrefix(view, size_t(limit), utf8);
    QCOMPARE(QByteArray(got.data(), qsizetype(got.size())), prefix);
}

QTEST_GUILESS_MAIN(Utf16UnitsTest)
#include "tst_utf16units.moc"
