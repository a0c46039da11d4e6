// Writing a file over its own bytes, for when a temporary file and a rename
// would not keep it: its folder is read-only, it has other hard links, or its
// owner or group could not be given to a new file.
//
// The old bytes are first copied, whole and synced, to the user's state
// folder ($XDG_STATE_HOME/scrivlet/saving, or ~/.local/state/scrivlet/saving;
// mode 0700, the copy 0600), under the file's name and six random letters;
// while that copy is being written it carries ".part" and the file is not yet
// touched. The file is written only when the free space of its file system
// covers the new text; it is then overwritten from the start, cut to the new
// length and synced, and the copy is deleted. On a failure the old bytes are
// written back from the copy, and the copy goes only once that has worked.
// An editor killed meanwhile leaves the copy behind.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace fsys {

// The folder that holds the copies of old bytes while files are written in place.
std::string inPlaceCopyFolder();

// Writes the regular file `name` of the open directory `dirfd` in place; false
// with the reason when the file holds its old bytes, or, when even those could
// not be written back, with the reason and where the copy of them is kept.
bool writeInPlace(int dirfd, const std::string& name, const std::vector<std::string_view>& pieces,
                  QString& reason);

} // namespace fsys
