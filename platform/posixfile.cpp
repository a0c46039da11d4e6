/*
 * Wraps the raw POSIX calls that writing a file in pieces needs, and reports failed system calls
 * through errno values. copyWhole() reads in blocks and passes each to writeAll(), which deals
 * with short and interrupted writes; systemReason() turns the errno into text for the user.
 * Nothing here syncs, so a caller that needs the bytes on disk does that itself.
 */
#include "platform/posixfile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fsys {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString notARegularFile() {
    return QStringLiteral("Not a regular file");
}

FileHandle::~FileHandle() {
    reset(-1);
}

void FileHandle::reset(int fd) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

// The descriptor is given up before the system closes it, so the destructor cannot close the same
// number again, even after an error.
int FileHandle::close() {
    const int fd = m_fd;
    m_fd = -1;
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
}

int writeAll(int fd, const std::vector<std::string_view>& pieces) {
    for (const std::string_view piece : pieces) {
        const char* p = piece.data();
        size_t left = piece.size();
        while (left > 0) {
            const ssize_t wrote = ::write(fd, p, left);
            if (wrote < 0 && errno == EINTR)
                continue;
            // Zero bytes written with some left would loop for ever, so it counts as a full disk.
            // A short write, say 3 of 10 bytes, goes on with the other 7.
            if (wrote <= 0)
                return wrote < 0 ? errno : ENOSPC;
            p += wrote;
            left -= size_t(wrote);
        }
    }
    return 0;
}

int copyWhole(int from, int to, off_t& copied) {
    copied = 0;
    if (::lseek(from, 0, SEEK_SET) < 0 || ::lseek(to, 0, SEEK_SET) < 0)
        return errno;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        if (const int error = writeAll(to, {std::string_view(buffer.data(), size_t(got))}))
            return error;
        copied += got;
    }
}

int createUnique(int dirfd, std::string prefix, const std::string& suffix, mode_t mode,
                 std::string& name) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    constexpr size_t kRandom = 6;
    // With a NAME_MAX of 255 and the suffix ".part", the prefix may keep 255 - 6 - 5 = 244 bytes.
    const size_t room = NAME_MAX - kRandom - suffix.size();
    if (prefix.size() > room)
        prefix.resize(room);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (size_t i = 0; i < kRandom; ++i)
            name += letters[random() % (sizeof letters - 1)];
        name += suffix;
        // O_EXCL makes the check and the creation one step: a name already taken gives EEXIST and
        // a new draw.
        const int fd =
            ::openat(dirfd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

int makeDirectories(const std::string& path, mode_t mode) {
    // For "/a/b" this makes "/a", then "/a/b"; the search starts at 1 to pass over the root.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

} // namespace fsys
