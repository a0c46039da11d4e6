#include "platform/windowaccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

constexpr char kWindowRole[] = "scrivletAccessibleWindow";

QAccessibleInterface* windowAccessible(const QString& className, QObject* object) {
    Q_UNUSED(className);
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->property(kWindowRole).toBool())
        return nullptr;
    // A window's name is its caption, unless it was given another.
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void announceAsWindow(QWidget* window) {
    static const bool installed = [] {
        QAccessible::installFactory(windowAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    window->setProperty(kWindowRole, true);
}
