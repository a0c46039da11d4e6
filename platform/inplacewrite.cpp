#include "platform/inplacewrite.h"

#include "platform/posixfile.h"
#include "platform/settingspath.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fsys {
namespace {

constexpr char kPartSuffix[] = ".part";

QString decoded(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The copy of a file's old bytes, kept until they are no longer needed. It is
// never removed on its own: a copy that may be the only one is left alone.
class OldBytesCopy {
public:
    bool make(int file, const std::string& name, QString& reason);
    // Writes the old bytes back over the file from the start; the copy goes
    // once that has worked.
    bool restore(int file, QString& reason);
    void remove();

private:
    std::string path() const { return m_folder + '/' + m_name; }

    std::string m_folder;
    FileHandle m_dir;
    std::string m_name;
};

bool OldBytesCopy::make(int file, const std::string& name, QString& reason) {
    m_folder = inPlaceCopyFolder();
    auto fail = [&](int error) {
        reason = QStringLiteral("Cannot keep a copy of the old bytes in %1: %2")
                     .arg(decoded(m_folder), systemReason(error));
        return false;
    };
    if (const int error = makeDirectories(m_folder, 0700))
        return fail(error);
    m_dir.reset(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_dir.isOpen())
        return fail(errno);
    std::string part;
    FileHandle copy(createUnique(m_dir.get(), name + '.', kPartSuffix, 0600, part));
    if (!copy.isOpen())
        return fail(errno);
    off_t copied = 0;
    int error = copyWhole(file, copy.get(), copied);
    if (!error && ::fsync(copy.get()) != 0)
        error = errno;
    if (!error)
        error = copy.close();
    // The copy takes its final name only when it is whole; a link, unlike a
    // rename, never replaces another copy of the same name.
    const std::string whole = part.substr(0, part.size() - (sizeof kPartSuffix - 1));
    if (!error && ::linkat(m_dir.get(), part.c_str(), m_dir.get(), whole.c_str(), 0) != 0)
        error = errno;
    ::unlinkat(m_dir.get(), part.c_str(), 0);
    if (error)
        return fail(error);
    m_name = whole;
    ::fsync(m_dir.get());
    return true;
}

bool OldBytesCopy::restore(int file, QString& reason) {
    FileHandle copy(::openat(m_dir.get(), m_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    int error = copy.isOpen() ? 0 : errno;
    off_t copied = 0;
    if (!error)
        error = copyWhole(copy.get(), file, copied);
    if (!error && ::ftruncate(file, copied) != 0)
        error = errno;
    if (!error && ::fsync(file) != 0)
        error = errno;
    if (error) {
        reason +=
            QStringLiteral("; the old bytes could not be written back (%1) and are kept in %2")
                .arg(systemReason(error), decoded(path()));
        return false;
    }
    remove();
    return true;
}

void OldBytesCopy::remove() {
    if (m_name.empty())
        return;
    ::unlinkat(m_dir.get(), m_name.c_str(), 0);
    ::fsync(m_dir.get());
    m_name.clear();
}

off_t totalSize(const std::vector<std::string_view>& pieces) {
    off_t size = 0;
    for (const std::string_view piece : pieces)
        size += off_t(piece.size());
    return size;
}

// Whether the file system is known to lack the room for `size` bytes. A copy
// on write file system needs new blocks even for bytes written over old ones,
// so the whole size counts.
bool lacksRoom(int file, off_t size) {
    struct statvfs fs {};
    return ::fstatvfs(file, &fs) == 0 &&
           static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize <
               static_cast<unsigned long long>(size);
}

} // namespace

std::string inPlaceCopyFolder() {
    return stateDirectory() + "/saving";
}

bool writeInPlace(int dirfd, const std::string& name, const std::vector<std::string_view>& pieces,
                  QString& reason) {
    // Not following a link, and not waiting on a pipe that took the file's place.
    FileHandle file(::openat(dirfd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file.isOpen() || ::fstat(file.get(), &st) != 0) {
        reason = systemReason(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = notARegularFile();
        return false;
    }
    OldBytesCopy old;
    if (!old.make(file.get(), name, reason))
        return false;
    const off_t size = totalSize(pieces);
    // Measured after the copy, which may have taken room on the same disk.
    if (lacksRoom(file.get(), size)) {
        old.remove();
        reason = systemReason(ENOSPC);
        return false;
    }
    int error = ::lseek(file.get(), 0, SEEK_SET) < 0 ? errno : writeAll(file.get(), pieces);
    if (!error && ::ftruncate(file.get(), size) != 0)
        error = errno;
    if (!error && ::fsync(file.get()) != 0)
        error = errno;
    if (error) {
        reason = systemReason(error);
        old.restore(file.get(), reason);
        return false;
    }
    old.remove();
    return true;
}

} // namespace fsys
