// The editor's own command line, read from the bytes the system gave it.
#pragma once

#include <string>
#include <vector>

struct EditorArguments {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    // The files to open, in order, each as the bytes it was given.
    std::vector<std::string> files;
};

// argv[0] is the program. "--help" and "--version" are the only options and
// "--" ends them; every other argument is a file, also one that starts with
// "-": the options of the window system are not taken from the user's list.
EditorArguments parseEditorArguments(int argc, const char* const* argv);
