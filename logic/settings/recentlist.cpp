#include "logic/settings/recentlist.h"

#include <vector>

std::string recentSlotName(int slot) {
    return "recent" + std::to_string(slot);
}

void addRecentPath(NameValueList& cur, const std::string& path, SamePathRule samePath) {
    std::vector<std::string> entries;
    for (int i = 0; i < kRecentSlots; ++i)
        entries.push_back(cur.value(recentSlotName(i)));
    for (size_t i = 0; i < entries.size(); ++i) {
        if (samePath(entries[i], path)) {
            entries.erase(entries.begin() + long(i));
            break;
        }
    }
    entries.insert(entries.begin(), path);
    for (int i = 0; i < kRecentSlots; ++i)
        cur.setValue(recentSlotName(i), entries[size_t(i)]);
}
