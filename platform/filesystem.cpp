#include "platform/filesystem.h"

#include "logic/text/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QDirIterator>
#endif

namespace fsys {

namespace {

bool fail(QString* reason, const QString& why) {
    if (reason)
        *reason = why;
    return false;
}

// The names in a directory ("" is the current one), without "." and "..".
std::vector<std::string> entriesOf(const std::string& directory) {
    std::vector<std::string> names;
#ifdef Q_OS_UNIX
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
#else
    QDirIterator entries(directory.empty() ? QStringLiteral(".") : toQt(directory),
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        names.push_back(fromQt(entries.fileName()));
    }
#endif
    return names;
}

#ifdef Q_OS_UNIX
QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool statOf(const std::string& path, struct stat& st) {
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

QString kindReason(mode_t mode) {
    return S_ISDIR(mode) ? QStringLiteral("Is a directory") : QStringLiteral("Not a regular file");
}

// Closes a descriptor unless it was handed on.
struct Descriptor {
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        data += wrote;
        size -= size_t(wrote);
    }
    return true;
}

// A regular file that reports size 0 is either empty or one whose contents
// the kernel makes as it is read, which may never end (/proc/kmsg waits for
// the next message). It is read once, to a limit, into an anonymous memory
// file, and `source` is left reading that copy. The source was opened
// non-blocking, so a read that would wait fails instead.
bool snapshotUnsized(Descriptor& source, QString* reason) {
    char buffer[1 << 16];
    int64_t total = 0;
    Descriptor copy(-1);
    while (true) {
        const ssize_t got = ::read(source.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(reason, errno == EAGAIN
                                    ? QStringLiteral("The file has no end: it waits for more")
                                    : systemReason(errno));
        if (got == 0)
            break;
        total += got;
        if (total > kUnsizedLimit)
            return fail(reason, QStringLiteral("The file reports no size and goes on past %1 MB")
                                    .arg(kUnsizedLimit >> 20));
        if (copy.fd < 0) {
            copy.fd = ::memfd_create("scrivlet-read", MFD_CLOEXEC);
            if (copy.fd < 0)
                return fail(reason, systemReason(errno));
        }
        if (!writeAll(copy.fd, buffer, size_t(got)))
            return fail(reason, systemReason(errno));
    }
    // An empty file is read from its own descriptor, which is at its end.
    if (copy.fd < 0)
        return true;
    if (::lseek(copy.fd, 0, SEEK_SET) != 0)
        return fail(reason, systemReason(errno));
    ::close(source.fd);
    source.fd = copy.release();
    return true;
}
#endif

} // namespace

QString toQt(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string fromQt(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

std::string fromShown(const QString& path) {
    const std::string plain = fromQt(path);
    if (plain.empty() || pathExists(plain))
        return plain;
    const QChar sep = QLatin1Char(separator());
    std::string resolved;
    const QStringList parts = path.split(sep);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            resolved += separator();
        const QString& part = parts[i];
        std::string bytes = fromQt(part);
        if (!part.isEmpty() && !pathExists(resolved + bytes)) {
            // Only a match that cannot be mistaken: two names that differ in
            // bytes that are not UTF-8 show alike.
            std::string match;
            int matches = 0;
            for (const std::string& entry : entriesOf(resolved))
                if (toQt(entry) == part && ++matches == 1)
                    match = entry;
            if (matches == 1)
                bytes = match;
        }
        resolved += bytes;
    }
    return resolved;
}

#ifdef Q_OS_UNIX

bool fileExists(const std::string& path) {
    struct stat st {};
    return statOf(path, st) && S_ISREG(st.st_mode);
}

bool pathExists(const std::string& path) {
    struct stat st {};
    return statOf(path, st);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return statOf(path, st) && S_ISDIR(st.st_mode);
}

int64_t fileSize(const std::string& path) {
    struct stat st {};
    return statOf(path, st) && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

bool deleteFile(const std::string& path) {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool openRegularFile(const std::string& path, QFile& file, QString* reason) {
    struct stat st {};
    if (path.empty())
        return fail(reason, systemReason(ENOENT));
    if (::stat(path.c_str(), &st) != 0)
        return fail(reason, systemReason(errno));
    if (!S_ISREG(st.st_mode))
        return fail(reason, kindReason(st.st_mode));
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.fd < 0)
        return fail(reason, systemReason(errno));
    // The name may have been given to another file since it was looked at.
    if (::fstat(fd.fd, &st) != 0)
        return fail(reason, systemReason(errno));
    if (!S_ISREG(st.st_mode))
        return fail(reason, kindReason(st.st_mode));
    if (st.st_size == 0 && !snapshotUnsized(fd, reason))
        return false;
    if (!file.open(fd.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return fail(reason, file.errorString());
    fd.release();
    return true;
}

#else

bool fileExists(const std::string& path) {
    return !path.empty() && QFileInfo(toQt(path)).isFile();
}

bool pathExists(const std::string& path) {
    return !path.empty() && QFileInfo::exists(toQt(path));
}

bool isDirectory(const std::string& path) {
    return !path.empty() && QFileInfo(toQt(path)).isDir();
}

int64_t fileSize(const std::string& path) {
    const QFileInfo info(toQt(path));
    return !path.empty() && info.isFile() ? info.size() : -1;
}

bool deleteFile(const std::string& path) {
    return QFile::remove(toQt(path));
}

bool openRegularFile(const std::string& path, QFile& file, QString* reason) {
    const QFileInfo info(toQt(path));
    if (path.empty() || !info.exists())
        return fail(reason, QStringLiteral("No such file or directory"));
    if (!info.isFile())
        return fail(reason, info.isDir() ? QStringLiteral("Is a directory")
                                         : QStringLiteral("Not a regular file"));
    file.setFileName(toQt(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(reason, file.errorString());
    return true;
}

#endif

bool readWholeFile(const std::string& path, std::string& out, QString* reason) {
    QFile file;
    if (!openRegularFile(path, file, reason))
        return false;
    const qint64 size = file.size();
    out.clear();
    if (size > 0)
        out.reserve(size_t(size));
    char buffer[1 << 16];
    while (true) {
        const qint64 got = file.read(buffer, sizeof buffer);
        if (got < 0)
            return fail(reason, file.errorString());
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

FixedNameFinder::FixedNameFinder() : m_search(entriesOf, fileExists) {}

std::string absolutePath(const std::string& path) {
    // Made absolute and cleaned of "." and ".." by the text alone, as Qt does,
    // but on the bytes.
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path joined = fs::path(path);
    if (joined.is_relative()) {
        const fs::path current = fs::current_path(error);
        if (error)
            return path;
        joined = current / joined;
    }
    std::string cleaned = joined.lexically_normal().string();
    // No final separator, as Qt's absolute file paths have none.
    if (cleaned.size() > 1 && cleaned.back() == separator())
        cleaned.pop_back();
    return cleaned;
}

} // namespace fsys
