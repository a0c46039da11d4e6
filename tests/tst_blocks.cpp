// Blocks and the block transforms, as pure functions on byte strings.
#include "logic/edit/blocks.h"

#include <QtTest>

#include <algorithm>
#include <string>

using blocks::Lines;
using namespace std::string_literals;

// Lets test data columns hold these types, which QFETCH reads back by type.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(Lines)

namespace {

// A case-blind ASCII order, enough to show the frame around the sort.
bool asciiLess(const std::string& a, const std::string& b) {
    // "A" and "a" compare equal here, so a stable sort leaves them in the order they came.
    return QByteArray::fromStdString(a).toLower() < QByteArray::fromStdString(b).toLower();
}

// Takes the selection through the whole path: split into lines, transformed, joined again. The
// case commands work on the block directly; the others hand transformLines a function that edits
// the lines in place. An unknown command aborts the run.
std::string runCommand(const QString& command, const std::string& selected) {
    const Lines block = blocks::fromSelection(selected);
    Lines result;
    if (command == "upper")
        result = blocks::toUpperBlock(block);
    else if (command == "lower")
        result = blocks::toLowerBlock(block);
    else if (command == "sort")
        result = blocks::transformLines(
            block, [](Lines& l) { std::stable_sort(l.begin(), l.end(), asciiLess); });
    else if (command == "strip")
        result = blocks::transformLines(block, blocks::stripBlankLines);
    else if (command == "indent")
        result = blocks::transformLines(block, blocks::indentLines);
    else if (command == "unindent")
        result = blocks::transformLines(block, blocks::unindentLines);
    else
        qFatal("unknown command");
    return blocks::toText(result);
}

} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which then runs once
// for every row.
class TestBlocks : public QObject {
    Q_OBJECT
private slots:
    void selectionRoundTrip_data();
    void selectionRoundTrip();
    void blockFile_data();
    void blockFile();
    void breakremover_data();
    void breakremover();
    void transform_data();
    void transform();
    void frameSplitsLinesHoldingBreaks();
    void sortByKeys_data();
    void sortByKeys();
};

// A selection with n breaks makes n + 1 lines: "a\r\nb\r\n" has two and gives "a", "b" and an
// empty line. An empty selection is the exception and gives no lines at all.
void TestBlocks::selectionRoundTrip_data() {
    QTest::addColumn<std::string>("selected");
    QTest::addColumn<Lines>("block");
    QTest::newRow("nothing selected") << ""s << Lines{};
    QTest::newRow("inside one line") << "bc"s << Lines{"bc"};
    QTest::newRow("whole lines get the closing empty line") << "a\r\nb\r\n"s << Lines{"a", "b", ""};
    QTest::newRow("partial first and last lines") << "cd\r\nef\r\ngh"s << Lines{"cd", "ef", "gh"};
    QTest::newRow("one line break") << "\r\n"s << Lines{"", ""};
    QTest::newRow("empty lines at the end") << "a\r\n\r\n"s << Lines{"a", "", ""};
    // The s suffix keeps the full length of 6 bytes; a plain literal would end at the first NUL.
    QTest::newRow("NUL is an ordinary byte") << "a\0b\r\n\0"s << Lines{"a\0b"s, "\0"s};
}

// Checks both directions, so splitting and joining must lose nothing.
void TestBlocks::selectionRoundTrip() {
    QFETCH(std::string, selected);
    QFETCH(Lines, block);
    QCOMPARE(blocks::fromSelection(selected), block);
    QCOMPARE(blocks::toText(block), selected);
}

// Unlike a selection, a file may use any style of line break, and its last line may lack one. The
// text inserted has CR LF throughout and a break after the last line.
void TestBlocks::blockFile_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<std::string>("inserted");
    QTest::newRow("no break after the last line") << "a\r\nb"s
                                                  << "a\r\nb\r\n"s;
    QTest::newRow("CR LF at the end") << "a\r\nb\r\n"s
                                      << "a\r\nb\r\n"s;
    QTest::newRow("LF only") << "a\nb\n"s
                             << "a\r\nb\r\n"s;
    QTest::newRow("CR only") << "a\rb\r"s
                             << "a\r\nb\r\n"s;
    QTest::newRow("empty file inserts nothing") << ""s
                                                << ""s;
    // The third break stands for an empty line of its own, so it is kept and no further one is
    // added.
    QTest::newRow("written block with its closing empty line") << "a\r\nb\r\n\r\n"s
                                                               << "a\r\nb\r\n\r\n"s;
    QTest::newRow("binary with NUL") << "\0\x01\xff\r\n\x7f"s
                                     << "\0\x01\xff\r\n\x7f\r\n"s;
}

