/*
 * Reads all the slots into a list, reorders it and writes them back, so no slot is overwritten
 * before it is read.
 */
#include "core/recentlist.h"

#include "core/textutil.h"

#include <vector>

std::string recentSlotName(int slot) {
    return "recent" + std::to_string(slot);
}

void addRecentPath(NameValueList& cur, const std::string& path) {
    std::vector<std::string> entries;
    for (int i = 0; i < kRecentSlots; ++i)
        entries.push_back(cur.value(recentSlotName(i)));
    const std::string wanted = textutil::asciiLower(path);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (textutil::asciiLower(entries[i]) == wanted) {
            entries.erase(entries.begin() + long(i));
            break;
        }
    }
    // Without a match above, the list is now one longer than the slots, and its last entry is not
    // written.
    entries.insert(entries.begin(), path);
    for (int i = 0; i < kRecentSlots; ++i)
        cur.setValue(recentSlotName(i), entries[size_t(i)]);
}
