// Searching a text in two pieces gives what a plain loop over the joined
// text gives, wherever the pieces meet.
#include "logic/text/piecesearch.h"

#include <QtTest>

#include <string>

using namespace std::string_literals;

// Searches a text cut into two pieces and compares the outcome with a reference search over the
// same text in one piece. Each row supplies a text, a pattern, a folding mode and a whole-word
// flag, and the test body then runs through the split points, range starts and a few range ends.
// Exact and ASCII-folded rows take a byte loop as reference, while fully folded rows run the
// case-folding pattern over the uncut range. A second pair of slots moves the split in the same
// way under a search for one three-byte sequence.
Q_DECLARE_METATYPE(std::string)

namespace {

// The first two modes run on BytePattern, the other two on casefold::Pattern, which gets a flag
// telling UTF-8 from 8-bit text.
enum class Mode { Exact, AsciiFolded, FoldedUtf8, Folded8Bit };

unsigned char asciiLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Positions outside the text count as no letter, so a match at the very start or end can still be
// a whole word. Bytes from 0x80 up count as letters, so no part of a multi-byte UTF-8 character
// passes for a word boundary.
bool isLetter(const std::string& text, int64_t at) {
    if (at < 0 || at >= int64_t(text.size()))
        return false;
    // std::isalnum is undefined for negative values, which a plain char above 0x7f can give.
    const auto c = static_cast<unsigned char>(text[size_t(at)]);
    return std::isalnum(c) || c == '_' || c >= 0x80;
}

// The plain loop: every start in turn, the bytes compared one by one.
casefold::Match referenceBytes(const std::string& text, const std::string& what, bool fold,
                               int64_t from, int64_t to, const piecesearch::Accept& accept) {
    // The caller keeps to within the text. A pattern longer than the range ends the loop at once:
    // from 10, to 11 and three bytes give 13 <= 11.
    for (int64_t at = from; at + int64_t(what.size()) <= to; ++at) {
        bool same = true;
        for (size_t i = 0; same && i < what.size(); ++i) {
            const auto a = static_cast<unsigned char>(text[size_t(at) + i]);
            const auto b = static_cast<unsigned char>(what[i]);
            same = fold ? asciiLower(a) == asciiLower(b) : a == b;
        }
        const int64_t end = at + int64_t(what.size());
        if (same && (!accept || accept(at, end)))
            return {size_t(at), size_t(end)};
    }
    return {casefold::Pattern::npos, casefold::Pattern::npos};
}

} // namespace

class TestPieceSearch : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slot with the _data suffix first, then its namesake once for each row.
    void matchesEverywhereTheLoopDoes_data();
    void matchesEverywhereTheLoopDoes();
    void containsWhereverThePiecesMeet_data();
    void containsWhereverThePiecesMeet();
};

void TestPieceSearch::matchesEverywhereTheLoopDoes_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<std::string>("what");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("wholeWord");
    const auto add = [](const char* name, const std::string& text, const std::string& what,
                        Mode mode, bool wholeWord) {
        // The mode travels as an int, so Mode itself needs no meta-type; the test casts it back.
        QTest::newRow(name) << text << what << int(mode) << wholeWord;
    };
    add("exact, at start, end and between", "abcxabcyyabc"s, "abc"s, Mode::Exact, false);
    // Matches start at 2 and 6. A search that jumped a whole pattern length after failing at 0
    // would go on at 3 and miss the first.
    add("exact, overlapping candidates", "aaaabaaab"s, "aab"s, Mode::Exact, false);
    add("exact, case kept", "Abc abc ABC"s, "abc"s, Mode::Exact, false);
    add("exact, one byte", "x.y.z"s, "."s, Mode::Exact, false);
    add("exact, whole words only", "cat scat cat_ cat"s, "cat"s, Mode::Exact, true);
    // The s suffix keeps the bytes after the NUL, where a conversion from a plain literal would
    // stop. Matches start at 1 and 4.
    add("exact, NUL and high bytes", "a\0\xff\xfe\0\xff"s, "\0\xff"s, Mode::Exact, false);
    add("ASCII folded, capitals both ways", "CoUnTer counter COUNTER"s, "Counter"s,
        Mode::AsciiFolded, false);
    add("ASCII folded, no folding past ASCII", "\xc9t\xe9t Et"s, "et"s, Mode::AsciiFolded, false);
    add("ASCII folded, whole words", "Tally tallyho TALLY"s, "tally"s, Mode::AsciiFolded, true);
    add("ASCII folded, overlapping repeats", "ababAbABab"s, "ABAB"s, Mode::AsciiFolded, false);
    // The capital takes two bytes and its folded form three, so a match can be shorter than the
    // pattern.
    add("UTF-8 folded, capitals of other lengths", "x\xc8\xba y \xe2\xb1\xa5 \xc8\xbaz"s,
        "\xe2\xb1\xa5"s, Mode::FoldedUtf8, false);
    // The literal is split because the e of "ey" would otherwise be read as another digit of the
    // hex escape. The Kelvin sign folds to k, so the first match spans five bytes for a three-byte
    // pattern.
    add("UTF-8 folded, Kelvin sign and k",
        "\xe2\x84\xaa"
        "ey key KEY"s,
        "key"s, Mode::FoldedUtf8, false);
    // The last word lacks the final byte of its accented letter.
    add("UTF-8 folded, accents", "caf\xc3\xa9 CAF\xc3\x89 caf\xc3"s, "caf\xc3\xa9"s,
        Mode::FoldedUtf8, true);
    add("8-bit folded, Latin-1 capitals", "\xc9t\xe9 \xe9T\xc9 x"s, "\xe9t\xe9"s, Mode::Folded8Bit,
        false);
}

