#include "logic/help/helpsections.h"

namespace helpsections {

namespace {

constexpr std::string_view kRule = "<hr>";

bool contains(std::string_view line, std::string_view what, size_t from = 0) {
    return line.find(what, from) != std::string_view::npos;
}

// Whether a line holding the marker first at `at` also holds marker, item,
// quote. Every later match starts at or after the first marker.
bool startsItemAt(std::string_view line, size_t at, std::string_view item) {
    for (size_t pos = at; pos != std::string_view::npos; pos = line.find(kAnchorMarker, pos + 1)) {
        const size_t name = pos + kAnchorMarker.size();
        if (line.size() - name > item.size() && line.compare(name, item.size(), item) == 0 &&
            line[name + item.size()] == '"')
            return true;
    }
    return false;
}

std::string nameAt(std::string_view line, size_t at) {
    const size_t name = at + kAnchorMarker.size();
    const size_t quote = line.find('"', name);
    if (quote == std::string_view::npos)
        return {};
    return std::string(line.substr(name, quote - name));
}

} // namespace

size_t markerPos(std::string_view line) {
    return line.find(kAnchorMarker);
}

bool isAnchorLine(std::string_view line) {
    return markerPos(line) != std::string_view::npos;
}

std::string anchorName(std::string_view line) {
    const size_t at = markerPos(line);
    return at == std::string_view::npos ? std::string() : nameAt(line, at);
}

bool endsItem(std::string_view line) {
    return isAnchorLine(line) || contains(line, kRule);
}

bool startsItem(std::string_view line, std::string_view item) {
    const size_t at = markerPos(line);
    return at != std::string_view::npos && startsItemAt(line, at, item);
}

bool crossReferenceItem(const std::string& target, std::string& item) {
    if (target.size() < kCrossReference.size() ||
        target.compare(0, kCrossReference.size(), kCrossReference) != 0)
        return false;
    item = target.substr(kCrossReference.size());
    return true;
}

void walk(const std::vector<std::string>& lines, std::string_view item,
          std::vector<std::string>& text, std::vector<std::string>* names) {
    text.clear();
    bool inside = false;
    for (const std::string& line : lines) {
        const size_t at = markerPos(line);
        const bool anchor = at != std::string_view::npos;
        if (anchor && names)
            names->push_back(nameAt(line, at));
        if (inside) {
            if (anchor || contains(line, kRule))
                inside = false;
            else
                text.push_back(line);
        }
        if (!inside && anchor && startsItemAt(line, at, item))
            inside = true;
    }
}

std::vector<std::string> itemLines(const std::vector<std::string>& lines, std::string_view item) {
    std::vector<std::string> text;
    walk(lines, item, text, nullptr);
    return text;
}

std::vector<std::string> indexNames(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        const size_t at = markerPos(line);
        if (at != std::string_view::npos)
            names.push_back(nameAt(line, at));
    }
    return names;
}

} // namespace helpsections
