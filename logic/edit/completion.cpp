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
    std::vector<Entry> found;
    for (const auto* list : {&m_sorted, &m_words}) {
        auto it = std::lower_bound(list->begin(), list->end(), key,
                                   [](const Entry& e, const std::string& k) { return e.key < k; });
        for (; it != list->end() && it->key.compare(0, key.size(), key) == 0; ++it)
            if (it->key.size() > key.size())
                found.push_back(*it);
    }
    for (const std::string& word : nearby) {
        std::string wordKey = lowered(word);
        if (wordKey.size() > key.size() && wordKey.compare(0, key.size(), key) == 0)
            found.push_back({std::move(wordKey), word});
    }
    // The reference's and the scan's spelling of a name comes before the
    // document's: a stable sort keeps the lists' order among equal keys.
    std::stable_sort(found.begin(), found.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Entry& a, const Entry& b) { return a.key == b.key; }),
                found.end());
    out.reserve(found.size());
    for (Entry& e : found)
        out.push_back(std::move(e.name));
    return out;
}

} // namespace completion
