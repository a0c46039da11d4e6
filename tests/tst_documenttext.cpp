#include "logic/analysis/scriptmodel.h"
#include "server/documenttext.h"

#include <QtTest>

#include <string>
#include <vector>

using lsp::DocumentText;
using lsp::PositionEncoding;

namespace {

// Every text of up to `length` bytes drawn from `alphabet`.
std::vector<std::string> textsOf(const std::string& alphabet, size_t length) {
    std::vector<std::string> out{""};
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].size() < length)
            for (const char c : alphabet)
                out.push_back(out[i] + c);
    return out;
}

} // namespace

class TestDocumentText : public QObject {
    Q_OBJECT
private slots:
    void lineStartsFollowEveryEdit();
    void offsetsOfPositions_data();
    void offsetsOfPositions();
    void aBuildKeepsItsCopy();
};

// Every edit of every short text made of CR, LF and a letter, whatever
// breaks it joins, splits or removes, leaves the same line starts as a scan
// of the whole new text.
void TestDocumentText::lineStartsFollowEveryEdit() {
    const std::vector<std::string> texts = textsOf("a\r\n", 5);
    const std::vector<std::string> insertions = textsOf("a\r\n", 2);
    for (const std::string& text : texts)
        for (size_t from = 0; from <= text.size(); ++from)
            for (size_t removed = 0; from + removed <= text.size(); ++removed)
                for (const std::string& inserted : insertions) {
                    std::vector<size_t> starts = scriptmodel::lineStarts(text);
                    std::string edited = text;
                    edited.replace(from, removed, inserted);
                    lsp::updateLineStarts(starts, edited, from, removed, inserted.size());
                    if (starts != scriptmodel::lineStarts(edited))
                        QFAIL(qPrintable(QStringLiteral("%1 at %2, %3 removed, %4 inserted")
                                             .arg(QString::fromStdString(text).toUtf8().toHex())
                                             .arg(from)
                                             .arg(removed)
                                             .arg(QByteArray::fromStdString(inserted).toHex())));
                }
}

void TestDocumentText::offsetsOfPositions_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("character");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<int>("offset");
    // "ä𝄞b\r\nx\xff" : a line of 2 + 4 + 1 bytes, then one with a byte that is
    // no UTF-8.
    QTest::newRow("after the surrogate pair") << 0 << 3 << false << 6;
    QTest::newRow("inside the surrogate pair") << 0 << 2 << false << 2;
    QTest::newRow("utf-8 bytes") << 0 << 6 << true << 6;
    QTest::newRow("inside a utf-8 sequence") << 0 << 1 << true << 0;
    QTest::newRow("past the line's end") << 0 << 40 << false << 7;
    QTest::newRow("an invalid byte counts one") << 1 << 2 << false << 11;
    QTest::newRow("past the last line") << 7 << 0 << false << 11;
}

void TestDocumentText::offsetsOfPositions() {
    QFETCH(int, line);
    QFETCH(int, character);
    QFETCH(bool, utf8);
    QFETCH(int, offset);
    const DocumentText text(std::string("\xc3\xa4\xf0\x9d\x84\x9e"
                                        "b\r\nx\xff"));
    QCOMPARE(int(text.offsetOf(line, character,
                               utf8 ? PositionEncoding::utf8 : PositionEncoding::utf16)),
             offset);
}

void TestDocumentText::aBuildKeepsItsCopy() {
    DocumentText text(std::string("one\ntwo\n"));
    const std::shared_ptr<const std::string> held = text.shared();
    text.replace(4, 7, "2");
    QCOMPARE(*held, std::string("one\ntwo\n"));
    QCOMPARE(text.text(), std::string("one\n2\n"));
    QCOMPARE(text.lineCount(), 3);
}

QTEST_GUILESS_MAIN(TestDocumentText)
#include "tst_documenttext.moc"
