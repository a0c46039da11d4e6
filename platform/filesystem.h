// File system helpers behind which the platform's rules live. Paths are the
// editor's byte strings in the local 8-bit encoding.
#pragma once

#include "core/fixedname.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace fsys {

QString toQt(const std::string& path);
std::string fromQt(const QString& path);

// A regular file: a directory never passes.
bool fileExists(const std::string& path);
bool isDirectory(const std::string& path);
bool deleteFile(const std::string& path);
// Whole-file read as bytes; false with the system's reason on failure.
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
