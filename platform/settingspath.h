#pragma once

#include <string>

// Where the settings file lies: beside the executable when such a file exists
// there (a portable install), else in the user's configuration directory
// ($XDG_CONFIG_HOME/scrivlet/scrivlet.ini, ~/.config when it is unset).
std::string settingsFilePath();
// Creates the directory that will hold the file; false when that fails.
bool ensureSettingsDirectory(const std::string& path);
