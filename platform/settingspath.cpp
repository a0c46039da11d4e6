#include "platform/settingspath.h"

#include "platform/filesystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

std::string settingsFilePath() {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/scrivlet.ini");
#ifdef Q_OS_WIN
    return fsys::fromQt(QDir::toNativeSeparators(beside));
#else
    if (QFileInfo(beside).isFile())
        return fsys::fromQt(beside);
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return fsys::fromQt(base + QStringLiteral("/scrivlet/scrivlet.ini"));
#endif
}

bool ensureSettingsDirectory(const std::string& path) {
    return QDir().mkpath(QFileInfo(fsys::toQt(path)).absolutePath());
}