void TestBlocks::blockFile() {
    QFETCH(std::string, bytes);
    QFETCH(std::string, inserted);
    QCOMPARE(blocks::toText(blocks::fromFile(bytes)), inserted);
}

// One CR LF goes only when the text ends in two of them: "a\r\n\r\n" becomes "a\r\n", while
// "a\r\n" stays as it is.
void TestBlocks::breakremover_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<std::string>("result");
    QTest::addColumn<bool>("removed");
    QTest::newRow("closing empty line") << "a\r\n\r\n"s
                                        << "a\r\n"s << true;
    QTest::newRow("only two breaks") << "\r\n\r\n"s
                                     << "\r\n"s << true;
    QTest::newRow("one break") << "a\r\n"s
                               << "a\r\n"s << false;
    // Three bytes, one fewer than the ending looked for.
    QTest::newRow("short text") << "\r\n\r"s
                                << "\r\n\r"s << false;
    QTest::newRow("empty") << ""s
                           << ""s << false;
    QTest::newRow("LF LF is not CR LF CR LF") << "a\n\n\n\n"s
                                              << "a\n\n\n\n"s << false;
}

void TestBlocks::breakremover() {
    QFETCH(std::string, text);
    QFETCH(std::string, result);
    QFETCH(bool, removed);
    // Starts as the opposite of the expected value, so the row fails if breakremover leaves the
    // flag unset.
    bool wasRemoved = !removed;
    QCOMPARE(blocks::breakremover(text, wasRemoved), result);
    QCOMPARE(wasRemoved, removed);
}

void TestBlocks::transform_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<std::string>("selected");
    QTest::addColumn<std::string>("result");

    // An empty selection has to stay empty under every command, even indent, which does put a
    // space on an empty line inside a block.
    for (const char* command : {"upper", "lower", "sort", "strip", "indent", "unindent"})
        QTest::addRow("%s: nothing selected", command) << command << ""s
                                                       << ""s;

    // Bytes above 127 stay as they are, since their letter depends on the encoding.
    QTest::newRow("upper: ASCII only") << "upper"
                                       << "ab\xe9z\r\n\xe4x\r\n"s
                                       << "AB\xe9Z\r\n\xe4X\r\n"s;
    // These four characters stand right beside A, Z, a and z in ASCII, so a range one too wide
    // would change them.
    QTest::newRow("lower: ASCII only") << "lower"
                                       << "AB\xc9Z\r\n@[`{"s
                                       << "ab\xc9z\r\n@[`{"s;

    // The empty line after the last break is held out of the sort; sorted with the rest, it would
    // come first. "A" stays ahead of "a" because it came first.
    QTest::newRow("sort: closing break stays last") << "sort"
                                                    << "b\r\nA\r\nc\r\na\r\n"s
                                                    << "A\r\na\r\nb\r\nc\r\n"s;
    // The empty line in the middle is a real line and does move to the front.
    QTest::newRow("sort: empty lines first, duplicates kept") << "sort"
                                                              << "b\r\n\r\na\r\nb\r\n"s
                                                              << "\r\na\r\nb\r\nb\r\n"s;
    // With no closing break, the last line "x" is sorted like the others.
    QTest::newRow("sort: partial lines") << "sort"
                                         << "z\r\ny\r\nx"s
                                         << "x\r\ny\r\nz"s;

    // Only empty lines and lines of spaces count as blank: the line holding a tab is kept.
    QTest::newRow("strip: blanks go, tabs and spaces in kept lines stay")
        << "strip"
        << "a\r\n\r\n   \r\n\t\r\n b \r\n"s
        << "a\r\n\t\r\n b \r\n"s;
    QTest::newRow("strip: one blank line with its break disappears") << "strip"
                                                                     << "\r\n"s
                                                                     << ""s;
    // The break before the removed line goes too, leaving "a" with none.
    QTest::newRow("strip: blank partial last line") << "strip"
                                                    << "a\r\n  "s
                                                    << "a"s;
    QTest::newRow("strip: two blank lines") << "strip"
                                            << "\r\n\r\n"s
                                            << ""s;

    // The empty middle line gets its space; the closing empty line gets none, or the text after
    // the selection would shift.
    QTest::newRow("indent: three whole lines, the middle one empty") << "indent"
                                                                     << "a\r\n\r\nb\r\n"s
                                                                     << " a\r\n \r\n b\r\n"s;
    // The space goes where the selection starts, even in the middle of a line.
    QTest::newRow("indent: starts inside a line") << "indent"
                                                  << "cd\r\nef"s
                                                  << " cd\r\n ef"s;
    QTest::newRow("indent: NUL does not end the block") << "indent"
                                                        << "a\0b\r\nc"s
                                                        << " a\0b\r\n c"s;

    // At most one leading space or tab goes from each line, so " \t" keeps its tab and "c" is
    // unchanged.
    QTest::newRow("unindent: one character at a time") << "unindent"
                                                       << "  a\r\n\tb\r\nc\r\n\r\n \t\r\n"s
                                                       << " a\r\nb\r\nc\r\n\r\n\t\r\n"s;
    QTest::newRow("unindent: starts inside a line") << "unindent"
                                                    << "x\r\n y"s
                                                    << "x\r\ny"s;
}

