// The command reference's items, read line by line by plain case-sensitive
// substring tests. An anchor line holds the marker  name="about-  and the
// item's name runs from after the first marker on the line to the next double
// quote. An item's text is the lines after its anchor line, up to (not
// including) the next anchor line or the next line that holds "<hr>".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace helpsections {

// name=" followed by about-: twelve characters.
inline constexpr std::string_view kAnchorMarker = "name=\"about-";
// A link target that leads to another item: this prefix and the item's name.
inline constexpr std::string_view kCrossReference = "#about-";

// 0-based position of the first anchor marker, or npos.
size_t markerPos(std::string_view line);
bool isAnchorLine(std::string_view line);
// The name of the first anchor on the line; empty when the line has no
// anchor or no double quote follows the marker.
std::string anchorName(std::string_view line);
// An anchor line or a line that holds "<hr>".
bool endsItem(std::string_view line);
// The line holds the marker immediately followed by item and a double quote
// (at any of its anchors, not only the first).
bool startsItem(std::string_view line, std::string_view item);
// The item named by a cross-reference target; false for any other target.
bool crossReferenceItem(const std::string& target, std::string& item);

// The one pass a lookup makes over the reference: the lines of every section
// named item, in file order, into text (cleared first); when names is given,
// one entry per anchor line, in file order, appended to it.
void walk(const std::vector<std::string>& lines, std::string_view item,
          std::vector<std::string>& text, std::vector<std::string>* names);

std::vector<std::string> itemLines(const std::vector<std::string>& lines, std::string_view item);
std::vector<std::string> indexNames(const std::vector<std::string>& lines);

} // namespace helpsections
