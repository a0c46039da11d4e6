// The completion list of the editor. After two typed characters of a word it
// shows the names that continue it (the source's and the words around the
// caret); it never inserts anything by itself: Enter
// or Tab take the chosen name only after the user moved in the list with the
// arrow or page keys (otherwise they close the list and do what they always
// do), a click in the list chooses nothing, and Escape closes it.
#pragma once

#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

class EditorControl;
namespace completion {
class CompletionSource;
}

class CompletionPopup : public QObject {
    Q_OBJECT
public:
    CompletionPopup(EditorControl& editor, const completion::CompletionSource& source,
                    QObject* parent = nullptr);

    bool isShown() const;
    void close();
    // Off: no list is offered (an open one closes).
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // The words around the caret join the names offered (on unless turned off).
    void setNearbyWords(bool on) { m_nearby = on; }
    // Bytes before and after the caret whose words are offered.
    static constexpr int64_t kNearby = 4096;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void charAdded(int ch);
    void selected();
    void accept();
    std::vector<std::string> nearbyWords(size_t typed) const;

    EditorControl& m_editor;
    const completion::CompletionSource& m_source;
    bool m_enabled = true;
    bool m_nearby = true;
    bool m_moved = false;
    bool m_accepting = false;
};
