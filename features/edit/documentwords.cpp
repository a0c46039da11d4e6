#include "features/edit/documentwords.h"

#include "logic/edit/completion.h"
#include "platform/editorcontrol.h"
#include "platform/freeaside.h"
#include "platform/longtask.h"

#include <QFutureWatcher>
#include <QtConcurrent>

#include <algorithm>
#include <memory>
#include <vector>

DocumentWords::DocumentWords(EditorControl& editor, completion::CompletionSource& source,
                             QObject* parent)
    : QObject(parent), m_editor(editor), m_source(source) {
    m_pause.setSingleShot(true);
    m_pause.setInterval(1000);
    connect(&m_pause, &QTimer::timeout, this, &DocumentWords::startPass);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &DocumentWords::gatherSlice);
    connect(&m_editor, &EditorControl::changed, this, &DocumentWords::textChanged);
    connect(&m_editor, &EditorControl::loaded, this, &DocumentWords::textChanged);
}

void DocumentWords::setEnabled(bool on) {
    if (on == m_enabled)
        return;
    m_enabled = on;
    m_slices.stop();
    m_pause.stop();
    discardWords();
    freeAside(m_source.setDocumentWords({}));
    if (on)
        m_pause.start();
}

bool DocumentWords::isGathering() const {
    return m_slices.isActive() || m_pause.isActive() || m_sorting;
}

void DocumentWords::textChanged() {
    if (!m_enabled)
        return;
    // The pass under way reads a text that is no more; the next one starts
    // once the typing pauses.
    m_slices.stop();
    m_pause.start();
}

void DocumentWords::discardWords() {
    freeAside(std::move(m_words));
    m_words = {};
}

void DocumentWords::startPass() {
    discardWords();
    // Room for them all at once: growing the table on the way would hold up
    // the slice that grows it.
    m_words.reserve(kMaxWords);
    m_position = 0;
    m_version = m_editor.textVersion();
    m_slices.start();
}

void DocumentWords::gatherSlice() {
    // The turns of the event loop that long work lets through are for
    // painting: the pass waits for it to end.
    if (LongTask::anyRunning())
        return;
    if (m_editor.textVersion() != m_version) {
        textChanged();
        return;
    }
    const int64_t length = m_editor.textLength();
    int64_t end = std::min(length, m_position + kSlice);
    std::string_view slice = m_editor.rangeView(m_position, end);
    // A slice ends with a line, so that no word or comment is cut in two;
    // a line longer than a slice is cut, and the word there left out.
    bool cut = false;
    if (end < length) {
        const size_t lastBreak = slice.find_last_of('\n');
        if (lastBreak != std::string_view::npos) {
            slice = slice.substr(0, lastBreak + 1);
            end = m_position + int64_t(slice.size());
        } else {
            cut = true;
        }
    }
    completion::collectWords(slice, false, cut, m_words, kMaxWords);
    m_position = end;
    if (m_position >= length || m_words.size() >= kMaxWords)
        passDone();
}

void DocumentWords::passDone() {
    m_slices.stop();
    // The table goes to the sorting thread as it is: taking its words out
    // one by one (and freeing it) here would hold up the window.
    auto taken = std::make_shared<std::unordered_set<std::string>>(std::move(m_words));
    m_words = {};
    // A sort still running finishes on its own; nobody takes its words.
    delete m_sorting;
    auto* watcher = new QFutureWatcher<std::vector<completion::Entry>>(this);
    m_sorting = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        if (m_enabled)
            freeAside(m_source.setDocumentWords(watcher->future().takeResult()));
        m_sorting = nullptr;
        watcher->deleteLater();
        emit gathered();
    });
    watcher->setFuture(QtConcurrent::run([taken] {
        std::vector<std::string> words;
        words.reserve(taken->size());
        while (!taken->empty())
            words.push_back(std::move(taken->extract(taken->begin()).value()));
        return completion::sortedEntries(std::move(words));
    }));
}
