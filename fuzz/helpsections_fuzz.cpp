// Help section extraction: the one pass over the reference gives the index
// names and the item's text exactly as a plain line-by-line reading of the
// anchor rules does, and the pieces agree with each other.
#include "fuzzcheck.h"
#include "logic/help/helpsections.h"
#include "logic/text/lines.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string kMarker = "name=\"about-";

// The name after the first marker, up to the next double quote; empty when
// no quote follows.
std::string plainName(const std::string& line) {
    const size_t at = line.find(kMarker);
    const std::string rest = line.substr(at + kMarker.size());
    const size_t quote = rest.find('"');
    return quote == std::string::npos ? std::string() : rest.substr(0, quote);
}

// The reading of the reference line by line, as a person would do it.
void plainWalk(const std::vector<std::string>& lines, const std::string& item,
               std::vector<std::string>& text, std::vector<std::string>& names) {
    bool inside = false;
    for (const std::string& line : lines) {
        const bool anchor = line.find(kMarker) != std::string::npos;
        if (anchor)
            names.push_back(plainName(line));
        if (inside) {
            if (anchor || line.find("<hr>") != std::string::npos)
                inside = false;
            else
                text.push_back(line);
        }
        if (!inside && line.find(kMarker + item + "\"") != std::string::npos)
            inside = true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<std::string> lines = splitLines(bytes);

    // The item looked up: mostly one of the names in the file, so sections
    // are found; otherwise the first line, as a name nobody wrote.
    const std::vector<std::string> names = helpsections::indexNames(lines);
    std::string item;
    if (!names.empty() && data[0] % 4 != 0)
        item = names[data[0] % names.size()];
    else if (!lines.empty())
        item = lines.front();

    std::vector<std::string> text{"left over"};
    std::vector<std::string> walked;
    helpsections::walk(lines, item, text, &walked);

    std::vector<std::string> expectedText, expectedNames;
    plainWalk(lines, item, expectedText, expectedNames);
    check(text == expectedText);
    check(walked == expectedNames);
    check(names == expectedNames);
    check(helpsections::itemLines(lines, item) == expectedText);

    for (const std::string& line : text)
        check(!helpsections::endsItem(line));

    for (const std::string& line : lines) {
        const bool anchor = line.find(kMarker) != std::string::npos;
        check(helpsections::isAnchorLine(line) == anchor);
        check(helpsections::endsItem(line) == (anchor || line.find("<hr>") != std::string::npos));
        check(helpsections::startsItem(line, item) ==
              (line.find(kMarker + item + "\"") != std::string::npos));
        if (!anchor) {
            check(helpsections::anchorName(line).empty());
            continue;
        }
        const std::string name = helpsections::anchorName(line);
        check(name == plainName(line));
        // A named anchor starts its own item (also the empty name, when the
        // quote follows the marker at once).
        const size_t at = line.find(kMarker);
        if (line.find('"', at + kMarker.size()) != std::string::npos)
            check(helpsections::startsItem(line, name));
    }

    // Cross references: "#about-" and the name, nothing else.
    const std::string target = lines.empty() ? std::string() : lines.front();
    std::string referenced = "unchanged";
    const bool isReference = helpsections::crossReferenceItem(target, referenced);
    check(isReference == (target.compare(0, 7, "#about-") == 0));
    if (isReference)
        check(referenced == target.substr(7));
    else
        check(referenced == "unchanged");
    return 0;
}
