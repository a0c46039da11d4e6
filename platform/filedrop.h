// Files dropped on a window: a drag that carries local files is taken for
// them; any other drag (text, say) goes on to the widget as before.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QMimeData;

// The local files a drag carries, their names as bytes, in the drag's order.
std::vector<std::string> droppedFiles(const QMimeData* mime);

class FileDropFilter : public QObject {
public:
    // `open` receives the dropped files after the drop has ended, from the event loop.
    explicit FileDropFilter(std::function<void(const std::vector<std::string>&)> open,
                            QObject* parent = nullptr);
    // Off: every drag goes on to the widget.
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const std::vector<std::string>&)> m_open;
    bool m_enabled = true;
};
