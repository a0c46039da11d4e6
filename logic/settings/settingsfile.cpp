#include "logic/settings/settingsfile.h"

#include "logic/text/lines.h"

std::vector<std::string> parseSettingsText(std::string_view bytes) {
    return splitLines(bytes);
}

std::string settingsText(const std::vector<std::string>& lines) {
    return joinLines(lines);
}
