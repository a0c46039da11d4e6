// Finding a text in a script and in every file it includes: the include files
// are those the declaration scan reads, in its order; each match is listed
// with its file, line and the line's text.
#pragma once

#include "logic/analysis/scanner.h"
#include "logic/edit/findreplace.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace includefind {

struct Hit {
    std::string path;     // empty for the document itself
    int line = 0;         // 0-based
    int64_t column = 0;   // bytes from the start of the line
    int64_t length = 0;   // of the match, in bytes
    std::string lineText; // without its line break
    bool utf8 = true;     // how the file's text is shown
};

// An include file as the scan read it.
struct IncludedFile {
    std::string path;
    std::string text;
};

// The files that the document's lines include, directly or through other
// include files, each once, in the order the scan reads them. `files` finds
// and reads them; its questions and reports are its own to answer. Stops at
// a file that cannot be read, as the scan does.
std::vector<IncludedFile> includedFiles(const LineViews& documentLines, const IncludeSearch& search,
                                        IncludeFileAccess& files);

// The matches in `target`'s text, as hits of `path`. Lines end at CR LF, a
// lone CR or a lone LF; a match over several lines is listed at its first.
void collectHits(const FindTarget& target, const FindOptions& options, const std::string& path,
                 std::vector<Hit>& hits);

// A text held in memory, searched as the editor searches (case-blind as
// a regular expression folds letters).
class TextTarget : public FindTarget {
public:
    TextTarget(std::string_view text, bool utf8) : m_text(text), m_utf8(utf8) {}
    std::string_view textView() const override { return m_text; }
    bool isUtf8() const override { return m_utf8; }
    int64_t selStart() const override { return 0; }
    int64_t selLength() const override { return 0; }
    void selectRange(int64_t, int64_t) override {}
    void replaceSelection(std::string_view) override {}
    int64_t findText(std::string_view what, int64_t from, int64_t to, bool matchCase,
                     bool wholeWord, int64_t* end) const override;
    void findAll(std::string_view what, int64_t from, int64_t to, bool matchCase, bool wholeWord,
                 const std::function<bool(int64_t start, int64_t end)>& found) const override;

private:
    // The find text as a pattern that matches it literally.
    std::string literalPattern(std::string_view what) const;

    std::string_view m_text;
    bool m_utf8;
};

} // namespace includefind
