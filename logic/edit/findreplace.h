// Find next, replace and replace all over a minimal editor interface, so the
// loops can be tested without widgets. Positions are byte offsets into the
// editor's text (CR LF line breaks).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct FindOptions {
    std::string findText;
    std::string replaceText;
    bool matchCase = false;
    bool wholeWord = false;
    // The find text is a regular expression (see regexsearch.h), and the
    // replacement may name its capture groups.
    bool regex = false;
    // False when the text has a character the document cannot hold (a "€" in
    // an 8-bit document): such a find text matches nothing, and such a
    // replacement is never made.
    bool findWritable = true;
    bool replaceWritable = true;
};

// What the loops need of an editor.
class FindTarget {
public:
    virtual ~FindTarget() = default;
    // The whole text; valid until the next change.
    virtual std::string_view textView() const = 0;
    // Its length, and the bytes at [from, from + length): an editor gives
    // these without first making its text one piece.
    virtual int64_t textLength() const { return int64_t(textView().size()); }
    virtual std::string_view rangeView(int64_t from, int64_t length) const {
        return textView().substr(size_t(from), size_t(length));
    }
    // Whether the text is UTF-8 (otherwise 8-bit text): how a regular
    // expression reads it.
    virtual bool isUtf8() const { return true; }
    virtual int64_t selStart() const = 0;
    virtual int64_t selLength() const = 0;
    virtual void selectRange(int64_t start, int64_t length) = 0;
    // Converts line breaks to CR LF; leaves the caret after the inserted text.
    virtual void replaceSelection(std::string_view bytes) = 0;
    // The selection's pieces as (start, length), top to bottom: a column
    // selection has one a line, of which selStart and selLength give the main one.
    virtual std::vector<std::pair<int64_t, int64_t>> selectionPieces() const {
        return {{selStart(), selLength()}};
    }
    // First match in [from, to), or -1; the empty text matches nowhere. A
    // case-blind match may be longer or shorter than `what` (KELVIN SIGN
    // against "k"): `end` receives where it ends.
    virtual int64_t findText(std::string_view what, int64_t from, int64_t to, bool matchCase,
                             bool wholeWord, int64_t* end) const = 0;
    // Every match in [from, to) as findText gives them, each search going on
    // from the end of the one before, until `found` answers false; the text
    // does not change meanwhile. An editor finds them in one sweep.
    virtual void findAll(std::string_view what, int64_t from, int64_t to, bool matchCase,
                         bool wholeWord,
                         const std::function<bool(int64_t start, int64_t end)>& found) const {
        for (int64_t end = 0, at = findText(what, from, to, matchCase, wholeWord, &end);
             at >= 0 && found(at, end); at = findText(what, end, to, matchCase, wholeWord, &end)) {
        }
    }
};

namespace findreplace {

// Why the options' regular expression cannot be used, or empty when it can
// (and when they hold none).
std::string patternError(const FindTarget& target, const FindOptions& options);
// Every match from the start of the text, each search going on from the end
// of the one before (a regular expression's empty matches included), until
// `found` answers false. Nothing for an unusable pattern.
void forEachMatch(const FindTarget& target, const FindOptions& options,
                  const std::function<bool(int64_t start, int64_t end)>& found);
// Selects the next match after the selection, wrapping to the start; false
// (nothing changed) when there is none. A regular expression's empty matches
// are passed over.
bool findNext(FindTarget& target, const FindOptions& options);
// Selects the match before the selection: the last of those that the search
// from the start finds wholly before it, wrapping to the last of the text.
bool findPrevious(FindTarget& target, const FindOptions& options);
// The number of matches, each search going on from the end of the one before.
int64_t countAll(const FindTarget& target, const FindOptions& options);
// Replaces the selection when it is exactly the find text, byte for byte; of
// a column selection, every piece that is, the caret ending after the last.
// Nothing is found or replaced when a text cannot be written in the document.
bool replaceSelected(FindTarget& target, const FindOptions& options);
// Replaces every match from the start of the text, each search going on after
// the text just inserted; the caret ends after the last replacement. Builds
// the new text in one pass and changes the editor once when that gives the
// same result as one replacement at a time, else does it one at a time.
// Returns the number of replacements.
int64_t replaceAll(FindTarget& target, const FindOptions& options);
// The same, one selection and replacement at a time.
int64_t replaceAllOneByOne(FindTarget& target, const FindOptions& options);

} // namespace findreplace
