// The settings file as text: one list line a line, CR LF after each. When read,
// a line ends at CR LF, a lone CR or a lone LF. A NUL byte is a byte like any
// other: the line holding it, and every line after it, is kept and written back
// as it was read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> parseSettingsText(std::string_view bytes);
std::string settingsText(const std::vector<std::string>& lines);
