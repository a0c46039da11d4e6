// A screen reader's end of the accessibility bus, for the tests and
// benchmarks that drive the editor as such a reader does: it finds objects,
// reads their text and hears their events. Calls go out without blocking and
// are awaited in the event loop, since the editor answering them runs in the
// same process.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

namespace atspi {

constexpr int kTimeoutMs = 15000;
inline const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
inline const QString kText = QStringLiteral("org.a11y.atspi.Text");
inline const QString kEditableText = QStringLiteral("org.a11y.atspi.EditableText");
inline const QString kEventObject = QStringLiteral("org.a11y.atspi.Event.Object");
inline const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
inline const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// From the text boundary types of the protocol.
constexpr uint kWordStart = 1;
constexpr uint kLineStart = 5;

struct Object {
    QString service;
    QString path;
};

// An event as the bridge sends it: kind, two numbers and a value.
struct Event {
    QString member;
    QString path;
    QString kind;
    int detail1 = 0;
    QVariant data;
};

// Where a test can run the reader: the display is one with Qt's bridge and a
// session bus is there. Otherwise says why not.
bool bridgeCanRun(QString* why);

class ScreenReader : public QObject {
    Q_OBJECT
public:
    // Starts the accessibility bus (asking for its address starts it) and
    // listens for caret, text and selection events there.
    bool connectToBus();
    ~ScreenReader() override;

    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& args = {});
    QDBusMessage call(const Object& o, const QString& interface, const QString& method,
                      const QVariantList& args = {});
    QVariant property(const Object& o, const QString& interface, const QString& name);
    std::vector<Object> children(const Object& o);
    // The first text under `o`, depth first, whose name is `name`.
    std::optional<Object> findText(const Object& o, const QString& name, int depth = 0);
    // The same under every application on the bus.
    std::optional<Object> findTextAnywhere(const QString& name);
    // The text in [start, end) and the segment of a kind at an offset.
    QString text(const Object& o, int start, int end);
    std::tuple<QString, int, int> textAt(const Object& o, int offset, uint boundary);
    int caret(const Object& o);

    // Waits for an event of `member` from `o` that `match` accepts; the events
    // before it are dropped.
    std::optional<Event> await(const Object& o, const QString& member,
                               const std::function<bool(const Event&)>& match, int timeoutMs);
    void dropEvents() { m_events.clear(); }

signals:
    void eventQueued();

private slots:
    void eventArrived(const QDBusMessage& message);

private:
    QDBusConnection m_bus{QString()};
    std::deque<Event> m_events;
};

} // namespace atspi
