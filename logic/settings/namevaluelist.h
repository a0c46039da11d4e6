// An ordered list of "name=value" lines. Lookups take the first line whose text
// before its first "=" equals the name, letter case ignored (A to Z).
#pragma once

#include <string>
#include <utility>
#include <vector>

class NameValueList {
public:
    NameValueList() = default;
    explicit NameValueList(std::vector<std::string> lines) : m_lines(std::move(lines)) {}

    // The value after the first "=" of the first matching line, untrimmed; empty when absent.
    std::string value(const std::string& name) const;
    // Rewrites the first matching line, or appends one; the empty value deletes the line.
    void setValue(const std::string& name, const std::string& value);
    // The value, or the default when the value is empty or the name absent.
    std::string valueOr(const std::string& name, const std::string& fallback) const;
    // Index of the first line with that name, -1 when there is none.
    int indexOf(const std::string& name) const;

    void append(std::string line) { m_lines.push_back(std::move(line)); }
    void clear() { m_lines.clear(); }
    void reserve(size_t lines) { m_lines.reserve(lines); }
    int count() const { return int(m_lines.size()); }
    const std::string& at(int i) const { return m_lines[size_t(i)]; }
    std::string& operator[](int i) { return m_lines[size_t(i)]; }
    void insert(int i, const std::string& line) { m_lines.insert(m_lines.begin() + i, line); }
    void removeAt(int i) { m_lines.erase(m_lines.begin() + i); }

    const std::vector<std::string>& lines() const { return m_lines; }
    void setLines(std::vector<std::string> lines) { m_lines = std::move(lines); }
    // The lines, leaving the list empty.
    std::vector<std::string> takeLines() { return std::exchange(m_lines, {}); }

    bool operator==(const NameValueList& other) const { return m_lines == other.m_lines; }

private:
    std::vector<std::string> m_lines;
};
