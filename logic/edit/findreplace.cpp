#include "logic/edit/findreplace.h"

#include "logic/text/linebreaks.h"
#include "logic/text/lines.h"
#include "logic/text/regexsearch.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace findreplace {

namespace {

int64_t length(std::string_view text) {
    return int64_t(text.size());
}

// Whether the options can find anything, and replace it.
bool canFind(const FindOptions& options) {
    return !options.findText.empty() && options.findWritable;
}

bool canReplace(const FindOptions& options) {
    return canFind(options) && options.replaceWritable;
}

int64_t findIn(const FindTarget& target, const FindOptions& options, int64_t from, int64_t to,
               int64_t* end) {
    return target.findText(options.findText, from, to, options.matchCase, options.wholeWord, end);
}

// With whole words, whether a match starting right after an inserted text is
// a whole word depends on the inserted text's last character. The one-pass
// result differs from the loop's only if such a match can start there.
bool mayStartMatch(const FindTarget& target, const FindOptions& options, int64_t at) {
    // Folding can stretch a character to three bytes.
    const int64_t reach = at + 3 * length(options.findText) + 4;
    int64_t end = 0;
    return target.findText(options.findText, at, reach, options.matchCase, false, &end) == at;
}

regexsearch::Pattern patternOf(const FindTarget& target, const FindOptions& options) {
    return regexsearch::Pattern(options.findText, target.isUtf8(), options.matchCase,
                                options.wholeWord);
}

// Every match of the options in order, each search going on from the end of
// the one before, until `found` answers false; with a regular expression each
// match comes with its replacement.
void forEachReplacement(const FindTarget& target, const FindOptions& options,
                        const std::function<bool(int64_t start, int64_t end)>& found,
                        std::string* replacement) {
    if (!options.regex) {
        target.findAll(options.findText, 0, target.textLength(), options.matchCase,
                       options.wholeWord, found);
        return;
    }
    const regexsearch::Pattern pattern = patternOf(target, options);
    if (!pattern.isValid())
        return;
    const std::string_view text = target.textView();
    regexsearch::Searcher searcher(pattern, text);
    searcher.findAll(0, [&](const regexsearch::Match& match) {
        if (replacement)
            *replacement = regexsearch::expand(options.replaceText, text, match);
        return found(match.start(), match.end());
    });
}

} // namespace

void forEachMatch(const FindTarget& target, const FindOptions& options,
                  const std::function<bool(int64_t start, int64_t end)>& found) {
    if (canFind(options))
        forEachReplacement(target, options, found, nullptr);
}

namespace {

bool regexFindNext(FindTarget& target, const FindOptions& options) {
    const regexsearch::Pattern pattern = patternOf(target, options);
    if (!pattern.isValid())
        return false;
    regexsearch::Searcher searcher(pattern, target.textView());
    regexsearch::Match match;
    if (!searcher.find(target.selStart() + target.selLength(), true, match) &&
        !searcher.find(0, true, match))
        return false;
    target.selectRange(match.start(), match.end() - match.start());
    return true;
}

} // namespace

std::string patternError(const FindTarget& target, const FindOptions& options) {
    if (!options.regex || !canFind(options))
        return {};
    return patternOf(target, options).errorMessage();
}

bool findPrevious(FindTarget& target, const FindOptions& options) {
    if (!canFind(options))
        return false;
    const int64_t before = target.selStart();
    // The last match wholly before the selection, else the last of all.
    std::optional<std::pair<int64_t, int64_t>> previous, last;
    forEachMatch(target, options, [&](int64_t start, int64_t end) {
        if (start == end)
            return true;
        if (start >= before && previous)
            return false;
        if (end <= before)
            previous = {start, end};
        last = {start, end};
        return true;
    });
    const auto chosen = previous ? previous : last;
    if (!chosen)
        return false;
    target.selectRange(chosen->first, chosen->second - chosen->first);
    return true;
}

