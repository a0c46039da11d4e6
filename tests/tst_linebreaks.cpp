// A file's own line breaks: counting them while a text arrives in pieces, and
// writing a CR LF text back with them; the wide encodings refused at open.
#include "logic/text/linebreaks.h"
#include "logic/text/lines.h"
#include "logic/text/textencoding.h"

#include <QtTest>

#include <string>
#include <vector>

Q_DECLARE_METATYPE(LineBreakStyle)

namespace {

std::string bytesOf(const QByteArray& a) {
    return std::string(a.constData(), size_t(a.size()));
}

LineBreakCounter countInPieces(const std::string& text, size_t cut, size_t step) {
    LineBreakCounter counter;
    counter.feed(std::string_view(text).substr(0, cut));
    for (size_t i = cut; i < text.size(); i += step)
        counter.feed(std::string_view(text).substr(i, step));
    counter.finish();
    return counter;
}

std::string writeInPieces(const std::string& text, LineBreakStyle style, size_t cut,
                          size_t bufferSize) {
    std::string out;
    LineBreakWriter writer(
        style,
        [&](std::string_view bytes) {
            // No piece handed on is larger than the buffer, none is empty.
            QVERIFY(!bytes.empty() && bytes.size() <= bufferSize);
            out.append(bytes);
        },
        bufferSize);
    writer.feed(std::string_view(text).substr(0, cut));
    writer.feed(std::string_view(text).substr(cut));
    writer.finish();
    return out;
}

} // namespace

class LineBreaksTest : public QObject {
    Q_OBJECT
private slots:
    void counting_data();
    void counting();
    void countingLongTextsAsAPlainLoop();
    void writing_data();
    void writing();
    void wholeDocumentInPieces();
    void wideEncodings_data();
    void wideEncodings();
};

void LineBreaksTest::counting_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("crlf");
    QTest::addColumn<int>("cr");
    QTest::addColumn<int>("lf");
    QTest::addColumn<int>("longest");
    QTest::addColumn<LineBreakStyle>("style");
    const auto CrLf = LineBreakStyle::CrLf, Lf = LineBreakStyle::Lf, Cr = LineBreakStyle::Cr;
    QTest::newRow("empty") << QByteArray() << 0 << 0 << 0 << 0 << CrLf;
    QTest::newRow("no break") << QByteArray("abc") << 0 << 0 << 0 << 3 << CrLf;
    QTest::newRow("crlf") << QByteArray("ab\r\ncdef\r\n") << 2 << 0 << 0 << 4 << CrLf;
    QTest::newRow("lf") << QByteArray("a\nbcd\n\nx") << 0 << 0 << 3 << 3 << Lf;
    QTest::newRow("cr") << QByteArray("a\rb\r") << 0 << 2 << 0 << 1 << Cr;
    QTest::newRow("lf cr is two breaks") << QByteArray("a\n\rb") << 0 << 1 << 1 << 1 << CrLf;
    QTest::newRow("cr cr lf") << QByteArray("\r\r\n") << 1 << 1 << 0 << 0 << CrLf;
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << 1 << 1 << 1 << 1 << CrLf;
    QTest::newRow("nul bytes") << QByteArray("\0\0\n\0", 4) << 0 << 0 << 1 << 2 << Lf;
    QTest::newRow("longest last") << QByteArray("a\nbbbbb") << 0 << 0 << 1 << 5 << Lf;
}

void LineBreaksTest::counting() {
    QFETCH(QByteArray, text);
    QFETCH(int, crlf);
    QFETCH(int, cr);
    QFETCH(int, lf);
    QFETCH(int, longest);
    QFETCH(LineBreakStyle, style);
    const std::string t = bytesOf(text);
    // Whole, and cut at every place (between a CR and its LF too), and a byte at a time.
    for (size_t cut = 0; cut <= t.size(); ++cut) {
        for (size_t step : {size_t(1), t.size() + 1}) {
            const LineBreakCounter c = countInPieces(t, cut, step);
            const QByteArray where = QByteArray::number(qulonglong(cut));
            QVERIFY2(c.crLf() == size_t(crlf), where);
            QVERIFY2(c.loneCr() == size_t(cr), where);
            QVERIFY2(c.loneLf() == size_t(lf), where);
            QVERIFY2(c.longestLine() == size_t(longest), where);
            QVERIFY2(c.style() == style, where);
        }
    }
}

