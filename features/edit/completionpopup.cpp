#include "features/edit/completionpopup.h"

#include "logic/edit/completion.h"
#include "platform/editorcontrol.h"

#include <QKeyEvent>

#include <algorithm>
#include <unordered_set>

CompletionPopup::CompletionPopup(EditorControl& editor, const completion::CompletionSource& source,
                                 QObject* parent)
    : QObject(parent), m_editor(editor), m_source(source) {
    // Delimiters and blanks end the word, and with it the list.
    m_editor.setUpCompletionList(",()+*/^=<> \t#");
    connect(&m_editor, &EditorControl::characterTyped, this, &CompletionPopup::charAdded);
    connect(&m_editor, &EditorControl::completionChosen, this, &CompletionPopup::selected);
    // The filter goes with this object when it is destroyed.
    m_editor.installKeyFilter(this);
}

bool CompletionPopup::isShown() const {
    return m_editor.completionListShown();
}

void CompletionPopup::close() {
    if (isShown())
        m_editor.closeCompletionList();
    m_moved = false;
}

void CompletionPopup::setEnabled(bool on) {
    m_enabled = on;
    if (!on)
        close();
}

void CompletionPopup::charAdded(int) {
    if (!m_enabled || m_editor.isReadOnly() || m_editor.selLength() != 0)
        return;
    const std::string prefix = completion::typedPrefix(m_editor.lineText(m_editor.caretLine()),
                                                       size_t(m_editor.caretColumn()));
    const std::vector<std::string> names = m_source.candidates(
        prefix, m_nearby && prefix.size() >= completion::kMinPrefix ? nearbyWords(prefix.size())
                                                                    : std::vector<std::string>());
    if (names.empty()) {
        close();
        return;
    }
    if (isShown())
        return; // the open list follows the typing itself
    m_moved = false;
    m_editor.showCompletionList(int64_t(prefix.size()), names);
}

std::vector<std::string> CompletionPopup::nearbyWords(size_t typed) const {
    // Two views that leave out the word being typed, each on one side of
    // the caret, where the component keeps its gap after typing: reading
    // them moves nothing.
    const int64_t caret = m_editor.selStart();
    const int64_t wordStart = caret - int64_t(typed);
    const int64_t from = std::max<int64_t>(0, wordStart - kNearby);
    const int64_t length = m_editor.textLength();
    const int64_t to = std::min(length, caret + kNearby);
    std::unordered_set<std::string> words;
    completion::collectWords(m_editor.rangeView(from, wordStart), from > 0, true, words, 4096);
    // After the caret: from the end of the word the caret is in.
    const std::string_view after = m_editor.rangeView(caret, to);
    completion::collectWords(after, true, to < length, words, 4096);
    return std::vector<std::string>(words.begin(), words.end());
}

void CompletionPopup::selected() {
    // Only our own accept inserts; a click or anything else closes the list.
    if (!m_accepting)
        m_editor.closeCompletionList();
}

void CompletionPopup::accept() {
    m_accepting = true;
    m_editor.takeCompletion();
    m_accepting = false;
    m_moved = false;
    // Announces the edit at once, as typing does.
    m_editor.setSelStart(m_editor.selStart());
}

bool CompletionPopup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !isShown())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (mods == Qt::NoModifier)
            m_moved = true;
        else
            close();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        if (m_moved && mods == Qt::NoModifier) {
            accept();
            return true;
        }
        // Not chosen: the key does what it does without a list.
        close();
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