bool findNext(FindTarget& target, const FindOptions& options) {
    if (!canFind(options))
        return false;
    if (options.regex)
        return regexFindNext(target, options);
    const int64_t end = target.textLength();
    const int64_t from = target.selStart() + target.selLength();
    int64_t matchEnd = 0;
    int64_t at = findIn(target, options, from, end, &matchEnd);
    // From the start again, for a match that starts before the first pass
    // began: one character of the find text matches one of at most four bytes.
    if (at < 0)
        at = findIn(target, options, 0, std::min(end, from + 4 * length(options.findText) - 1),
                    &matchEnd);
    if (at < 0)
        return false;
    target.selectRange(at, matchEnd - at);
    return true;
}

int64_t countAll(const FindTarget& target, const FindOptions& options) {
    if (!canFind(options))
        return 0;
    int64_t count = 0;
    forEachMatch(target, options, [&](int64_t, int64_t) {
        ++count;
        return true;
    });
    return count;
}

bool replaceSelected(FindTarget& target, const FindOptions& options) {
    if (!canReplace(options))
        return false;
    // What replaces the piece [start, start + size), when it is a match.
    std::optional<regexsearch::Pattern> pattern;
    if (options.regex) {
        pattern.emplace(patternOf(target, options));
        if (!pattern->isValid())
            return false;
    }
    const auto replacementFor = [&](int64_t start, int64_t size) -> std::optional<std::string> {
        if (!pattern) {
            if (target.rangeView(start, size) != options.findText)
                return std::nullopt;
            return options.replaceText;
        }
        const std::string_view text = target.textView();
        regexsearch::Searcher searcher(*pattern, text);
        regexsearch::Match match;
        if (size == 0 || !searcher.matchesExactly(start, start + size, match))
            return std::nullopt;
        return regexsearch::expand(options.replaceText, text, match);
    };
    const auto pieces = target.selectionPieces();
    if (pieces.size() <= 1) {
        const auto replacement = replacementFor(target.selStart(), target.selLength());
        if (!replacement)
            return false;
        target.replaceSelection(*replacement);
        return true;
    }
    // From the last piece up, so that the pieces above keep their places; the
    // end of the last replacement moves with each one above it.
    int64_t caret = -1;
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        const auto [start, size] = *piece;
        const auto replacement = replacementFor(start, size);
        if (!replacement)
            continue;
        target.selectRange(start, size);
        target.replaceSelection(*replacement);
        const int64_t end = target.selStart();
        caret = caret < 0 ? end : caret + end - (start + size);
    }
    if (caret < 0)
        return false;
    target.selectRange(caret, 0);
    return true;
}

int64_t replaceAllOneByOne(FindTarget& target, const FindOptions& options) {
    if (!canReplace(options))
        return 0;
    int64_t count = 0;
    int64_t from = 0;
    while (true) {
        int64_t matchEnd = 0;
        const int64_t at = findIn(target, options, from, target.textLength(), &matchEnd);
        if (at < 0)
            break;
        target.selectRange(at, matchEnd - at);
        target.replaceSelection(options.replaceText);
        from = target.selStart() + target.selLength();
        ++count;
    }
    return count;
}

namespace {

// The text from the first match to the end of the last, rebuilt with every
// match replaced, and changed in the editor a piece of a few megabytes at a
// time: one change of a hundred megabytes kept the window from painting for
// two thirds of a second, and the editor can paint between two pieces. The
// text between two pieces stays as it is.
class Rebuilt {
public:
    explicit Rebuilt(std::string_view text) : m_text(text) {}

