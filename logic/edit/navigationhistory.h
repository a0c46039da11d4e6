// Where jumps came from, for going back and forward again: a browser's
// history of places, each a document path and a position in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct NavigationPlace {
    std::string path;
    int64_t position = 0;
    bool operator==(const NavigationPlace& other) const {
        return path == other.path && position == other.position;
    }
};

class NavigationHistory {
public:
    explicit NavigationHistory(size_t limit = 100) : m_limit(limit) {}

    // A jump is about to leave `from`: it becomes the place to go back to, and
    // the places ahead are forgotten. The same place twice in a row is kept once.
    void record(const NavigationPlace& from);
    bool canGoBack() const { return !m_back.empty(); }
    bool canGoForward() const { return !m_forward.empty(); }
    // The place to go back to from `current`, which becomes the one ahead.
    std::optional<NavigationPlace> back(const NavigationPlace& current);
    // The place ahead of `current`, which becomes the one behind.
    std::optional<NavigationPlace> forward(const NavigationPlace& current);
    void clear() {
        m_back.clear();
        m_forward.clear();
    }

private:
    size_t m_limit;
    std::vector<NavigationPlace> m_back, m_forward;
};
