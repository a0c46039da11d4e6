#pragma once

#include <string>

// Where the settings file lies: beside the executable when such a file exists
// there (a portable install), else in the user's configuration directory
// ($XDG_CONFIG_HOME/scrivlet/scrivlet.ini, ~/.config when it is unset).
std::string settingsFilePath();
// Creates the directory that will hold the file; false when that fails.
bool ensureSettingsDirectory(const std::string& path);

// The editor's folder in the user's state directory, for the recovery copies
// and the copies kept while a file is written in place:
// $XDG_STATE_HOME/scrivlet when that is an absolute path, else
// ~/.local/state/scrivlet. Created by whoever writes there first.
std::string stateDirectory();
