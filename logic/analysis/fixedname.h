// Finding a file whose name a script writes in one letter case (an include,
// say) in a directory that may hold it in another. The editor and the
// command-line scan both go through here, so that both pick the same file.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class FixedNameSearch {
public:
    // The names of a directory's entries in any order; the directory is empty
    // (the current one) or ends with a separator.
    using ListEntries = std::function<std::vector<std::string>(const std::string& directory)>;
    // True for a path that names a regular file.
    using IsFile = std::function<bool(const std::string& path)>;

    FixedNameSearch(ListEntries listEntries, IsFile isFile);

    // The path of `name` in `directory`: the exact name when it is a file
    // there, else the first entry in byte order whose name matches ignoring
    // ASCII case and is a file; empty when there is none. Of `LIB.vgi` and
    // `Lib.vgi` the same one wins whatever order the directory lists them in.
    // A name with a NUL in it names no file. Each directory is listed once,
    // at its first lookup.
    std::string find(const std::string& directory, const std::string& name);

private:
    ListEntries m_listEntries;
    IsFile m_isFile;
    std::map<std::string, std::vector<std::string>> m_entries; // by directory, in byte order
};
