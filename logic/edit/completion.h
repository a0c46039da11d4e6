// Names offered while typing: the command reference's items and the names the
// last scan found. Pure logic; the popup lives in completionpopup.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace completion {

// No list is offered for a shorter word.
inline constexpr size_t kMinPrefix = 2;

// The word that ends at byte `column` of `line`: the characters before it back
// to a delimiter of the token reader, a blank or a tab. Empty inside a comment.
std::string typedPrefix(std::string_view line, size_t column);

// The names declared by the last scan, from the lines of its lists: script
// names ("name=(params)"), constant names ("name=value") and global variable
// names ("ID=(a),(b)").
std::vector<std::string> scanNames(const std::vector<std::string>& scripts,
                                   const std::vector<std::string>& constants,
                                   const std::vector<std::string>& globals);

class CompletionSource {
public:
    void setItemNames(std::vector<std::string> names);
    void setScanNames(std::vector<std::string> names);

    // The names that start with `prefix` and are longer than it, letter case
    // ignored; sorted and without repeats, letter case ignored (the first in
    // byte order of equal names is kept). Empty when the prefix is shorter
    // than kMinPrefix.
    std::vector<std::string> candidates(std::string_view prefix) const;

private:
    void rebuild();

    struct Entry {
        std::string key; // A to Z lower-cased
        std::string name;
    };
    std::vector<std::string> m_items, m_scan;
    std::vector<Entry> m_sorted;
};

} // namespace completion
