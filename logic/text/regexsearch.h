// Regular-expression search over a document's bytes, with positions in bytes.
// The engine is PCRE2 through QRegularExpression: a UTF-8 text is searched as
// its characters, an 8-bit one as Latin-1 (one character a byte). The pattern
// sees the text whole, so a match may run across line breaks (`\r\n` or `\R`);
// `^` and `$` match at the start and end of every line, and `.` matches
// anything but a line break.
#pragma once

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace regexsearch {

class Pattern {
public:
    // The pattern's bytes are in the document's encoding (UTF-8 when `utf8`,
    // else Latin-1). With `wholeWord` a match must start and end at a word's edge.
    Pattern(std::string_view pattern, bool utf8, bool matchCase, bool wholeWord);

    bool isValid() const { return m_regex.isValid(); }
    // What is wrong with an invalid pattern, for the user.
    std::string errorMessage() const;
    const QRegularExpression& regex() const { return m_regex; }
    bool utf8() const { return m_utf8; }

private:
    QRegularExpression m_regex;
    bool m_utf8;
};

// A match in bytes of the text: groups[0] is the whole match, then one entry
// a capture group, (-1, -1) for a group that took no part.
struct Match {
    std::vector<std::pair<int64_t, int64_t>> groups;
    int64_t start() const { return groups[0].first; }
    int64_t end() const { return groups[0].second; }
};

// One text searched with one pattern: the text is decoded once; it must
// stay unchanged while the searcher lives.
class Searcher {
public:
    Searcher(const Pattern& pattern, std::string_view text);

    // The first match starting at or after `from`, empty matches skipped when
    // `skipEmpty`; false when there is none.
    bool find(int64_t from, bool skipEmpty, Match& match);
    // Whether the match that starts at `start` ends at `end`: the one a
    // search that reached `start` would find.
    bool matchesExactly(int64_t start, int64_t end, Match& match);
    // Every match from `from` on, as a global search takes them (an empty
    // match never right where the last one ended), until `found` answers false.
    template <class Found> void findAll(int64_t from, Found&& found) {
        auto it = m_pattern.regex().globalMatch(m_decoded, toUnits(from));
        Match match;
        while (it.hasNext()) {
            take(it.next(), match);
            if (!found(static_cast<const Match&>(match)))
                break;
        }
    }

private:
    void take(const QRegularExpressionMatch& found, Match& match);
    qsizetype toUnits(int64_t byte);
    int64_t toBytes(qsizetype units);

    const Pattern& m_pattern;
    std::string_view m_text;
    QString m_decoded;
    // A place known in both counts; conversions walk from it (matches come
    // in order, so the walks add up to one pass).
    int64_t m_byte = 0;
    qsizetype m_unit = 0;
    std::vector<std::pair<qsizetype, int>> m_ends; // (units, 2 * group + 0 or 1)
};

// The replacement for a match: `\1` to `\9` and `$1` to `$99` (or `${12}`)
// stand for the capture groups, `\0`, `$0` and `$&` for the whole match;
// `\\` and `$$` are one backslash and one dollar sign, `\n` a line break and
// `\t` a tab. Anything else stays as written.
std::string expand(std::string_view replacement, std::string_view text, const Match& match);

} // namespace regexsearch
