#include "logic/settings/commandargs.h"

EditorArguments parseEditorArguments(int argc, const char* const* argv) {
    EditorArguments parsed;
    bool options = true;
    for (int i = 1; i < argc && argv[i]; ++i) {
        const std::string argument = argv[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "--version")) {
            // Nothing is opened.
            EditorArguments text;
            text.action = argument == "--help" ? EditorArguments::Action::Help
                                               : EditorArguments::Action::Version;
            return text;
        } else {
            parsed.files.push_back(argument);
        }
    }
    return parsed;
}