// Texts that span many of the counter's 64-byte blocks, with breaks of
// every kind at every place in them, against a byte-at-a-time count.
void LineBreaksTest::countingLongTextsAsAPlainLoop() {
    uint32_t seed = 7;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 200; ++round) {
        const size_t length = next() % 400;
        const unsigned density = 1 + next() % 40; // one byte in this many is a break
        std::string text;
        for (size_t i = 0; i < length; ++i) {
            const unsigned r = next() % (2 * density);
            text.push_back(r == 0 ? '\r' : r == 1 ? '\n' : char('a' + r % 26));
        }
        size_t crlf = 0, cr = 0, lf = 0, longest = 0, line = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n') {
                longest = std::max(longest, ++line);
                continue;
            }
            line = 0;
            if (text[i] == '\n')
                ++lf;
            else if (i + 1 < text.size() && text[i + 1] == '\n')
                ++crlf, ++i;
            else
                ++cr;
        }
        for (size_t cut = 0; cut <= text.size(); cut += 1 + next() % 7) {
            for (size_t step : {size_t(63), size_t(64), size_t(65), text.size() + 1}) {
                const LineBreakCounter c = countInPieces(text, cut, step);
                const QByteArray where = QByteArray::fromStdString(text).toPercentEncoding() +
                                         " cut " + QByteArray::number(qulonglong(cut)) + " step " +
                                         QByteArray::number(qulonglong(step));
                QVERIFY2(c.crLf() == crlf && c.loneCr() == cr && c.loneLf() == lf &&
                             c.longestLine() == longest,
                         where);
            }
        }
    }
}

void LineBreaksTest::writing_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<LineBreakStyle>("style");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("crlf to lf") << QByteArray("a\r\nb\r\n") << LineBreakStyle::Lf
                                << QByteArray("a\nb\n");
    QTest::newRow("crlf to cr") << QByteArray("a\r\n\r\nb") << LineBreakStyle::Cr
                                << QByteArray("a\r\rb");
    QTest::newRow("lone breaks take the style too")
        << QByteArray("a\rb\nc\r\n") << LineBreakStyle::Lf << QByteArray("a\nb\nc\n");
    QTest::newRow("to crlf") << QByteArray("a\rb\n\r\n") << LineBreakStyle::CrLf
                             << QByteArray("a\r\nb\r\n\r\n");
    QTest::newRow("nul and high bytes kept")
        << QByteArray("\0\xff\r\n\x80\0", 6) << LineBreakStyle::Lf
        << QByteArray("\0\xff\n\x80\0", 5);
    QTest::newRow("cr at the very end")
        << QByteArray("a\r") << LineBreakStyle::Lf << QByteArray("a\n");
    QTest::newRow("empty") << QByteArray() << LineBreakStyle::Cr << QByteArray();
}

void LineBreaksTest::writing() {
    QFETCH(QByteArray, text);
    QFETCH(LineBreakStyle, style);
    QFETCH(QByteArray, written);
    const std::string t = bytesOf(text);
    QCOMPARE(QByteArray::fromStdString(withLineBreaks(t, style)), written);
    // Cut anywhere, into buffers of any size.
    for (size_t cut = 0; cut <= t.size(); ++cut)
        for (size_t buffer : {size_t(1), size_t(2), size_t(3), size_t(64)})
            QCOMPARE(QByteArray::fromStdString(writeInPieces(t, style, cut, buffer)), written);
}

void LineBreaksTest::wholeDocumentInPieces() {
    // A document of a few megabytes around its gap, the gap between a CR and its LF:
    // written back as buffers of at most a megabyte that give the file's own bytes.
    std::string lf;
    for (int i = 0; lf.size() < (size_t(3) << 20); ++i)
        lf += "line " + std::to_string(i) + (i % 100 ? "" : std::string(5000, 'w')) + "\n";
    const std::string held = toCrLf(lf);
    const size_t gap = held.find("\r\n", held.size() / 2) + 1;
    const std::vector<std::string> pieces =
        withLineBreaks({std::string_view(held).substr(0, gap), std::string_view(held).substr(gap)},
                       LineBreakStyle::Lf);
    QVERIFY(pieces.size() >= 3);
    std::string joined;
    for (const std::string& piece : pieces) {
        QVERIFY(piece.size() <= (size_t(1) << 20));
        joined += piece;
    }
    QVERIFY(joined == lf);
}

void LineBreaksTest::wideEncodings_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("utf-16 le") << QByteArray("\xff\xfe"
                                             "a\0",
                                             4)
                               << "UTF-16";
    QTest::newRow("utf-16 be") << QByteArray("\xfe\xff\0a", 4) << "UTF-16";
    QTest::newRow("utf-32 le") << QByteArray("\xff\xfe\0\0a\0\0\0", 8) << "UTF-32";
    QTest::newRow("utf-32 be") << QByteArray("\0\0\xfe\xff", 4) << "UTF-32";
    QTest::newRow("utf-16 mark alone") << QByteArray("\xff\xfe") << "UTF-16";
    QTest::newRow("utf-8 mark") << QByteArray("\xef\xbb\xbf"
                                              "a")
                                << QString();
    QTest::newRow("8-bit text") << QByteArray("\xff\xfd") << QString();
    QTest::newRow("nul bytes") << QByteArray("\0\0\0\0", 4) << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void LineBreaksTest::wideEncodings() {
    QFETCH(QByteArray, head);
    QFETCH(QString, encoding);
    const char* found = wideUnicodeEncoding(bytesOf(head));
    QCOMPARE(found ? QString::fromLatin1(found) : QString(), encoding);
}

QTEST_GUILESS_MAIN(LineBreaksTest)
#include "tst_linebreaks.moc"
