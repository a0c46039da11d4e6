// File system helpers behind which the platform's rules live. Paths are the
// editor's byte strings, handed to the system calls as they are: on Linux a
// name is bytes, and one that is not valid UTF-8 does not survive a trip
// through QString. Convert to QString only to show a path.
#pragma once

#include "logic/analysis/fixedname.h"

#include <QString>

#include <cstdint>

#include <map>
#include <string>
#include <string_view>
#include <vector>

class QFile;

namespace fsys {

// A path as text to show; invalid bytes show as U+FFFD.
QString toQt(const std::string& path);
// A path typed as text, in the local 8-bit encoding.
std::string fromQt(const QString& path);
// A path that a Qt widget shows (a file dialog's choice, an edit field):
// where its plain encoding names nothing on disk, each part that is not there
// becomes the one entry of its directory that shows as the same text, so that
// a listed name that is not valid UTF-8 comes back as its own bytes.
std::string fromShown(const QString& path);

// A regular file (a symlink counts as what it points to): a directory,
// device, FIFO or socket never passes.
bool fileExists(const std::string& path);
// Anything at all under that name, regular or not.
bool pathExists(const std::string& path);
bool isDirectory(const std::string& path);
// The size of a regular file, -1 for anything else.
int64_t fileSize(const std::string& path);
bool deleteFile(const std::string& path);

// A file that reports no size (the kernel's own files under /proc and /sys)
// is read to at most this many bytes; one that goes on is refused.
constexpr int64_t kUnsizedLimit = int64_t(16) << 20;
// Opens a regular file for reading into `file`, false with the reason for
// anything else. Other kinds are refused before they are opened: opening a
// FIFO waits for a writer and opening a device may act on it. A file that
// reports no size is read here once, to kUnsizedLimit, and `file` reads that
// copy: it ends, and no later read can wait for more.
bool openRegularFile(const std::string& path, QFile& file, QString* reason = nullptr);
// Whole-file read as bytes, by the rule of openRegularFile; false with the
// system's reason on failure.
bool readWholeFile(const std::string& path, std::string& out, QString* reason = nullptr);
// Writes through a temporary file and a rename, so a failure leaves the old
// file whole; keeps permissions, owner and group and follows symlinks. A file
// with other hard links, or in a folder where no new file can be made, is
// written in place behind a copy of its old bytes. Devices, pipes and sockets
// are refused and left as they are.
bool writeWholeFile(const std::string& path, std::string_view bytes, QString* reason = nullptr);
// The same for a file made of pieces, written one after the other.
bool writeWholeFile(const std::string& path, const std::vector<std::string_view>& pieces,
                    QString* reason = nullptr);
// An existing device, pipe or socket, after following symlinks.
bool isSpecialFile(const std::string& path);
// The short (8.3) form of a path on systems that have one; unchanged elsewhere.
std::string shortPathOf(const std::string& path);
// Compares two paths the way the platform's file system does.
bool samePath(const std::string& a, const std::string& b);
// The directory separator of the platform, in the editor's path texts.
char separator();
// A fixed file name written in one letter case, found by FixedNameSearch's
// rule: the exact name in the directory when it is there, else the first
// entry in byte order whose name matches ignoring ASCII case; empty when
// neither exists. The directory ends with a separator
// or is empty (the current directory).
std::string findFixedName(const std::string& directory, const std::string& name);

// findFixedName for many names, reading each directory's entries at most
// once: a scan looks up every include file in the same few directories, and
// listing the current directory again for each one took longer than reading
// the files. The entries are those of the first lookup in a directory.
class FixedNameFinder {
public:
    FixedNameFinder();
    std::string find(const std::string& directory, const std::string& name) {
        return m_search.find(directory, name);
    }

private:
    FixedNameSearch m_search;
};

// The absolute form of a path against the current directory.
std::string absolutePath(const std::string& path);

} // namespace fsys
