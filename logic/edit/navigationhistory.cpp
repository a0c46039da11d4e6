#include "logic/edit/navigationhistory.h"

void NavigationHistory::record(const NavigationPlace& from) {
    m_forward.clear();
    if (!m_back.empty() && m_back.back() == from)
        return;
    m_back.push_back(from);
    if (m_back.size() > m_limit)
        m_back.erase(m_back.begin());
}

std::optional<NavigationPlace> NavigationHistory::back(const NavigationPlace& current) {
    if (m_back.empty())
        return std::nullopt;
    NavigationPlace place = m_back.back();
    m_back.pop_back();
    m_forward.push_back(current);
    return place;
}

std::optional<NavigationPlace> NavigationHistory::forward(const NavigationPlace& current) {
    if (m_forward.empty())
        return std::nullopt;
    NavigationPlace place = m_forward.back();
    m_forward.pop_back();
    m_back.push_back(current);
    return place;
}
