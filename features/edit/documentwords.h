// The words of the open document for completion. They are gathered while
// the editor is idle, a slice at a time, and sorted away from the window's
// thread; a change stops the pass, and the next one starts after a pause in
// the typing. Until a pass ends, the words of the one before are offered
// (and the completion list adds the words around the caret).
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <string>
#include <unordered_set>

class EditorControl;
namespace completion {
class CompletionSource;
}

class DocumentWords : public QObject {
    Q_OBJECT
public:
    DocumentWords(EditorControl& editor, completion::CompletionSource& source,
                  QObject* parent = nullptr);

    // Off: no words are gathered and the source has none.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // Milliseconds without a change before a pass starts.
    void setPause(int milliseconds) { m_pause.setInterval(milliseconds); }
    // A pass is under way (or its words are being sorted).
    bool isGathering() const;

    // Bytes looked at in one turn of the event loop.
    static constexpr int64_t kSlice = 256 * 1024;
    // No more words than these are kept.
    static constexpr size_t kMaxWords = 200000;

signals:
    // The source has the words of a whole pass.
    void gathered();

private:
    void textChanged();
    void startPass();
    void gatherSlice();
    void passDone();
    void discardWords();

    EditorControl& m_editor;
    completion::CompletionSource& m_source;
    bool m_enabled = true;
    QTimer m_pause;
    QTimer m_slices;
    int64_t m_position = 0;
    uint64_t m_version = 0;
    std::unordered_set<std::string> m_words;
    // The last pass's words being sorted; null when none is.
    QObject* m_sorting = nullptr;
};
