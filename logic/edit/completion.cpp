#include "logic/edit/completion.h"

#include "logic/analysis/tokenreader.h"

#include <algorithm>

namespace completion {

namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = lower(c);
    return out;
}

bool endsWord(char c) {
    return tokenreader::isSingleDelimiter(c) || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string nameBeforeEquals(const std::string& line) {
    return line.substr(0, line.find('='));
}

} // namespace

std::string typedPrefix(std::string_view line, size_t column) {
    column = std::min(column, line.size());
    const std::string_view before = line.substr(0, column);
    if (before.find('#') != std::string_view::npos)
        return {};
    size_t start = column;
    while (start > 0 && !endsWord(before[start - 1])) {
        // "--" delimits; a single "-" is part of the word.
        if (before[start - 1] == '-' && start >= 2 && before[start - 2] == '-')
            break;
        --start;
    }
    return std::string(before.substr(start));
}

std::vector<std::string> scanNames(const std::vector<std::string>& scripts,
                                   const std::vector<std::string>& constants,
                                   const std::vector<std::string>& globals) {
    std::vector<std::string> names;
    for (const std::string& line : scripts)
        names.push_back(nameBeforeEquals(line));
    for (const std::string& line : constants)
        names.push_back(nameBeforeEquals(line));
    for (const std::string& line : globals) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // "(a),(b)": the names between the parentheses.
        size_t open = line.find('(', eq);
        while (open != std::string::npos) {
            const size_t close = line.find(')', open + 1);
            if (close == std::string::npos)
                break;
            names.push_back(line.substr(open + 1, close - open - 1));
            open = line.find('(', close);
        }
    }
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    return names;
}

void CompletionSource::setItemNames(std::vector<std::string> names) {
    m_items = std::move(names);
    rebuild();
}

void CompletionSource::setScanNames(std::vector<std::string> names) {
    m_scan = std::move(names);
    rebuild();
}

void collectWords(std::string_view text, bool cutStart, bool cutEnd,
                  std::unordered_set<std::string>& words, size_t limit) {
    const size_t n = text.size();
    const auto doubleDash = [&](size_t at) {
        return text[at] == '-' && at + 1 < n && text[at + 1] == '-';
    };
    size_t i = 0;
    while (i < n && words.size() < limit) {
        if (text[i] == '#') {
            // A comment: the rest of its line.
            while (i < n && text[i] != '\r' && text[i] != '\n')
                ++i;
            continue;
        }
        if (endsWord(text[i])) {
            ++i;
            continue;
        }
        if (doubleDash(i)) {
            i += 2;
            continue;
        }
        const size_t start = i;
        while (i < n && !endsWord(text[i]) && text[i] != '#' && !doubleDash(i))
            ++i;
        const size_t length = i - start;
        const bool piece = (cutStart && start == 0) || (cutEnd && i == n);
        if (piece || length <= kMinPrefix || length > kLongestWord)
            continue;
        const auto lead = static_cast<unsigned char>(text[start]);
        if ((lead >= 'a' && lead <= 'z') || (lead >= 'A' && lead <= 'Z') || lead == '_' ||
            lead >= 0x80)
            words.emplace(text.substr(start, length));
    }
}

std::vector<Entry> sortedEntries(std::vector<std::string> names) {
    std::vector<Entry> sorted;
    sorted.reserve(names.size());
    for (std::string& name : names)
        if (!name.empty()) {
            std::string key = lowered(name);
            sorted.push_back({std::move(key), std::move(name)});
        }
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.name < b.name;
    });
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const Entry& a, const Entry& b) { return a.key == b.key; }),
                 sorted.end());
    return sorted;
}

void CompletionSource::rebuild() {
    std::vector<std::string> names;
    names.reserve(m_items.size() + m_scan.size());
    for (const auto* list : {&m_items, &m_scan})
        names.insert(names.end(), list->begin(), list->end());
    m_sorted = sortedEntries(std::move(names));
}

std::vector<std::string>
CompletionSource::candidates(std::string_view prefix,
                             const std::vector<std::string>& nearby) const {
    std::vector<std::string> out;
    if (prefix.size() < kMinPrefix)
        return out;
    const std::string key = lowered(prefix);
    // The entries of a sorted list that continue the prefix, walked in place.
    struct Range {
        const Entry* at = nullptr;
        const Entry* end = nullptr;
        bool done() const { return at == end; }
    };
    const auto range = [&key](const std::vector<Entry>& list) {
        const Entry* first = list.data();
        const Entry* last = first + list.size();
        first = std::lower_bound(first, last, key,
                                 [](const Entry& e, const std::string& k) { return e.key < k; });
        const Entry* stop = first;
        while (stop != last && stop->key.compare(0, key.size(), key) == 0)
            ++stop;
        return Range{first, stop};
    };
    std::vector<Entry> near;
    for (const std::string& word : nearby) {
        std::string wordKey = lowered(word);
        if (wordKey.compare(0, key.size(), key) == 0)
            near.push_back({std::move(wordKey), word});
    }
    std::sort(near.begin(), near.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.name < b.name;
    });
    // In the order of preference for a name spelt differently in two lists:
    // the reference's and the scan's, the document's, the caret's surroundings.
    Range lists[] = {range(m_sorted), range(m_words),
                     Range{near.data(), near.data() + near.size()}};
    size_t words = 0;
    for (;;) {
        // The smallest key at the head of the lists, taken from the first that has it.
        const Entry* next = nullptr;
        size_t from = 0;
        for (size_t i = 0; i < 3; ++i)
            if (!lists[i].done() && (!next || lists[i].at->key < next->key)) {
                next = lists[i].at;
                from = i;
            }
        if (!next)
            break;
        const std::string nextKey = next->key;
        if (nextKey.size() > key.size()) {
            if (from == 0) {
                out.push_back(next->name);
            } else if (words < kMostWords) {
                out.push_back(next->name);
                ++words;
            }
        }
        // Every list's entries with that key are the same name.
        for (Range& list : lists)
            while (!list.done() && list.at->key == nextKey)
                ++list.at;
        if (words == kMostWords) {
            lists[1].at = lists[1].end;
            lists[2].at = lists[2].end;
        }
    }
    return out;
}

} // namespace completion
