// The completion list of the editor. After two typed characters of a word it
// shows the names that continue it; it never inserts anything by itself: Enter
// or Tab take the chosen name only after the user moved in the list with the
// arrow or page keys (otherwise they close the list and do what they always
// do), a click in the list chooses nothing, and Escape closes it.
#pragma once

#include <QObject>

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void charAdded(int ch);
    void selected();
    void accept();

    EditorControl& m_editor;
    const completion::CompletionSource& m_source;
    bool m_enabled = true;
    bool m_moved = false;
    bool m_accepting = false;
};
