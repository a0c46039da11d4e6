/*
 * Sorts the command line into files and an action; the first --help or --version ends the parsing
 * at once.
 */
#include "core/commandargs.h"

EditorArguments parseEditorArguments(int argc, const char* const* argv) {
    EditorArguments parsed;
    bool options = true;
    for (int i = 1; i < argc && argv[i]; ++i) {
        const std::string argument = argv[i];
        // After "--" even "--help" is a file name; before it, an unknown option is one too.
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--help") {
            parsed.action = EditorArguments::Action::Help;
            return parsed;
        } else if (options && argument == "--version") {
            parsed.action = EditorArguments::Action::Version;
            return parsed;
        } else {
            parsed.files.push_back(argument);
        }
    }
    return parsed;
}
