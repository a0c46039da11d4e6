// Saving a whole file without ever leaving it half-written: a new file beside
// the old one, synced, then renamed over it. Where that would not keep the
// file as it is (no new file can be made in its folder, its owner or group
// cannot be given to one, it has other hard links) it is written in place,
// behind a copy of its old bytes. Devices, pipes and sockets are never
// written, nor replaced by a regular file.
#include "platform/filesystem.h"
#include "platform/inplacewrite.h"
#include "platform/posixfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fsys {
namespace {

// The file a path names once the symlinks of its last part are followed: a
// link stays a link and its target is written, a dangling one is created.
bool followLinks(std::string path, std::string& target, int& error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        std::string link(size_t(st.st_size) + 256, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0 || size_t(n) == link.size()) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        link.resize(size_t(n));
        // A relative link is read from the folder that holds it.
        const size_t slash = path.rfind('/');
        path =
            link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    error = ELOOP;
    return false;
}

enum class Replaced { Done, Failed, NotKept };

// Writes a new file beside the old one and renames it over it. NotKept, with
// nothing changed, where that cannot keep the old file's folder entry, owner
// and group; the file is then better written in place.
Replaced replaceThroughTemporary(int dirfd, const std::string& name, const struct stat* old,
                                 const std::vector<std::string_view>& pieces, QString& reason) {
    std::string temporary;
    // A new file gets the mode the system gives new files; an old one's mode
    // is set once the owner and group are its own.
    FileHandle file(
        createUnique(dirfd, '.' + name + '.', std::string(), old ? 0600 : 0666, temporary));
    if (!file.isOpen()) {
        const int error = errno;
        reason = systemReason(error);
        return old && (error == EACCES || error == EPERM) ? Replaced::NotKept : Replaced::Failed;
    }
    auto fail = [&](const QString& text, Replaced result = Replaced::Failed) {
        file.close();
        ::unlinkat(dirfd, temporary.c_str(), 0);
        reason = text;
        return result;
    };
    struct stat made {};
    if (::fstat(file.get(), &made) != 0)
        return fail(systemReason(errno));
    if (old) {
        // Changing the owner clears the set-user and set-group bits, so the
        // mode comes after.
        const uid_t owner = made.st_uid == old->st_uid ? uid_t(-1) : old->st_uid;
        const gid_t group = made.st_gid == old->st_gid ? gid_t(-1) : old->st_gid;
        if ((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(file.get(), owner, group) != 0)
            return fail(systemReason(errno), Replaced::NotKept);
        if (::fchmod(file.get(), old->st_mode & 07777) != 0)
            return fail(systemReason(errno));
    }
    if (const int error = writeAll(file.get(), pieces))
        return fail(systemReason(error));
    if (::fsync(file.get()) != 0)
        return fail(systemReason(errno));
    if (const int error = file.close())
        return fail(systemReason(error));
    // A device or pipe put in the file's place meanwhile is not replaced either.
    struct stat now {};
    if (::fstatat(dirfd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(now.st_mode))
        return fail(notARegularFile());
    if (::renameat(dirfd, temporary.c_str(), dirfd, name.c_str()) != 0) {
        // A sticky folder keeps another user's file from being replaced.
        const int error = errno;
        return fail(systemReason(error), old && (error == EACCES || error == EPERM)
                                             ? Replaced::NotKept
                                             : Replaced::Failed);
    }
    ::fsync(dirfd);
    return Replaced::Done;
}

} // namespace

bool writeWholeFile(const std::string& path, std::string_view bytes, QString* reason) {
    return writeWholeFile(path, std::vector<std::string_view>{bytes}, reason);
}

bool writeWholeFile(const std::string& path, const std::vector<std::string_view>& pieces,
                    QString* reason) {
    QString why;
    auto fail = [&](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };
    std::string target;
    int error = 0;
    if (path.empty())
        return fail(systemReason(ENOENT));
    if (!followLinks(path, target, error))
        return fail(systemReason(error));
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return fail(systemReason(EISDIR));
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.isOpen())
        return fail(systemReason(errno));

    struct stat old {};
    const bool existed = ::fstatat(dir.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!existed && errno != ENOENT)
        return fail(systemReason(errno));
    if (existed && S_ISDIR(old.st_mode))
        return fail(systemReason(EISDIR));
    if (existed && !S_ISREG(old.st_mode))
        return fail(notARegularFile());
    // A file its user may not write stays as it is, though its folder would
    // let a new one take its place.
    if (existed && ::faccessat(dir.get(), name.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(systemReason(errno));
    // A rename would leave the other names of the file with the old bytes.
    if (!existed || old.st_nlink == 1) {
        switch (replaceThroughTemporary(dir.get(), name, existed ? &old : nullptr, pieces, why)) {
        case Replaced::Done:
            return true;
        case Replaced::Failed:
            return fail(why);
        case Replaced::NotKept:
            break;
        }
    }
    if (!writeInPlace(dir.get(), name, pieces, why))
        return fail(why);
    return true;
}

bool isSpecialFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

} // namespace fsys
