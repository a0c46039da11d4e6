// Find and replace over an in-memory editor that keeps the editor control's
// rules (CR LF line breaks, no position between CR and LF, replaced text
// converted to CR LF, caret after it). Replace all, which builds the new text
// in one pass when it can, must end exactly where the one-by-one loop ends:
// same text, same caret, same count. Find next and replace are checked
// against their plain definitions. The case-blind matcher is checked against
// a plain reading of its rules.
#include "fuzzcheck.h"
#include "logic/edit/findreplace.h"
#include "logic/text/casefold.h"
#include "logic/text/lines.h"
#include "logic/text/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class WordRule { Neighbours, CharacterClasses };

// A stand-in for Qt's case folding with folds of every kind: same length,
// into ASCII (KELVIN SIGN, long s), longer (U+023A to U+2C65) and shorter
// (capital sharp s), two capitals to one small letter (sigma).
char32_t standInFold(char32_t c) {
    switch (c) {
    case 0xC9:
        return 0xE9;
    case 0x212A:
        return 'k';
    case 0x17F:
        return 's';
    case 0x23A:
        return 0x2C65;
    case 0x1E9E:
        return 0xDF;
    case 0x3A3:
    case 0x3C2:
        return 0x3C3;
    default:
        return c;
    }
}

class MemoryTarget : public FindTarget {
public:
    MemoryTarget(std::string text, bool utf8, WordRule rule)
        : m_text(std::move(text)), m_utf8(utf8), m_rule(rule) {
        findBoundaries();
    }

    std::string_view textView() const override { return m_text; }
    int64_t selStart() const override { return m_start; }
    int64_t selLength() const override { return m_end - m_start; }

    void selectRange(int64_t start, int64_t length) override {
        m_start = normalise(start);
        m_end = normalise(m_start + std::max<int64_t>(length, 0));
    }

    void replaceSelection(std::string_view bytes) override {
        const std::string converted = isCrLfOnly(bytes) ? std::string(bytes) : toCrLf(bytes);
        m_text.replace(size_t(m_start), size_t(m_end - m_start), converted);
        m_start = m_end = m_start + int64_t(converted.size());
        ++m_changes;
        findBoundaries();
    }

    int64_t findText(std::string_view what, int64_t from, int64_t to, bool matchCase,
                     bool wholeWord, int64_t* matchEnd) const override {
        if (what.empty())
            return -1;
        const int64_t n = int64_t(m_text.size());
        from = std::clamp<int64_t>(from, 0, n);
        to = std::clamp<int64_t>(to, 0, n);
        for (int64_t at = from; at < to; ++at) {
            if (!unitStart(at))
                continue;
            const int64_t end = matchAt(what, at, matchCase);
            if (end < 0 || end > to)
                continue;
            if (wholeWord && !wholeWordAt(at, end))
                continue;
            *matchEnd = end;
            return at;
        }
        return -1;
    }

    bool utf8() const { return m_utf8; }
    int changes() const { return m_changes; }

    // Whole words by this editor's rule.
    bool wholeWordAt(int64_t start, int64_t end) const {
        const int64_t n = int64_t(m_text.size());
        const auto byte = [this](int64_t i) {
            return static_cast<unsigned char>(m_text[size_t(i)]);
        };
        if (m_rule == WordRule::Neighbours)
            return (start == 0 || !wordByte(byte(start - 1))) && (end == n || !wordByte(byte(end)));
        // A word starts where the class changes to word or punctuation and
        // ends where it changes from one.
        bool startOk = true;
        if (start > 0) {
            const int here = charClass(byte(start));
            startOk = (here == 2 || here == 3) && here != charClass(byte(start - 1));
        }
        bool endOk = true;
        if (end < n) {
            const int before = charClass(byte(end - 1));
            endOk = (before == 2 || before == 3) && before != charClass(byte(end));
        }
        return startOk && endOk;
    }

private:
    int64_t normalise(int64_t position) const {
        const int64_t n = int64_t(m_text.size());
        position = std::clamp<int64_t>(position, 0, n);
        if (position > 0 && position < n && m_text[size_t(position - 1)] == '\r' &&
            m_text[size_t(position)] == '\n')
            ++position;
        return position;
    }

