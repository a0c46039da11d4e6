// Splitting text into lines and joining them back, as every line list of the
// editor does: a line ends at CR LF, a lone CR or a lone LF; joining puts CR LF
// after every line, the last one too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> splitLines(std::string_view text);
// The same lines as views into `text`, for readers that only look: no line is
// copied.
std::vector<std::string_view> splitLineViews(std::string_view text);
std::string joinLines(const std::vector<std::string>& lines);
// Every lone CR and lone LF becomes CR LF; CR LF stays as it is.
std::string toCrLf(std::string_view text);
// True when every line break of the text already is CR LF.
bool isCrLfOnly(std::string_view text);
