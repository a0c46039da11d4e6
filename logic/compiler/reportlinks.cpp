#include "logic/compiler/reportlinks.h"

#include "logic/text/textutil.h"

#include <filesystem>
#include <limits>

namespace {

// The file a link names: a relative path is relative to the document's directory.
std::string resolved(const std::string& file, const std::string& docdir) {
    if (file.empty() || std::filesystem::path(file).is_absolute())
        return file;
    return docdir + file;
}

// The 0-based line of the 1-based number written in the link.
int32_t lineOf(const std::string& number) {
    const int32_t n = textutil::numberof(number);
    // The smallest number stays where it is rather than wrapping round.
    return n == std::numeric_limits<int32_t>::min() ? n : n - 1;
}

} // namespace

std::optional<ReportJump> reportJump(const std::string& target, const std::string& docdir,
                                     const std::function<bool(const std::string&)>& fileExists) {
    // Where the file part ends and the line number's text starts and ends, in
    // the order they are tried: the last "#", then the first "#" with the
    // number up to the second, then the whole target as a file and no line.
    // Three looks at most, however many "#" a hostile report puts into a link.
    struct Split {
        size_t fileEnd, numberFrom, numberEnd;
    };
    const size_t first = target.find('#');
    if (first == 0)
        return std::nullopt; // a place in the report itself
    const size_t last = target.rfind('#');
    const size_t n = target.size();
    Split splits[3];
    size_t count = 0;
    if (last != std::string::npos) {
        splits[count++] = {last, last + 1, n};
        if (first != last)
            splits[count++] = {first, first + 1, target.find('#', first + 1)};
    }
    splits[count++] = {n, n, n};
    for (size_t i = 0; i < count && splits[i].fileEnd > 0; ++i) {
        const Split& split = splits[i];
        const std::string file = resolved(target.substr(0, split.fileEnd), docdir);
        if (fileExists(file))
            return ReportJump{
                file, lineOf(target.substr(split.numberFrom, split.numberEnd - split.numberFrom))};
    }
    return std::nullopt;
}

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Where `word` starts at or after `from`, letter case ignored; npos when nowhere.
size_t findCaseBlind(const std::string& text, const std::string& word, size_t from) {
    for (size_t i = from; i + word.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < word.size() && lowerAscii(text[i + k]) == word[k])
            ++k;
        if (k == word.size())
            return i;
    }
    return std::string::npos;
}

std::string plainText(const std::string& html) {
    std::string out;
    bool inTag = false;
    for (size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (inTag) {
            inTag = c != '>';
            continue;
        }
        if (c == '<') {
            inTag = true;
            continue;
        }
        if (c == '&') {
            static const std::pair<const char*, char> entities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&nbsp;", ' '}};
            bool decoded = false;
            for (const auto& [name, ch] : entities)
                if (html.compare(i, std::char_traits<char>::length(name), name) == 0) {
                    out += ch;
                    i += std::char_traits<char>::length(name) - 1;
                    decoded = true;
                    break;
                }
            if (decoded)
                continue;
        }
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (blank) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

std::vector<ReportLink> reportLinks(const std::vector<std::string>& lines) {
    std::string html;
    for (const std::string& line : lines)
        html += line + "\n";
    std::vector<ReportLink> links;
    size_t at = 0;
    while ((at = findCaseBlind(html, "<a", at)) != std::string::npos) {
        const size_t tagEnd = html.find('>', at);
        if (tagEnd == std::string::npos)
            break;
        const char after = html[at + 2];
        if (after != ' ' && after != '\t' && after != '\n' && after != '\r') {
            at += 2;
            continue;
        }
        const std::string tag = html.substr(at, tagEnd - at);
        const size_t closing = findCaseBlind(html, "</a", tagEnd);
        const size_t textEnd = closing == std::string::npos ? html.size() : closing;
        size_t href = findCaseBlind(tag, "href", 0);
        if (href != std::string::npos) {
            size_t p = href + 4;
            while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t'))
                ++p;
            if (p < tag.size() && tag[p] == '=') {
                ++p;
                while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t'))
                    ++p;
                std::string target;
                if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
                    const size_t close = tag.find(tag[p], p + 1);
                    target = tag.substr(p + 1, close == std::string::npos ? std::string::npos
                                                                          : close - p - 1);
                } else {
                    size_t q = p;
                    while (q < tag.size() && tag[q] != ' ' && tag[q] != '\t')
                        ++q;
                    target = tag.substr(p, q - p);
                }
                links.push_back({target, plainText(html.substr(tagEnd + 1, textEnd - tagEnd - 1))});
            }
        }
        at = textEnd;
    }
    return links;
}