    // A folding unit at a byte position of a text: in a UTF-8 document (every
    // text is valid UTF-8 then) a whole character, folded by the stand-in; in
    // an 8-bit one a byte, with the ASCII and Latin-1 capitals folded.
    struct Unit {
        char32_t key;
        size_t length;
    };
    Unit unitAt(std::string_view text, size_t at) const {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (!m_utf8) {
            const bool capital = (c >= 'A' && c <= 'Z') || (c >= 0xc0 && c <= 0xde && c != 0xd7);
            return {char32_t(capital ? c + 32 : c), 1};
        }
        if (c < 0x80)
            return {char32_t(c >= 'A' && c <= 'Z' ? c + 32 : c), 1};
        const size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
        char32_t cp = c & (0x7f >> length);
        for (size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3f);
        return {standInFold(cp), length};
    }

    void findBoundaries() {
        m_boundary.assign(m_text.size() + 1, !m_utf8);
        if (!m_utf8)
            return;
        for (size_t i = 0; i < m_text.size(); i += unitAt(m_text, i).length)
            m_boundary[i] = true;
        m_boundary[m_text.size()] = true;
    }

    bool unitStart(int64_t at) const { return m_boundary[size_t(at)]; }

    // The end of a match of what at `at`, or -1.
    int64_t matchAt(std::string_view what, int64_t at, bool matchCase) const {
        const std::string_view text = m_text;
        if (matchCase) {
            return text.compare(size_t(at), what.size(), what) == 0 &&
                           size_t(at) + what.size() <= text.size()
                       ? at + int64_t(what.size())
                       : -1;
        }
        size_t t = size_t(at);
        size_t w = 0;
        while (w < what.size()) {
            if (t >= text.size())
                return -1;
            const Unit a = unitAt(text, t);
            const Unit b = unitAt(what, w);
            if (a.key != b.key)
                return -1;
            t += a.length;
            w += b.length;
        }
        return int64_t(t);
    }

    static bool wordByte(unsigned char c) {
        return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
               (c >= 'A' && c <= 'Z');
    }
    static int charClass(unsigned char c) {
        if (c == '\r' || c == '\n')
            return 0;
        if (c <= ' ')
            return 1;
        return wordByte(c) ? 2 : 3;
    }

    std::string m_text;
    bool m_utf8;
    WordRule m_rule;
    int64_t m_start = 0;
    int64_t m_end = 0;
    int m_changes = 0;
    std::vector<bool> m_boundary;
};

