#include "server/documenttext.h"

#include "logic/analysis/scriptmodel.h"

#include <algorithm>
#include <atomic>

namespace lsp {

namespace {

// The text with room to grow by an eighth: a string that is full moves
// whole to a bigger block at the next insertion, which for a big document
// takes longer than an answer may wait.
std::shared_ptr<std::string> withRoom(std::string text) {
    const size_t wanted = text.size() + text.size() / 8 + 4096;
    if (text.capacity() < wanted) {
        std::string roomy;
        roomy.reserve(wanted);
        roomy.append(text);
        text.swap(roomy);
    }
    return std::make_shared<std::string>(std::move(text));
}

} // namespace

DocumentText::DocumentText(std::string text)
    : m_text(withRoom(std::move(text))), m_lineStarts(scriptmodel::lineStarts(*m_text)) {}

size_t DocumentText::offsetOf(int line, int character, PositionEncoding encoding) const {
    const std::string& text = *m_text;
    if (line < 0)
        return 0;
    if (size_t(line) >= m_lineStarts.size())
        return text.size();
    const size_t start = m_lineStarts[size_t(line)];
    size_t end =
        size_t(line) + 1 < m_lineStarts.size() ? m_lineStarts[size_t(line) + 1] : text.size();
    while (end > start && (text[end - 1] == '\n' || text[end - 1] == '\r'))
        --end;
    const std::string_view lineText(text.data() + start, end - start);
    return start + size_t(bytesFromUnits(lineText, std::max(character, 0), encoding));
}

bool DocumentText::isShared() const {
    if (m_text.use_count() > 1)
        return true;
    // The other holders' reads happened before they let go.
    std::atomic_thread_fence(std::memory_order_acquire);
    return false;
}

void DocumentText::replace(size_t from, size_t to, std::string_view with) {
    const size_t size = m_text->size();
    to = std::min(to, size);
    from = std::min(from, to);
    // A build still reading the old text keeps it; otherwise edit in place.
    if (m_text.use_count() > 1)
        m_text = withRoom(*m_text);
    m_text->replace(from, to - from, with.data(), with.size());
    updateLineStarts(m_lineStarts, *m_text, from, to - from, with.size());
}

void DocumentText::replaceAll(std::string text) {
    m_text = withRoom(std::move(text));
    m_lineStarts = scriptmodel::lineStarts(*m_text);
}

void updateLineStarts(std::vector<size_t>& starts, std::string_view text, size_t from,
                      size_t removed, size_t inserted) {
    // A break before from - 1 reads as it did; the one at from - 1 may have
    // joined a LF that now follows it, and the first byte after the inserted
    // ones may have joined a CR that now comes before it.
    const size_t scanFrom = from > 0 ? from - 1 : 0;
    const size_t scanEnd = std::min(text.size(), from + inserted + 1);
    std::vector<size_t> middle;
    for (size_t i = scanFrom; i < scanEnd; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        middle.push_back(i + 1);
    }
    const size_t after = std::max(middle.empty() ? 0 : middle.back(), scanEnd);
    // The lines after the edit move by its size; the first of them may be one
    // that the scan has already found.
    const auto kept = std::lower_bound(starts.begin() + 1, starts.end(), from);
    auto tail = std::upper_bound(kept, starts.end(), from + removed);
    for (auto it = tail; it != starts.end(); ++it)
        *it = *it - removed + inserted;
    while (tail != starts.end() && *tail <= after)
        ++tail;
    starts.insert(starts.erase(kept, tail), middle.begin(), middle.end());
}

} // namespace lsp
