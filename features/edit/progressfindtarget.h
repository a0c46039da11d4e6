// A find target that shows replace all's progress in a long task and lets it
// be cancelled until its first change: once cancelled it finds nothing and
// changes nothing, so the loops end with the text as it was. After each
// change the windows paint.
#pragma once

#include "logic/edit/findreplace.h"

class LongTask;

class ProgressFindTarget : public FindTarget {
public:
    ProgressFindTarget(FindTarget& target, LongTask& task) : m_target(target), m_task(task) {}
    bool cancelled() const { return m_cancelled; }

    std::string_view textView() const override { return m_target.textView(); }
    int64_t textLength() const override { return m_target.textLength(); }
    bool isUtf8() const override { return m_target.isUtf8(); }
    std::string_view rangeView(int64_t from, int64_t length) const override {
        return m_target.rangeView(from, length);
    }
    int64_t selStart() const override { return m_target.selStart(); }
    int64_t selLength() const override { return m_target.selLength(); }
    std::vector<std::pair<int64_t, int64_t>> selectionPieces() const override {
        return m_target.selectionPieces();
    }
    void selectRange(int64_t start, int64_t length) override;
    void replaceSelection(std::string_view bytes) override;
    int64_t findText(std::string_view what, int64_t from, int64_t to, bool matchCase,
                     bool wholeWord, int64_t* end) const override;
    void findAll(std::string_view what, int64_t from, int64_t to, bool matchCase, bool wholeWord,
                 const std::function<bool(int64_t start, int64_t end)>& found) const override;

private:
    // A step of the task at `at`; false once cancelled.
    bool step(int64_t at) const;

    FindTarget& m_target;
    LongTask& m_task;
    mutable bool m_cancelled = false;
};
