#include "logic/edit/includefind.h"

#include "logic/text/regexsearch.h"

#include <QRegularExpression>
#include <QString>

#include <set>

namespace includefind {

namespace {

// Passes the scan's file access through, keeping what each include file held.
class RecordingAccess : public IncludeFileAccess {
public:
    explicit RecordingAccess(IncludeFileAccess& files) : m_files(files) {}

    std::string findFile(const std::string& directory, const std::string& name) override {
        return m_files.findFile(directory, name);
    }
    bool readLines(const std::string& path, LineViews& lines, std::string& reason) override {
        if (!m_files.readLines(path, lines, reason))
            return false;
        if (m_seen.insert(path).second) {
            std::string text;
            for (const std::string_view line : lines) {
                text.append(line);
                text += "\r\n";
            }
            read.push_back({path, std::move(text)});
        }
        return true;
    }
    std::string askDirectory(const std::string& name) override {
        return m_files.askDirectory(name);
    }
    void reportReadFailure(const std::string& path, const std::string& reason) override {
        m_files.reportReadFailure(path, reason);
    }
    void includesDone() override { m_files.includesDone(); }

    std::vector<IncludedFile> read;

private:
    IncludeFileAccess& m_files;
    std::set<std::string> m_seen;
};

} // namespace

std::vector<IncludedFile> includedFiles(const LineViews& documentLines, const IncludeSearch& search,
                                        IncludeFileAccess& files) {
    DeclarationLists lists;
    RecordingAccess recording(files);
    DeclarationScanner scanner(lists, search, recording);
    scanner.parseall(documentLines, false, false);
    return std::move(recording.read);
}

void collectHits(const FindTarget& target, const FindOptions& options, const std::string& path,
                 std::vector<Hit>& hits) {
    const std::string_view text = target.textView();
    const auto size = int64_t(text.size());
    // The walk over the line breaks goes on from the last match.
    int line = 0;
    int64_t lineStart = 0, walked = 0;
    findreplace::forEachMatch(target, options, [&](int64_t start, int64_t end) {
        for (; walked < start; ++walked) {
            const char c = text[size_t(walked)];
            if (c == '\n' ||
                (c == '\r' && (walked + 1 >= size || text[size_t(walked + 1)] != '\n'))) {
                ++line;
                lineStart = walked + 1;
            }
        }
        int64_t lineEnd = start;
        while (lineEnd < size && text[size_t(lineEnd)] != '\r' && text[size_t(lineEnd)] != '\n')
            ++lineEnd;
        hits.push_back({path, line, start - lineStart, end - start,
                        std::string(text.substr(size_t(lineStart), size_t(lineEnd - lineStart))),
                        target.isUtf8()});
        return true;
    });
}

std::string TextTarget::literalPattern(std::string_view what) const {
    const auto size = qsizetype(what.size());
    if (m_utf8)
        return QRegularExpression::escape(QString::fromUtf8(what.data(), size)).toStdString();
    return QRegularExpression::escape(QString::fromLatin1(what.data(), size))
        .toLatin1()
        .toStdString();
}

int64_t TextTarget::findText(std::string_view what, int64_t from, int64_t to, bool matchCase,
                             bool wholeWord, int64_t* end) const {
    int64_t at = -1;
    findAll(what, from, to, matchCase, wholeWord, [&](int64_t start, int64_t stop) {
        at = start;
        if (end)
            *end = stop;
        return false;
    });
    return at;
}

void TextTarget::findAll(std::string_view what, int64_t from, int64_t to, bool matchCase,
                         bool wholeWord,
                         const std::function<bool(int64_t start, int64_t end)>& found) const {
    if (what.empty())
        return;
    const regexsearch::Pattern pattern(literalPattern(what), m_utf8, matchCase, wholeWord);
    regexsearch::Searcher searcher(pattern, m_text);
    searcher.findAll(from, [&](const regexsearch::Match& match) {
        return match.end() <= to && found(match.start(), match.end());
    });
}

} // namespace includefind
