#include "logic/text/regexsearch.h"

#include <QByteArray>

#include <algorithm>

namespace regexsearch {

namespace {

// Line breaks are CR, LF or CR LF, so that `$` matches before CR LF and `.`
// matches neither half of it.
const char* const kNewlineVerb = "(*ANYCRLF)";

QString decode(std::string_view bytes, bool utf8) {
    const auto size = qsizetype(bytes.size());
    return utf8 ? QString::fromUtf8(bytes.data(), size) : QString::fromLatin1(bytes.data(), size);
}

// The UTF-16 units a UTF-8 byte starts: two for a four-byte sequence's lead
// byte, none for a continuation byte.
int unitsOf(unsigned char byte) {
    if (byte < 0x80)
        return 1;
    if (byte < 0xC0)
        return 0;
    return byte >= 0xF0 ? 2 : 1;
}

} // namespace

Pattern::Pattern(std::string_view pattern, bool utf8, bool matchCase, bool wholeWord)
    : m_utf8(utf8) {
    QRegularExpression::PatternOptions options =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    const QString own = decode(pattern, utf8);
    // The pattern alone must be valid: "a)|(b" is not made valid by the
    // brackets around it.
    m_regex.setPatternOptions(options);
    m_regex.setPattern(own);
    if (!m_regex.isValid())
        return;
    QString full = QString::fromLatin1(kNewlineVerb);
    if (wholeWord)
        full += QStringLiteral("\\b(?:") + own + QStringLiteral(")\\b");
    else
        full += own;
    m_regex.setPattern(full);
    m_regex.optimize();
}

std::string Pattern::errorMessage() const {
    if (m_regex.isValid())
        return {};
    return "invalid regular expression: " + m_regex.errorString().toStdString() +
           " (at character " + std::to_string(m_regex.patternErrorOffset() + 1) + ")";
}

Searcher::Searcher(const Pattern& pattern, std::string_view text)
    : m_pattern(pattern), m_text(text), m_decoded(decode(text, pattern.utf8())) {}

qsizetype Searcher::toUnits(int64_t byte) {
    byte = std::clamp<int64_t>(byte, 0, int64_t(m_text.size()));
    if (!m_pattern.utf8())
        return qsizetype(byte);
    if (byte < m_byte) {
        m_byte = 0;
        m_unit = 0;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(m_text.data());
    for (; m_byte < byte; ++m_byte)
        m_unit += unitsOf(s[m_byte]);
    return m_unit;
}

int64_t Searcher::toBytes(qsizetype units) {
    if (!m_pattern.utf8())
        return int64_t(units);
    if (units < m_unit) {
        m_byte = 0;
        m_unit = 0;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(m_text.data());
    const auto size = int64_t(m_text.size());
    // Past the units, then past the continuation bytes of the last character.
    while (m_byte < size && m_unit < units)
        m_unit += unitsOf(s[m_byte++]);
    while (m_byte < size && unitsOf(s[m_byte]) == 0)
        ++m_byte;
    return m_byte;
}

void Searcher::take(const QRegularExpressionMatch& found, Match& match) {
    const int groups = found.lastCapturedIndex() + 1;
    match.groups.assign(size_t(m_pattern.regex().captureCount() + 1), {-1, -1});
    // Every start and end, converted in the order they lie in, so that each
    // walk goes on from the one before.
    m_ends.clear();
    for (int i = 0; i < groups; ++i) {
        const qsizetype start = found.capturedStart(i);
        if (start < 0)
            continue;
        m_ends.push_back({start, 2 * i});
        m_ends.push_back({found.capturedEnd(i), 2 * i + 1});
    }
    std::sort(m_ends.begin(), m_ends.end());
    for (const auto& [units, slot] : m_ends) {
        auto& group = match.groups[size_t(slot / 2)];
        (slot % 2 ? group.second : group.first) = toBytes(units);
    }
}

bool Searcher::find(int64_t from, bool skipEmpty, Match& match) {
    qsizetype at = toUnits(from);
    while (at <= m_decoded.size()) {
        const QRegularExpressionMatch found = m_pattern.regex().match(m_decoded, at);
        if (!found.hasMatch())
            return false;
        if (!skipEmpty || found.capturedLength(0) > 0) {
            take(found, match);
            return true;
        }
        at = found.capturedStart(0) + 1;
    }
    return false;
}

bool Searcher::matchesExactly(int64_t start, int64_t end, Match& match) {
    const qsizetype from = toUnits(start);
    const QRegularExpressionMatch found =
        m_pattern.regex().match(m_decoded, from, QRegularExpression::NormalMatch,
                                QRegularExpression::AnchorAtOffsetMatchOption);
    if (!found.hasMatch())
        return false;
    take(found, match);
    // A match found from there is the one this anchored search gives.
    return match.end() == end;
}

std::string expand(std::string_view replacement, std::string_view text, const Match& match) {
    std::string out;
    out.reserve(replacement.size());
    const auto group = [&](size_t index) {
        if (index >= match.groups.size())
            return;
        const auto [start, end] = match.groups[index];
        if (start >= 0)
            out.append(text.substr(size_t(start), size_t(end - start)));
    };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        const bool more = i + 1 < replacement.size();
        const char next = more ? replacement[i + 1] : '\0';
        if (c == '\\' && more) {
            if (isDigit(next)) {
                group(size_t(next - '0'));
            } else if (next == 'n') {
                out += "\r\n";
            } else if (next == 't') {
                out += '\t';
            } else if (next == '\\' || next == '$') {
                out += next;
            } else {
                out += c;
                continue;
            }
            ++i;
        } else if (c == '$' && more) {
            if (next == '$') {
                out += '$';
                ++i;
            } else if (next == '&') {
                group(0);
                ++i;
            } else if (next == '{') {
                const size_t close = replacement.find('}', i + 2);
                const std::string_view digits = close == std::string_view::npos
                                                    ? std::string_view()
                                                    : replacement.substr(i + 2, close - i - 2);
                if (digits.empty() || digits.size() > 2 ||
                    !std::all_of(digits.begin(), digits.end(), isDigit)) {
                    out += c;
                    continue;
                }
                group(size_t(std::stoi(std::string(digits))));
                i = close;
            } else if (isDigit(next)) {
                size_t index = size_t(next - '0');
                ++i;
                // Two digits when that group exists.
                if (i + 1 < replacement.size() && isDigit(replacement[i + 1])) {
                    const size_t two = index * 10 + size_t(replacement[i + 1] - '0');
                    if (two < match.groups.size()) {
                        index = two;
                        ++i;
                    }
                }
                group(index);
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace regexsearch
