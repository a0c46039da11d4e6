// Small pieces of POSIX file work shared by the whole-file writes. Every call
// takes a path's bytes as they are, so a name that is not valid UTF-8 is
// written under that very name.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace fsys {

// The system's text for an errno value.
QString systemReason(int error);
// Why a device, a pipe or a socket is never written as a document.
QString notARegularFile();

// Owns a file descriptor and closes it when it goes.
class FileHandle {
public:
    explicit FileHandle(int fd = -1) : m_fd(fd) {}
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset(int fd);
    // Closes now; the errno of a failed close, else 0.
    int close();

private:
    int m_fd;
};

// Writes every piece in order from the current offset; 0 or the errno.
int writeAll(int fd, const std::vector<std::string_view>& pieces);
// Copies everything from `from`'s offset 0 onto `to` from its offset 0, and
// gives the number of bytes copied; 0 or the errno.
int copyWhole(int from, int to, off_t& copied);
// Creates a file of a name of its own in the directory: `prefix`, six random
// letters, `suffix`, never longer than a name may be (the prefix is cut).
// Gives the descriptor, or -1 with errno set.
int createUnique(int dirfd, std::string prefix, const std::string& suffix, mode_t mode,
                 std::string& name);
// Creates every missing directory of an absolute path with the mode; 0 or the errno.
int makeDirectories(const std::string& path, mode_t mode);

} // namespace fsys
