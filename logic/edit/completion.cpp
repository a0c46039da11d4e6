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

void CompletionSource::rebuild() {
    m_sorted.clear();
    m_sorted.reserve(m_items.size() + m_scan.size());
    for (const auto* list : {&m_items, &m_scan})
        for (const std::string& name : *list)
            if (!name.empty())
                m_sorted.push_back({lowered(name), name});
    std::sort(m_sorted.begin(), m_sorted.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.name < b.name;
    });
    m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end(),
                               [](const Entry& a, const Entry& b) { return a.key == b.key; }),
                   m_sorted.end());
}

std::vector<std::string> CompletionSource::candidates(std::string_view prefix) const {
    std::vector<std::string> out;
    if (prefix.size() < kMinPrefix)
        return out;
    const std::string key = lowered(prefix);
    auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), key,
                               [](const Entry& e, const std::string& k) { return e.key < k; });
    for (; it != m_sorted.end() && it->key.compare(0, key.size(), key) == 0; ++it)
        if (it->key.size() > key.size())
            out.push_back(it->name);
    return out;
}

} // namespace completion