    // The match [at, stop) of the text, after the previous one, replaced.
    void add(int64_t at, int64_t stop, std::string_view replacement) {
        // Room for the rest of the text at once: grown as it fills, the
        // rebuilt text was copied whole at each doubling, 60 ms at 64 MB.
        if (m_count == 0)
            m_middle.reserve(m_text.size() - size_t(at) + replacement.size());
        if (m_count > 0)
            m_middle.append(m_text.substr(size_t(m_from), size_t(at - m_from)));
        if (m_pieces.empty() || m_pieces.back().closed)
            m_pieces.push_back({at, at, m_middle.size(), m_middle.size(), false});
        m_middle += replacement;
        m_from = stop;
        ++m_count;
        Piece& piece = m_pieces.back();
        piece.end = stop;
        piece.to = m_middle.size();
        piece.closed = piece.to - piece.from >= kPieceBytes;
        // Its line breaks are counted as it grows, between the steps of
        // the search, rather than in one pass at the end.
        if (m_middle.size() - m_counted >= kPieceBytes)
            countBreaks();
    }

    // Whether the rebuilt text holds CR LF breaks only; once, at the end.
    bool crLfOnly() {
        countBreaks();
        m_breaks.finish();
        return m_breaks.loneCr() + m_breaks.loneLf() == 0;
    }

    int64_t count() const { return m_count; }
    int64_t lastEnd() const { return m_from; }
    // The pieces' changes, from the start: each later piece has moved by
    // what the earlier ones added or took away.
    void apply(FindTarget& target) const {
        int64_t shift = 0;
        for (const Piece& piece : m_pieces) {
            const std::string_view bytes(m_middle.data() + piece.from, piece.to - piece.from);
            target.selectRange(piece.first + shift, piece.end - piece.first);
            target.replaceSelection(bytes);
            shift += length(bytes) - (piece.end - piece.first);
        }
    }

private:
    static constexpr size_t kPieceBytes = size_t(2) << 20;

    // The text [first, end) becomes middle [from, to).
    struct Piece {
        int64_t first, end;
        size_t from, to;
        bool closed;
    };

    void countBreaks() {
        m_breaks.feed(std::string_view(m_middle).substr(m_counted));
        m_counted = m_middle.size();
    }

    std::string_view m_text;
    std::string m_middle;
    LineBreakCounter m_breaks;
    size_t m_counted = 0; // bytes of m_middle counted
    std::vector<Piece> m_pieces;
    int64_t m_from = 0;
    int64_t m_count = 0;
};

int64_t regexReplaceAll(FindTarget& target, const FindOptions& options) {
    Rebuilt rebuilt(target.textView());
    std::string replacement;
    forEachReplacement(
        target, options,
        [&](int64_t at, int64_t stop) {
            rebuilt.add(at, stop, replacement);
            return true;
        },
        &replacement);
    rebuilt.apply(target);
    return rebuilt.count();
}

} // namespace

int64_t replaceAll(FindTarget& target, const FindOptions& options) {
    if (!canReplace(options))
        return 0;
    if (options.regex)
        return regexReplaceAll(target, options);
    const std::string_view what = options.findText;
    // A selection may not end between CR and LF, so a find text that starts
    // with LF or ends with CR is selected differently from its match. (Case
    // folding keeps CR and LF as they are, so a match starts and ends as the
    // find text does.)
    if (what.front() == '\n' || what.back() == '\r')
        return replaceAllOneByOne(target, options);

    const std::string replacement = toCrLf(options.replaceText);
    const std::string_view text = target.textView();
    Rebuilt rebuilt(text);
    bool oneByOne = false;
    target.findAll(what, 0, length(text), options.matchCase, options.wholeWord,
                   [&](int64_t at, int64_t stop) {
                       if (rebuilt.count() > 0 && options.wholeWord &&
                           mayStartMatch(target, options, rebuilt.lastEnd())) {
                           oneByOne = true;
                           return false;
                       }
                       rebuilt.add(at, stop, replacement);
                       return true;
                   });
    if (oneByOne || (rebuilt.count() > 0 && options.wholeWord &&
                     mayStartMatch(target, options, rebuilt.lastEnd())))
        return replaceAllOneByOne(target, options);
    // The editor would convert lone line breaks of the copied text.
    if (!rebuilt.crLfOnly())
        return replaceAllOneByOne(target, options);
    rebuilt.apply(target);
    return rebuilt.count();
}

} // namespace findreplace