std::string plainReplaceAll(const std::string& text, const std::string& what,
                            const std::string& with, int64_t& count) {
    std::string out;
    size_t from = 0;
    count = 0;
    while (true) {
        const size_t at = text.find(what, from);
        if (at == std::string::npos)
            break;
        out.append(text, from, at - from);
        out += with;
        from = at + what.size();
        ++count;
    }
    out.append(text, from, std::string::npos);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > 4096)
        return 0;
    const uint8_t flags = data[0];
    const size_t findLength = data[1] % 12;
    const size_t replaceLength = data[2] % 12;
    const uint8_t selection = data[3];
    const uint8_t selectionLength = data[4];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 5, size - 5);
    if (rest.size() < findLength + replaceLength)
        return 0;

    FindOptions options;
    options.findText = std::string(rest.substr(0, findLength));
    options.replaceText = std::string(rest.substr(findLength, replaceLength));
    options.matchCase = flags & 1;
    options.wholeWord = flags & 2;
    const WordRule rule = (flags & 8) ? WordRule::CharacterClasses : WordRule::Neighbours;
    // The editor holds CR LF line breaks only.
    const std::string text = toCrLf(rest.substr(findLength + replaceLength));
    // A UTF-8 document, whose texts are valid, or an 8-bit one.
    const bool utf8 = (flags & 4) && isValidUtf8(options.findText) &&
                      isValidUtf8(options.replaceText) && isValidUtf8(text);

    const auto target = [&] {
        MemoryTarget t(text, utf8, rule);
        t.selectRange(int64_t(selection) % int64_t(text.size() + 1), selectionLength % 8);
        return t;
    };

    // Replace all: the one pass and the loop end in the same place.
    MemoryTarget once = target();
    MemoryTarget loop = target();
    const int64_t onceCount = findreplace::replaceAll(once, options);
    const int64_t loopCount = findreplace::replaceAllOneByOne(loop, options);
    check(onceCount == loopCount);
    check(once.textView() == loop.textView());
    check(once.selStart() == loop.selStart() && once.selLength() == loop.selLength());
    check(isCrLfOnly(once.textView()));
    if (onceCount == 0) {
        const MemoryTarget untouched = target();
        check(once.textView() == text && once.changes() == 0);
        check(once.selStart() == untouched.selStart() && once.selLength() == untouched.selLength());
    }
    // The simplest case is a plain left-to-right replacement.
    if (options.matchCase && !options.wholeWord && !options.findText.empty() &&
        options.findText.find_first_of("\r\n") == std::string::npos &&
        options.replaceText.find_first_of("\r\n") == std::string::npos) {
        int64_t plainCount = 0;
        check(once.textView() ==
              plainReplaceAll(text, options.findText, options.replaceText, plainCount));
        check(onceCount == plainCount);
    }

    // Find next: the first match after the selection, else the first of all.
    MemoryTarget finder = target();
    const int64_t from = finder.selStart() + finder.selLength();
    const int64_t end = int64_t(text.size());
    int64_t expectedEnd = 0;
    int64_t expected = finder.findText(options.findText, from, end, options.matchCase,
                                       options.wholeWord, &expectedEnd);
    if (expected < 0)
        expected = finder.findText(options.findText, 0, end, options.matchCase, options.wholeWord,
                                   &expectedEnd);
    const int64_t beforeStart = finder.selStart();
    const int64_t beforeLength = finder.selLength();
    const bool found = findreplace::findNext(finder, options);
    check(found == (expected >= 0));
    if (found) {
        MemoryTarget selected = target();
        selected.selectRange(expected, expectedEnd - expected);
        check(finder.selStart() == selected.selStart() &&
              finder.selLength() == selected.selLength());
    } else {
        check(finder.selStart() == beforeStart && finder.selLength() == beforeLength);
    }

    // Replace: only a selection that is the find text byte for byte.
    MemoryTarget replacer = target();
    const std::string selectedText(
        replacer.textView().substr(size_t(replacer.selStart()), size_t(replacer.selLength())));
    const bool replaced = findreplace::replaceSelected(replacer, options);
    check(replaced == (!options.findText.empty() && selectedText == options.findText));
    if (replaced) {
        const std::string converted = toCrLf(options.replaceText);
        const MemoryTarget fresh = target();
        const std::string after = text.substr(0, size_t(fresh.selStart())) + converted +
                                  text.substr(size_t(fresh.selStart() + fresh.selLength()));
        check(replacer.textView() == after);
        check(replacer.selLength() == 0 &&
              replacer.selStart() == fresh.selStart() + int64_t(converted.size()));
    } else {
        check(replacer.textView() == text && replacer.changes() == 0);
    }

    // The case-blind matcher the editor uses: the first match from every
    // position, with and without whole words, is the plain reading's.
    if (!options.findText.empty()) {
        const MemoryTarget plain = target();
        const casefold::Pattern pattern(options.findText, utf8, standInFold);
        for (int64_t at = 0; at <= end; at += 1 + end / 8) {
            for (const bool whole : {false, true}) {
                int64_t plainEnd = 0;
                const int64_t plainAt =
                    plain.findText(options.findText, at, end, false, whole, &plainEnd);
                const casefold::Match match =
                    pattern.find(text, size_t(at), [&](size_t s, size_t e) {
                        return !whole || plain.wholeWordAt(int64_t(s), int64_t(e));
                    });
                if (plainAt < 0) {
                    check(match.start == casefold::Pattern::npos);
                } else {
                    check(int64_t(match.start) == plainAt && int64_t(match.end) == plainEnd);
                }
            }
        }
    }
    return 0;
}
