// Whole-line edits as pure rules: comment toggling, the lines a selection
// covers and line moves at the edges.
#include "logic/edit/linetransforms.h"

#include <QtTest>

namespace {

std::vector<std::string> split(const QByteArray& text) {
    std::vector<std::string> lines;
    for (const QByteArray& line : text.split('|'))
        lines.push_back(line.toStdString());
    return lines;
}

QByteArray join(const std::vector<std::string>& lines) {
    QByteArrayList parts;
    for (const std::string& line : lines)
        parts << QByteArray::fromStdString(line);
    return parts.join('|');
}

} // namespace

class TestLineTransforms : public QObject {
    Q_OBJECT
private slots:
    void toggleComment_data();
    void toggleComment();
    void coveredLines_data();
    void coveredLines();
    void moveLines_data();
    void moveLines();
};

void TestLineTransforms::toggleComment_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("toggled");
    // Toggling again gives the lines back: true where they were not all commented.
    QTest::addColumn<bool>("roundTrip");

    QTest::newRow("comments out at the line start")
        << QByteArray("a|  b") << QByteArray("#a|#  b") << true;
    QTest::newRow("comments in after the indentation")
        << QByteArray("#a|  #b|\t# c") << QByteArray("a|  b|\t c") << false;
    QTest::newRow("a mix is commented out, each line once more")
        << QByteArray("#a|b") << QByteArray("##a|#b") << true;
    QTest::newRow("blank lines stay, also between commented ones")
        << QByteArray("#a||  |#b") << QByteArray("a||  |b") << false;
    QTest::newRow("only blank lines: nothing to do")
        << QByteArray("|  ") << QByteArray("|  ") << true;
    QTest::newRow("a hash later in the line is not a comment start")
        << QByteArray("x # note") << QByteArray("#x # note") << true;
}

void TestLineTransforms::toggleComment() {
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, toggled);
    QFETCH(bool, roundTrip);
    std::vector<std::string> text = split(lines);
    linetransforms::toggleComment(text);
    QCOMPARE(join(text), toggled);
    if (roundTrip) {
        linetransforms::toggleComment(text);
        QCOMPARE(join(text), lines);
    }
}

void TestLineTransforms::coveredLines_data() {
    QTest::addColumn<int>("startLine");
    QTest::addColumn<int>("endLine");
    QTest::addColumn<int>("endColumn");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    QTest::newRow("caret only") << 3 << 3 << 0 << 3 << 3;
    QTest::newRow("inside one line") << 2 << 2 << 5 << 2 << 2;
    QTest::newRow("partial lines take them whole") << 1 << 3 << 2 << 1 << 3;
    QTest::newRow("ending at a line start leaves that line out") << 1 << 3 << 0 << 1 << 2;
}

void TestLineTransforms::coveredLines() {
    QFETCH(int, startLine);
    QFETCH(int, endLine);
    QFETCH(int, endColumn);
    QFETCH(int, first);
    QFETCH(int, last);
    const linetransforms::LineSpan span =
        linetransforms::coveredLines(startLine, endLine, endColumn);
    QCOMPARE(span.first, first);
    QCOMPARE(span.last, last);
}

void TestLineTransforms::moveLines_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("up");
    // The lines a..e before the move and after it; empty when nothing moves.
    QTest::addColumn<QByteArray>("moved");

    QTest::newRow("one line up") << 2 << 2 << true << QByteArray("a|c|b|d|e");
    QTest::newRow("one line down") << 2 << 2 << false << QByteArray("a|b|d|c|e");
    QTest::newRow("a block up") << 1 << 3 << true << QByteArray("b|c|d|a|e");
    QTest::newRow("a block down") << 1 << 3 << false << QByteArray("a|e|b|c|d");
    QTest::newRow("the first line up") << 0 << 0 << true << QByteArray();
    QTest::newRow("a block from the first line up") << 0 << 2 << true << QByteArray();
    QTest::newRow("the last line down") << 4 << 4 << false << QByteArray();
    QTest::newRow("the last line up") << 4 << 4 << true << QByteArray("a|b|c|e|d");
    QTest::newRow("the first line down") << 0 << 0 << false << QByteArray("b|a|c|d|e");
}

void TestLineTransforms::moveLines() {
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, up);
    QFETCH(QByteArray, moved);
    std::vector<std::string> text = split("a|b|c|d|e");
    linetransforms::LineSpan rewritten;
    const bool moves = linetransforms::moveLines({first, last}, int(text.size()), up, rewritten);
    QCOMPARE(moves, !moved.isEmpty());
    if (!moves)
        return;
    std::vector<std::string> part(text.begin() + rewritten.first,
                                  text.begin() + rewritten.last + 1);
    linetransforms::rotateForMove(part, up);
    std::copy(part.begin(), part.end(), text.begin() + rewritten.first);
    QCOMPARE(join(text), moved);
}

QTEST_GUILESS_MAIN(TestLineTransforms)
#include "tst_linetransforms.moc"
