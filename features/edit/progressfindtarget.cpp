#include "features/edit/progressfindtarget.h"

#include "platform/longtask.h"

namespace {

// About how fast the component replaces a selection, counting the bytes
// taken out and those put in: 100 MB for 100 MB took 0.65 s.
constexpr int64_t kBytesPerMs = 300000;

} // namespace

bool ProgressFindTarget::step(int64_t at) const {
    if (!m_cancelled && !m_task.step(uint64_t(at), uint64_t(m_target.textLength())))
        m_cancelled = true;
    return !m_cancelled;
}

void ProgressFindTarget::selectRange(int64_t start, int64_t length) {
    if (!m_cancelled)
        m_target.selectRange(start, length);
}

void ProgressFindTarget::replaceSelection(std::string_view bytes) {
    if (m_cancelled)
        return;
    // From the first change on, stopping would leave the work half done.
    m_task.disallowCancel();
    m_task.aboutToBlock((m_target.selLength() + int64_t(bytes.size())) / kBytesPerMs);
    m_target.replaceSelection(bytes);
    // Replace all changes a huge text a piece at a time: the windows paint
    // between the pieces. It can no longer be cancelled.
    m_task.step(uint64_t(m_target.selStart()), uint64_t(m_target.textLength()));
}

int64_t ProgressFindTarget::findText(std::string_view what, int64_t from, int64_t to,
                                     bool matchCase, bool wholeWord, int64_t* end) const {
    if (!step(from))
        return -1;
    return m_target.findText(what, from, to, matchCase, wholeWord, end);
}

void ProgressFindTarget::findAll(std::string_view what, int64_t from, int64_t to, bool matchCase,
                                 bool wholeWord,
                                 const std::function<bool(int64_t, int64_t)>& found) const {
    if (!step(from))
        return;
    m_target.findAll(what, from, to, matchCase, wholeWord,
                     [&](int64_t start, int64_t end) { return step(start) && found(start, end); });
}
