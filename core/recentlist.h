// The recent-files slots "recent0" (newest) to "recent9" of the settings list.
#pragma once

#include "core/namevaluelist.h"

#include <string>

constexpr int kRecentSlots = 10;

std::string recentSlotName(int slot);
// Puts the path in slot 0, drops the first entry equal to it ignoring ASCII
// case, and shifts the others down; empty entries shift like any other and
// the eleventh falls off.
void addRecentPath(NameValueList& cur, const std::string& path);
