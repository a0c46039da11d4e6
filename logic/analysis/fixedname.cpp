/*
 * Looks a file up by its exact path first and falls back to a cached, sorted directory listing
 * compared without regard to ASCII case. Both callbacks come from the caller.
 */
#include "logic/analysis/fixedname.h"

#include "logic/text/textutil.h"

#include <algorithm>
#include <utility>

FixedNameSearch::FixedNameSearch(ListEntries listEntries, IsFile isFile)
    : m_listEntries(std::move(listEntries)), m_isFile(std::move(isFile)) {}

std::string FixedNameSearch::find(const std::string& directory, const std::string& name) {
    if (name.find('\0') != std::string::npos || directory.find('\0') != std::string::npos)
        return {};
    if (m_isFile(directory + name))
        return directory + name;
    auto listed = m_entries.find(directory);
    if (listed == m_entries.end()) {
        // The listing is never refreshed: a file added later is found only by its exact name.
        std::vector<std::string> names = m_listEntries(directory);
        std::sort(names.begin(), names.end());
        listed = m_entries.emplace(directory, std::move(names)).first;
    }
    // A matching entry that is no file, such as a directory, is passed over and the search goes
    // on.
    for (const std::string& entry : listed->second)
        if (textutil::equalsIgnoringAsciiCase(entry, name) && m_isFile(directory + entry))
            return directory + entry;
    return {};
}