// Every place the pieces can meet, every range start and several ends, and
// every match in turn as a sweep finds them.
void TestPieceSearch::matchesEverywhereTheLoopDoes() {
    QFETCH(std::string, text);
    QFETCH(std::string, what);
    QFETCH(int, mode);
    QFETCH(bool, wholeWord);
    const Mode m = Mode(mode);
    const bool full = m == Mode::FoldedUtf8 || m == Mode::Folded8Bit;
    const piecesearch::BytePattern bytes(what, m == Mode::AsciiFolded);
    const casefold::Pattern folded(what, m == Mode::FoldedUtf8,
                                   [](char32_t c) -> char32_t { return QChar::toCaseFolded(c); });
    const piecesearch::Finder finder = [&](std::string_view piece, size_t at) {
        return full ? folded.find(piece, at) : bytes.find(piece, at);
    };
    // Left empty, it lets every match count; the reference checks for that before calling it.
    piecesearch::Accept accept;
    if (wholeWord)
        accept = [&](int64_t start, int64_t end) {
            // It looks at the whole text, not the searched range: in "cat scat" a search from 5
            // still sees the s before "cat" and refuses it. The end is exclusive, so it is itself
            // the position of the next byte.
            return !isLetter(text, start - 1) && !isLetter(text, end);
        };
    const auto reference = [&](int64_t from, int64_t to) -> casefold::Match {
        if (!full)
            return referenceBytes(text, what, m == Mode::AsciiFolded, from, to, accept);
        const std::string_view view =
            std::string_view(text).substr(size_t(from), size_t(to - from));
        // The pattern reports positions within the view, so from is added before accept reads the
        // text with them.
        const casefold::Match found = folded.find(view, 0, [&](size_t s, size_t e) {
            return !accept || accept(from + int64_t(s), from + int64_t(e));
        });
        // Returned before the shift, since npos plus from would no longer compare equal to npos.
        if (found.start == casefold::Pattern::npos)
            return found;
        return {found.start + size_t(from), found.end + size_t(from)};
    };
    const int64_t size = int64_t(text.size());
    // Both limits are included, so each piece is also empty once.
    for (int64_t gap = 0; gap <= size; ++gap) {
        const piecesearch::Pieces pieces{std::string_view(text).substr(0, size_t(gap)),
                                         std::string_view(text).substr(size_t(gap))};
        for (int64_t from = 0; from <= size; ++from) {
            // The third end just fits a match as long as the pattern, the fourth leaves a single
            // byte. Ends outside the range are skipped: with 12 bytes, a three-byte pattern and
            // from 10, the end 13 goes and 11 stays.
            for (const int64_t to : {size, size - 1, from + int64_t(what.size()), from + 1}) {
                if (to < from || to > size)
                    continue;
                const casefold::Match want = reference(from, to);
                int64_t start = -1, end = -1;
                // Four times the pattern size leaves room for folded matches longer than the
                // pattern, as a UTF-8 character takes at most four bytes.
                const bool found = piecesearch::findFirst(pieces, from, to, 4 * what.size(), finder,
                                                          accept, start, end);
                const QString where = QString("gap %1, from %2, to %3").arg(gap).arg(from).arg(to);
                QVERIFY2(found == (want.start != casefold::Pattern::npos), qPrintable(where));
                if (found) {
                    QVERIFY2(start == int64_t(want.start) && end == int64_t(want.end),
                             qPrintable(where));
                }
            }
        }
    }
}

void TestPieceSearch::containsWhereverThePiecesMeet_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<bool>("holds");
    // The full sequence lies at 2 to 5 and at 8 to 11, with its first two bytes alone at 5 as a
    // decoy.
    const std::string kelvin = "ab\xe2\x84\xaa\xe2\x84z\xe2\x84\xaa";
    QTest::newRow("whole text") << kelvin << qint64(0) << qint64(kelvin.size()) << true;
    QTest::newRow("the first only") << kelvin << qint64(0) << qint64(5) << true;
    QTest::newRow("the last only") << kelvin << qint64(6) << qint64(kelvin.size()) << true;
    // The range 3 to 10 drops the lead byte of the first sequence and the last byte of the second,
    // so neither is whole.
    QTest::newRow("cut at either end") << kelvin << qint64(3) << qint64(kelvin.size() - 1) << false;
    QTest::newRow("a lead byte and its next without the third")
        << std::string("\xe2\x84\xe2\x84 \xe2") << qint64(0) << qint64(8) << false;
}

void TestPieceSearch::containsWhereverThePiecesMeet() {
    QFETCH(std::string, text);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(bool, holds);
    // For the whole text, gaps 3 and 4 cut through the first sequence, and 9 and 10 through the
    // last.
    for (size_t gap = 0; gap <= text.size(); ++gap) {
        const piecesearch::Pieces pieces{std::string_view(text).substr(0, gap),
                                         std::string_view(text).substr(gap)};
        QVERIFY2(piecesearch::contains(pieces, from, to, "\xe2\x84\xaa") == holds,
                 qPrintable(QString("gap %1").arg(gap)));
    }
}

QTEST_GUILESS_MAIN(TestPieceSearch)
#include "tst_piecesearch.moc"
