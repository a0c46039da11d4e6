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
