// The text of an open document as the client edits it, with the byte offset
// of each line kept up to date by each change, so that an edit costs what it
// touches rather than a scan of the whole document.
#pragma once

#include "server/positions.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

class DocumentText {
public:
    explicit DocumentText(std::string text);

    // The text as it stands; a build keeps the copy it was given while later
    // changes go to a new one.
    std::shared_ptr<const std::string> shared() const { return m_text; }
    const std::string& text() const { return *m_text; }
    // Whether a build still holds this text (an edit would copy it). False
    // once every other holder has let go, and then their reads are done.
    bool isShared() const;
    int lineCount() const { return int(m_lineStarts.size()); }

    // The byte offset of a protocol position: a line past the end is the end
    // of the text, a character past the end of its line is the line's end.
    size_t offsetOf(int line, int character, PositionEncoding encoding) const;

    void replace(size_t from, size_t to, std::string_view with);
    void replaceAll(std::string text);

private:
    std::shared_ptr<std::string> m_text;
    std::vector<size_t> m_lineStarts;
};

// Line starts of `text` after bytes [from, from + removed) of the text that
// `starts` described were replaced by the `inserted` bytes now at `from`.
void updateLineStarts(std::vector<size_t>& starts, std::string_view text, size_t from,
                      size_t removed, size_t inserted);

} // namespace lsp
