#include "support/atspireader.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>

namespace atspi {

bool bridgeCanRun(QString* why) {
    // The offscreen platform has no bridge.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        *why = QStringLiteral("needs a display with Qt's accessibility bridge (xcb)");
        return false;
    }
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        *why = QStringLiteral("needs a session bus");
        return false;
    }
    return true;
}

bool ScreenReader::connectToBus() {
    QDBusMessage ask = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                      "org.a11y.Bus", "GetAddress");
    const QDBusMessage address = QDBusConnection::sessionBus().call(ask, QDBus::Block, kTimeoutMs);
    if (address.type() != QDBusMessage::ReplyMessage)
        return false;
    m_bus = QDBusConnection::connectToBus(address.arguments().value(0).toString(),
                                          QStringLiteral("screenreader"));
    if (!m_bus.isConnected())
        return false;
    for (const char* member : {"TextCaretMoved", "TextChanged", "TextSelectionChanged"})
        m_bus.connect(QString(), QString(), kEventObject, QString::fromLatin1(member), this,
                      SLOT(eventArrived(QDBusMessage)));
    for (const char* event :
         {"object:text-caret-moved", "object:text-changed", "object:text-selection-changed"}) {
        const QDBusMessage reply =
            call(kRegistry, "/org/a11y/atspi/registry", kRegistry, "RegisterEvent",
                 {QString::fromLatin1(event), QStringList(), QString()});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return false;
    }
    return true;
}

ScreenReader::~ScreenReader() {
    QDBusConnection::disconnectFromBus(QStringLiteral("screenreader"));
}

QDBusMessage ScreenReader::call(const QString& service, const QString& path,
                                const QString& interface, const QString& method,
                                const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(message, kTimeoutMs));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kTimeoutMs + 1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return watcher.reply();
}

QDBusMessage ScreenReader::call(const Object& o, const QString& interface, const QString& method,
                                const QVariantList& args) {
    return call(o.service, o.path, interface, method, args);
}

QVariant ScreenReader::property(const Object& o, const QString& interface, const QString& name) {
    const QDBusMessage reply = call(o, "org.freedesktop.DBus.Properties", "Get", {interface, name});
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

std::vector<Object> ScreenReader::children(const Object& o) {
    std::vector<Object> found;
    const QDBusMessage reply = call(o, kAccessible, "GetChildren");
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Object child;
        QDBusObjectPath path;
        list.beginStructure();
        list >> child.service >> path;
        list.endStructure();
        child.path = path.path();
        found.push_back(child);
    }
    list.endArray();
    return found;
}

std::optional<Object> ScreenReader::findText(const Object& o, const QString& name, int depth) {
    if (property(o, kAccessible, "Name").toString() == name &&
        call(o, kAccessible, "GetInterfaces").arguments().value(0).toStringList().contains(kText))
        return o;
    if (depth > 12)
        return std::nullopt;
    for (const Object& child : children(o))
        if (auto hit = findText(child, name, depth + 1))
            return hit;
    return std::nullopt;
}

std::optional<Object> ScreenReader::findTextAnywhere(const QString& name) {
    for (const Object& app : children({kRegistry, kRootPath}))
        if (auto hit = findText(app, name))
            return hit;
    return std::nullopt;
}

QString ScreenReader::text(const Object& o, int start, int end) {
    return call(o, kText, "GetText", {start, end}).arguments().value(0).toString();
}

std::tuple<QString, int, int> ScreenReader::textAt(const Object& o, int offset, uint boundary) {
    const QList<QVariant> out = call(o, kText, "GetTextAtOffset", {offset, boundary}).arguments();
    return {out.value(0).toString(), out.value(1).toInt(), out.value(2).toInt()};
}

int ScreenReader::caret(const Object& o) {
    return property(o, kText, "CaretOffset").toInt();
}

std::optional<Event> ScreenReader::await(const Object& o, const QString& member,
                                         const std::function<bool(const Event&)>& match,
                                         int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (!m_events.empty()) {
            Event e = m_events.front();
            m_events.pop_front();
            if (e.member == member && e.path == o.path && match(e))
                return e;
        }
        if (deadline.hasExpired())
            return std::nullopt;
        QEventLoop loop;
        connect(this, &ScreenReader::eventQueued, &loop, &QEventLoop::quit);
        QTimer::singleShot(std::max<qint64>(1, deadline.remainingTime()), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void ScreenReader::eventArrived(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    Event e;
    e.member = message.member();
    e.path = message.path();
    e.kind = args.value(0).toString();
    e.detail1 = args.value(1).toInt();
    e.data = args.value(3).value<QDBusVariant>().variant();
    m_events.push_back(e);
    emit eventQueued();
}

} // namespace atspi
