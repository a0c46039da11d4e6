// Runs of plain paragraphs joined with line breaks, nothing else touched.
#include "logic/text/paragraphjoin.h"

#include <QtTest>

class TestParagraphJoin : public QObject {
    Q_OBJECT
private slots:
    void join_data();
    void join();
};

void TestParagraphJoin::join_data() {
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("a run, three lines a paragraph")
        << QByteArray("<p>1</p>\r\n<p>2</p>\r\n<p>3</p>\r\n<p>4</p>\r\n")
        << QByteArray("<p>1<br>2<br>3</p>\r\n<p>4</p>\r\n");
    QTest::newRow("blanks of any kind between")
        << QByteArray("<p>1</p> \t\n<p>2</p>") << QByteArray("<p>1<br>2</p>");
    QTest::newRow("letter case") << QByteArray("<P>1</P><p>2</P>") << QByteArray("<P>1<br>2</P>");
    QTest::newRow("a paragraph with attributes stays one")
        << QByteArray("<p>1</p><p align=\"right\">2</p><p>3</p>")
        << QByteArray("<p>1</p><p align=\"right\">2</p><p>3</p>");
    QTest::newRow("text or another block between")
        << QByteArray("<p>1</p>x<p>2</p><div>d</div><p>3</p><p>4</p>")
        << QByteArray("<p>1</p>x<p>2</p><div>d</div><p>3<br>4</p>");
    QTest::newRow("links and formatting inside")
        << QByteArray("<p><a href=\"g.vgs#1\">one</a></p><p><b>two</b></p>")
        << QByteArray("<p><a href=\"g.vgs#1\">one</a><br><b>two</b></p>");
    QTest::newRow("no paragraphs") << QByteArray("a<br/>b</pre>") << QByteArray("a<br/>b</pre>");
    QTest::newRow("a page that ends early")
        << QByteArray("<p>1</p>\r\n<") << QByteArray("<p>1</p>\r\n<");
    QTest::newRow("preformatted lines, breaks at the ends kept")
        << QByteArray("<p>1</p><pre>\na\r\nb\n\nc\n</pre><p>2</p><p>3</p>")
        << QByteArray("<p>1</p><pre>\na<br/>b<br/><br/>c\n</pre><p>2<br>3</p>");
    QTest::newRow("preformatted with attributes, unclosed")
        << QByteArray("<pre class=\"x\">a\nb</pre><pre>a\nb")
        << QByteArray("<pre class=\"x\">a<br/>b</pre><pre>a\nb");
    QTest::newRow("a tag that only starts alike")
        << QByteArray("<prefix>a\nb</prefix>") << QByteArray("<prefix>a\nb</prefix>");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestParagraphJoin::join() {
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, expected);
    const std::string joined = paragraphjoin::join(std::string_view(html.data(), html.size()), 3);
    QCOMPARE(QByteArray::fromStdString(joined), expected);
}

QTEST_GUILESS_MAIN(TestParagraphJoin)
#include "tst_paragraphjoin.moc"
