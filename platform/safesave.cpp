// Saving a whole file without ever leaving it half-written.
#include "platform/filesystem.h"

#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace fsys {

bool writeWholeFile(const std::string& path, std::string_view bytes, QString* reason) {
    return writeWholeFile(path, std::vector<std::string_view>{bytes}, reason);
}

bool writeWholeFile(const std::string& path, const std::vector<std::string_view>& pieces,
                    QString* reason) {
    const QString qpath = toQt(path);
    const QFileInfo before(qpath);
    if (before.isDir()) {
        if (reason)
            *reason = QStringLiteral("Is a directory");
        return false;
    }
    const bool existed = before.exists();
#ifdef Q_OS_UNIX
    struct stat oldStat {};
    const bool haveMode = existed && ::stat(path.c_str(), &oldStat) == 0;
#endif
    QSaveFile file(qpath);
    file.setDirectWriteFallback(true);
    auto fail = [&](const QString& why) {
        if (reason)
            *reason = why;
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    for (const std::string_view bytes : pieces) {
        const char* p = bytes.data();
        qint64 left = qint64(bytes.size());
        while (left > 0) {
            const qint64 wrote = file.write(p, left);
            if (wrote <= 0)
                return fail(file.errorString());
            p += wrote;
            left -= wrote;
        }
    }
    // The last buffered bytes meet a full disk only here; commit() alone would
    // not notice and would rename a short file over the old one.
    if (!file.flush())
        return fail(file.errorString());
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    // The new file takes the old one's mode: a read-only file stays read-only.
    struct stat newStat {};
    if (haveMode && ::stat(path.c_str(), &newStat) == 0 &&
        (newStat.st_mode & 07777) != (oldStat.st_mode & 07777))
        ::chmod(path.c_str(), oldStat.st_mode & 07777);
#endif
    return true;
}

} // namespace fsys
