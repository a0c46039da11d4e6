// Document bytes as shown text: UTF-8 where the text is UTF-8, one character
// a byte otherwise, with no byte lost.
#include "platform/showntext.h"

#include <QtTest>

class ShownTextTest : public QObject {
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
};

// asTold is the result with the utf8 flag passed in, asFound the result from the bytes alone. For
// C3 A9 with the flag false, asTold holds two characters, U+00C3 and U+00E9's second byte as
// U+00A9, while asFound holds the single U+00E9.
void ShownTextTest::decodes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("asTold");
    QTest::addColumn<QString>("asFound");
    const QString eAcute(QChar(0xE9));
    QTest::newRow("empty") << QByteArray() << true << QString() << QString();
    QTest::newRow("ASCII") << QByteArray("abc") << false << "abc"
                           << "abc";
    QTest::newRow("UTF-8 text") << QByteArray("caf\xC3\xA9") << true << "caf" + eAcute
                                << "caf" + eAcute;
    QTest::newRow("UTF-8 bytes in an 8-bit text")
        << QByteArray("caf\xC3\xA9") << false << QString("caf") + QChar(0xC3) + QChar(0xA9)
        << "caf" + eAcute;
    QTest::newRow("8-bit bytes are one character each")
        << QByteArray("\xE9t\xE9") << false << eAcute + "t" + eAcute << eAcute + "t" + eAcute;
    // The explicit length 3 is needed, since a QByteArray built from the bare literal would end at
    // the NUL and hold just "a".
    QTest::newRow("a NUL is kept") << QByteArray("a\0b", 3) << true << QString("a") + QChar(0) + "b"
                                   << QString("a") + QChar(0) + "b";
}

void ShownTextTest::decodes() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QString, asTold);
    QFETCH(QString, asFound);
    // Pointer and size are handed over together so that a NUL inside the bytes does not end the
    // view.
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    QCOMPARE(shownText(view, utf8), asTold);
    QCOMPARE(shownText(view), asFound);
}

QTEST_MAIN(ShownTextTest)
#include "tst_showntext.moc"