void TestBlocks::transform() {
    QFETCH(QString, command);
    QFETCH(std::string, selected);
    QFETCH(std::string, result);
    QCOMPARE(runCommand(command, selected), result);
}

void TestBlocks::frameSplitsLinesHoldingBreaks() {
    // A list made by hand may hold a break inside a line: the frame joins and
    // splits it as text.
    const Lines result = blocks::transformLines({"a\rb", ""}, blocks::indentLines);
    // The lone CR counts as a break once the lines are joined, so "a" and "b" are indented
    // separately and the closing empty line is left alone.
    QCOMPARE(result, (Lines{" a", " b", ""}));
}

void TestBlocks::sortByKeys_data() {
    // The lines are their own keys; the reference is a stable sort of bytes.
    QTest::addColumn<Lines>("lines");
    // Byte order puts "b10" before "b2", and the line of four spaces, which starts all the others,
    // comes first.
    QTest::newRow("shared indent") << Lines{"    b2", "    a", "    b10", "    a", "    "};
    QTest::newRow("keys that start other keys")
        << Lines{"abcdefghij", "abcdefgh", "abcdefghi", "abc", ""};
    // Expected order: "ab", then "ab" with one NUL, with two, with NUL and "a", and last "ab\x01".
    // A key padded with zeros could not tell the first three apart.
    QTest::newRow("NUL against the end of a key")
        << Lines{"ab\0"s, "ab", "ab\0\0"s, "ab\0a"s, "ab\x01"};
    // Bytes compare as unsigned: "z", "~", "\x80", "\x80x", "\xff".
    QTest::newRow("bytes above 127 after ASCII") << Lines{"\xff", "z", "\x80x", "\x80", "~"};
    QTest::newRow("all alike") << Lines{"same", "same", "same"};
    QTest::newRow("none") << Lines{};
}

// Gives each line a tag with its old position, such as "same#0", and sorts by keys without the
// tag. The tags then show where equal lines ended up.
void TestBlocks::sortByKeys() {
    QFETCH(Lines, lines);
    Lines expected = lines;
    std::stable_sort(expected.begin(), expected.end());
    // Keys told apart by their tails only: the lines come back in key order.
    Lines tagged;
    std::vector<std::string_view> keys;
    for (size_t i = 0; i < lines.size(); ++i) {
        tagged.push_back(lines[i] + "#" + std::to_string(i));
        // Key i belongs to line i. The keys are views into lines, which must stay unchanged until
        // the sort is done.
        keys.push_back(lines[i]);
    }
    Lines sortedTagged = tagged;
    blocks::sortLinesByKeys(sortedTagged, keys);
    Lines sorted;
    for (const std::string& line : sortedTagged)
        sorted.push_back(line.substr(0, line.rfind('#')));
    QCOMPARE(sorted, expected);
    // Equal keys keep their order: the tags of equal lines still ascend.
    Lines stableTagged = tagged;
    std::stable_sort(stableTagged.begin(), stableTagged.end(),
                     [](const std::string& a, const std::string& b) {
                         // The reference also compares without the tags, cutting at the last "#"
                         // so that one inside a line would do no harm.
                         return a.substr(0, a.rfind('#')) < b.substr(0, b.rfind('#'));
                     });
    // Compares tags and all: three equal lines must come back as "same#0", "same#1", "same#2".
    QCOMPARE(sortedTagged, stableTagged);
}

// Runs without a GUI application, as these functions work on bytes alone.
QTEST_GUILESS_MAIN(TestBlocks)
#include "tst_blocks.moc"
