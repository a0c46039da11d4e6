#include "logic/text/paragraphjoin.h"

#include <cctype>

namespace paragraphjoin {

namespace {

bool startsWithTag(std::string_view text, size_t at, std::string_view tag) {
    if (text.size() - at < tag.size())
        return false;
    for (size_t i = 0; i < tag.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != tag[i])
            return false;
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

size_t findTag(std::string_view text, size_t from, std::string_view tag) {
    for (size_t at = text.find('<', from); at != std::string_view::npos;
         at = text.find('<', at + 1))
        if (startsWithTag(text, at, tag))
            return at;
    return std::string_view::npos;
}

// The lines of preformatted text, each after the first ended by "<br/>"
// instead of a line break: the engine makes each line of such text a
// paragraph of its own. A break right at the start or the end stays, as
// the engine reads those apart.
void appendPreLines(std::string& out, std::string_view text) {
    size_t copied = 0;
    for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', lf + 1)) {
        const size_t end = lf > 0 && text[lf - 1] == '\r' ? lf - 1 : lf;
        if (end == 0 || lf + 1 == text.size())
            continue;
        out.append(text.substr(copied, end - copied));
        out.append("<br/>");
        copied = lf + 1;
    }
    out.append(text.substr(copied));
}

} // namespace

std::string join(std::string_view html, int linesPerParagraph) {
    constexpr std::string_view kEnd = "</p>";
    constexpr std::string_view kStart = "<p>";
    std::string out;
    out.reserve(html.size());
    int lines = 1;
    // Whether the paragraph being read began without attributes: one with
    // them (a background, say) would lend them to the lines joined to it.
    bool plain = false;
    size_t copied = 0;
    for (size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at)) {
        if (startsWithTag(html, at, "<pre") && at + 4 < html.size() &&
            (html[at + 4] == '>' || isBlank(html[at + 4]))) {
            const size_t open = html.find('>', at);
            const size_t close =
                open == std::string_view::npos ? open : findTag(html, open, "</pre>");
            if (close == std::string_view::npos)
                break;
            out.append(html.substr(copied, open + 1 - copied));
            appendPreLines(out, html.substr(open + 1, close - open - 1));
            copied = close;
            at = close + 6;
            lines = 1;
            continue;
        }
        if (startsWithTag(html, at, kStart)) {
            plain = true;
            at += kStart.size();
            continue;
        }
        if (startsWithTag(html, at, "<p") && at + 2 < html.size() && isBlank(html[at + 2])) {
            plain = false;
            at += 2;
            continue;
        }
        if (!startsWithTag(html, at, kEnd)) {
            ++at;
            continue;
        }
        size_t next = at + kEnd.size();
        while (next < html.size() && isBlank(html[next]))
            ++next;
        if (!plain || !startsWithTag(html, next, kStart) || lines >= linesPerParagraph) {
            lines = 1;
            at = next;
            continue;
        }
        out.append(html.substr(copied, at - copied));
        out.append("<br>");
        copied = next + kStart.size();
        at = copied;
        ++lines;
    }
    out.append(html.substr(copied));
    return out;
}

} // namespace paragraphjoin
