// The recent-files slots "recent0" (newest) to "recent9" of the settings list.
#pragma once

#include "logic/settings/namevaluelist.h"

#include <string>

constexpr int kRecentSlots = 10;

std::string recentSlotName(int slot);
// Whether two paths name the same file, by the file system's own rule: exact
// where letter case makes two names, ASCII case ignored where it does not.
using SamePathRule = bool (*)(const std::string& a, const std::string& b);

// Puts the path in slot 0, drops the first entry that names the same file,
// and shifts the others down; empty entries shift like any other and the
// eleventh falls off.
void addRecentPath(NameValueList& cur, const std::string& path, SamePathRule samePath);
