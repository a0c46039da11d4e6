#include "platform/desktopidentity.h"

#include <QGuiApplication>

QString desktopEntryName() {
    return QStringLiteral("scrivlet");
}

QIcon applicationIcon() {
    Q_INIT_RESOURCE(scrivlet);
    const QIcon bundled(QStringLiteral(":/icons/scrivlet.svg"));
    if (!bundled.pixmap(64).isNull())
        return bundled;
    return QIcon::fromTheme(desktopEntryName());
}

void applyDesktopIdentity() {
    // On Wayland this is the application id that matches windows to the
    // desktop entry; on X11 it is handed on as a hint.
    QGuiApplication::setDesktopFileName(desktopEntryName());
    QGuiApplication::setWindowIcon(applicationIcon());
}
