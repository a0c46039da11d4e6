/*
 * Turns settings bytes into lines and back; a NUL ends the text and drops what follows it.
 */
#include "core/settingsfile.h"

#include "core/lines.h"

std::vector<std::string> parseSettingsText(std::string_view bytes) {
    const size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    return splitLines(bytes);
}

std::string settingsText(const std::vector<std::string>& lines) {
    return joinLines(lines);
}
