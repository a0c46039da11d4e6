#include "platform/settingspath.h"

#include "platform/filesystem.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdlib>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <climits>
#include <unistd.h>
#endif

namespace {

// The bytes of the directories, as the environment and the system give them.
// Qt's QString forms (QStandardPaths among them) lose a name that is not valid
// UTF-8, and Qt 6.4 has no state location at all, so the XDG base
// directories ($XDG_CONFIG_HOME, $XDG_STATE_HOME, their defaults) are put together here.
std::string environmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeDirectory() {
    std::string home = environmentPath("HOME");
    if (home.empty())
        home = fsys::fromQt(QDir::homePath());
    return home;
}

#ifdef Q_OS_UNIX
std::string executableDirectory() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || size_t(n) >= sizeof buffer)
        return fsys::fromQt(QCoreApplication::applicationDirPath());
    const std::string exe(buffer, size_t(n));
    return exe.substr(0, exe.rfind('/'));
}
#endif

} // namespace

std::string settingsFilePath() {
#ifdef Q_OS_WIN
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/scrivlet.ini");
    return fsys::fromQt(QDir::toNativeSeparators(beside));
#else
    const std::string beside = executableDirectory() + "/scrivlet.ini";
    if (fsys::fileExists(beside))
        return beside;
    // A relative XDG_CONFIG_HOME is invalid by the base directory rules and
    // is ignored, as an unset one is.
    std::string base = environmentPath("XDG_CONFIG_HOME");
    if (!std::filesystem::path(base).is_absolute())
        base = homeDirectory() + "/.config";
    return base + "/scrivlet/scrivlet.ini";
#endif
}

std::string stateDirectory() {
    std::string base = environmentPath("XDG_STATE_HOME");
    if (!std::filesystem::path(base).is_absolute())
        base = homeDirectory() + "/.local/state";
    return base + "/scrivlet";
}

bool ensureSettingsDirectory(const std::string& path) {
    std::error_code error;
    const std::filesystem::path directory =
        std::filesystem::absolute(std::filesystem::path(path), error).parent_path();
    if (error)
        return false;
    std::filesystem::create_directories(directory, error);
    return !error && fsys::isDirectory(directory.string());
}
