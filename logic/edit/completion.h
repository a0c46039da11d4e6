// Names offered while typing: the command reference's items and the names the
// last scan found. Pure logic; the popup lives in completionpopup.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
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

// Words of a text that are worth offering: tokens as typedPrefix ends them,
// outside comments, longer than kMinPrefix and at most kLongestWord bytes,
// starting with a letter, "_" or a byte beyond ASCII (no numbers). With
// `cutStart` or `cutEnd` the text is a window of a larger one: a token at
// that edge may be a piece of a word and is left out. Adds each word once to
// `words`, up to `limit` words in all.
inline constexpr size_t kLongestWord = 64;
void collectWords(std::string_view text, bool cutStart, bool cutEnd,
                  std::unordered_set<std::string>& words, size_t limit);

// A list of names in the order candidates() wants them.
struct Entry {
    std::string key; // A to Z lower-cased
    std::string name;
};
// Sorted by key then name, one entry a key (the first name in byte order).
std::vector<Entry> sortedEntries(std::vector<std::string> names);

class CompletionSource {
public:
    void setItemNames(std::vector<std::string> names);
    void setScanNames(std::vector<std::string> names);
    // The words of the document, made by sortedEntries (away from the window,
    // for a large document).
    // Returns the words it had, for the caller to free where it likes.
    std::vector<Entry> setDocumentWords(std::vector<Entry> words) {
        std::swap(m_words, words);
        return words;
    }
    size_t documentWordCount() const { return m_words.size(); }

    // The names that start with `prefix` and are longer than it, letter case
    // ignored; sorted and without repeats, letter case ignored (the first in
    // byte order of equal names is kept). The reference's items and the scan's
    // names come first, then the document's words and the `nearby` ones
    // (words around the caret, which the document's list may not have yet).
    // Empty when the prefix is shorter than kMinPrefix. Of the document's
    // and the nearby words no more than kMostWords are offered, the first in
    // that order; the reference's and the scan's names always are.
    static constexpr size_t kMostWords = 1000;
    std::vector<std::string> candidates(std::string_view prefix,
                                        const std::vector<std::string>& nearby = {}) const;

private:
    void rebuild();

    std::vector<std::string> m_items, m_scan;
    std::vector<Entry> m_sorted, m_words;
};

} // namespace completion
