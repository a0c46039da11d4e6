#include "edit/findreplace.h"

#include "core/lines.h"

namespace findreplace {

namespace {

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

int64_t length(std::string_view text) {
    return int64_t(text.size());
}

// True when the match at `at` covers exactly the bytes of the find text, as
// selecting the find text's length over it assumes.
bool coversFindText(const FindTarget& target, const FindOptions& options, int64_t at) {
    const std::string_view what = options.findText;
    const int64_t n = length(what);
    if (options.matchCase || !target.foldsBeyondAscii())
        return true;
    if (equalsIgnoringAsciiCase(target.rangeView(at, n), what))
        return true;
    // A fold that changes the byte length (U+212A KELVIN SIGN against "k"):
    // the match must fit in n bytes and not in n - 1.
    return target.findText(what, at, at + n, options.matchCase, options.wholeWord) == at &&
           target.findText(what, at, at + n - 1, options.matchCase, options.wholeWord) != at;
}

// With whole words, whether a match starting right after an inserted text is
// a whole word depends on the inserted text's last character. The one-pass
// result differs from the loop's only if such a match can start there.
bool mayStartMatch(const FindTarget& target, const FindOptions& options, int64_t at) {
    // Folding can stretch a character to three bytes.
    const int64_t reach = at + 3 * length(options.findText) + 4;
    return target.findText(options.findText, at, reach, options.matchCase, false) == at;
}

} // namespace

bool findNext(FindTarget& target, const FindOptions& options) {
    const int64_t end = target.textLength();
    const int64_t from = target.selStart() + target.selLength();
    int64_t at = target.findText(options.findText, from, end, options.matchCase, options.wholeWord);
    if (at < 0)
        at = target.findText(options.findText, 0, end, options.matchCase, options.wholeWord);
    if (at < 0)
        return false;
    target.selectRange(at, length(options.findText));
    return true;
}

bool replaceSelected(FindTarget& target, const FindOptions& options) {
    if (options.findText.empty())
        return false;
    const auto pieces = target.selectionPieces();
    if (pieces.size() <= 1) {
        const std::string_view selected = target.rangeView(target.selStart(), target.selLength());
        if (selected != options.findText)
            return false;
        target.replaceSelection(options.replaceText);
        return true;
    }
    // From the last piece up, so that the pieces above keep their places; the
    // end of the last replacement moves with each one above it.
    int64_t caret = -1;
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        const auto [start, size] = *piece;
        if (target.rangeView(start, size) != options.findText)
            continue;
        target.selectRange(start, size);
        target.replaceSelection(options.replaceText);
        const int64_t end = target.selStart();
        caret = caret < 0 ? end : caret + end - (start + size);
    }
    if (caret < 0)
        return false;
    target.selectRange(caret, 0);
    return true;
}

int64_t replaceAllOneByOne(FindTarget& target, const FindOptions& options) {
    if (options.findText.empty())
        return 0;
    int64_t count = 0;
    int64_t from = 0;
    while (true) {
        const int64_t end = target.textLength();
        const int64_t at =
            target.findText(options.findText, from, end, options.matchCase, options.wholeWord);
        if (at < 0)
            break;
        target.selectRange(at, length(options.findText));
        target.replaceSelection(options.replaceText);
        from = target.selStart() + target.selLength();
        ++count;
    }
    return count;
}

int64_t replaceAll(FindTarget& target, const FindOptions& options) {
    const std::string_view what = options.findText;
    if (what.empty())
        return 0;
    // A selection may not end between CR and LF, so a find text that starts
    // with LF or ends with CR is selected differently from its match.
    if (what.front() == '\n' || what.back() == '\r')
        return replaceAllOneByOne(target, options);

    const std::string replacement = toCrLf(options.replaceText);
    const std::string_view text = target.textView();
    const int64_t end = length(text);
    const int64_t n = length(what);
    std::string middle;
    int64_t first = -1;
    int64_t from = 0;
    int64_t count = 0;
    while (true) {
        if (count > 0 && options.wholeWord && mayStartMatch(target, options, from))
            return replaceAllOneByOne(target, options);
        const int64_t at = target.findText(what, from, end, options.matchCase, options.wholeWord);
        if (at < 0)
            break;
        if (!coversFindText(target, options, at))
            return replaceAllOneByOne(target, options);
        if (count == 0)
            first = at;
        else
            middle.append(text.substr(size_t(from), size_t(at - from)));
        middle += replacement;
        from = at + n;
        ++count;
    }
    if (count == 0)
        return 0;
    // The editor would convert lone line breaks of the copied text.
    if (!isCrLfOnly(middle))
        return replaceAllOneByOne(target, options);
    target.selectRange(first, from - first);
    target.replaceSelection(middle);
    return count;
}

} // namespace findreplace
