#include "platform/filesystem.h"

#include "core/textutil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace fsys {

QString toQt(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string fromQt(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

bool fileExists(const std::string& path) {
    if (path.empty())
        return false;
    const QFileInfo info(toQt(path));
    return info.exists() && info.isFile();
}

bool isDirectory(const std::string& path) {
    return !path.empty() && QFileInfo(toQt(path)).isDir();
}

bool deleteFile(const std::string& path) {
    return QFile::remove(toQt(path));
}

bool readWholeFile(const std::string& path, std::string& out, QString* reason) {
    QFile file(toQt(path));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason =
                QFileInfo(file).isDir() ? QStringLiteral("Is a directory") : file.errorString();
        return false;
    }
    const qint64 size = file.size();
    out.clear();
    if (size > 0)
        out.reserve(size_t(size));
    char buffer[1 << 16];
    while (true) {
        const qint64 got = file.read(buffer, sizeof buffer);
        if (got < 0) {
            if (reason)
                *reason = file.errorString();
            return false;
        }
        if (got == 0)
            break;
        out.append(buffer, size_t(got));
    }
    return true;
}

std::string shortPathOf(const std::string& path) {
    return path;
}

bool samePath(const std::string& a, const std::string& b) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return textutil::equalsIgnoringAsciiCase(a, b);
#else
    return a == b;
#endif
}

char separator() {
    return QDir::separator().toLatin1();
}

std::string findFixedName(const std::string& directory, const std::string& name) {
    return FixedNameFinder().find(directory, name);
}

// The names of the files in a directory, in the order the system lists them.
static std::vector<std::string> fileNamesIn(const std::string& directory) {
    std::vector<std::string> names;
    QDirIterator entries(directory.empty() ? QStringLiteral(".") : toQt(directory),
                         QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        names.push_back(fromQt(entries.fileName()));
    }
    return names;
}

FixedNameFinder::FixedNameFinder() : m_search(fileNamesIn, fileExists) {}

std::string absolutePath(const std::string& path) {
    return fromQt(QFileInfo(toQt(path)).absoluteFilePath());
}

} // namespace fsys
