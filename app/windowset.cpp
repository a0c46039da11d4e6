#include "app/mainunit.h"

#include "core/alertunit.h"
#include "core/findunit.h"
#include "edit/editingtools.h"
#include "help/contexthelp.h"
#include "help/helpviewunit.h"
#include "platform/editorcontrol.h"
#include "platform/settingspath.h"

namespace {

void createHelp(Tmain* main) {
    main->contexthelp = new ContextHelp(
        main, main->helpdir, *main->findloc, [main] { return main->caretToken(); },
        [main] {
            main->activateWindow();
            main->text->setFocus();
        });
    main->placedWindows["help"] = main->contexthelp->helpview();
    main->connectAction("contexthelp1", [main] { main->contexthelp->contexthelp1Click(); });
    main->connectAction("locatehelp", [main] { main->contexthelp->locatehelpClick(); });
}

void createEditingTools(Tmain* main) {
    main->tools = new EditingTools(
        main, *main->text, main->cur, *main->browseo, *main->browses,
        [main](const std::string& message) { main->alert(message); }, main->action("wraptext"),
        main->action("undo"));
    EditingTools* tools = main->tools;
    const std::pair<const char*, void (EditingTools::*)()> commands[] = {
        {"readblock", &EditingTools::readblockClick},
        {"writeblock", &EditingTools::writeblockClick},
        {"selectall", &EditingTools::selectallClick},
        {"sortblock", &EditingTools::sortblockClick},
        {"toupper", &EditingTools::toupperClick},
        {"tolower", &EditingTools::tolowerClick},
        {"stripblank", &EditingTools::stripblankClick},
        {"indent", &EditingTools::indentClick},
        {"unindent", &EditingTools::unindentClick},
        {"find", &EditingTools::findClick},
        {"findagain", &EditingTools::finderFind},
        {"wraptext", &EditingTools::wraptextClick},
        {"menufont", &EditingTools::menufontClick},
        {"bgcolormenu", &EditingTools::bgcolormenuClick},
    };
    for (const auto& [name, handler] : commands)
        main->connectAction(name, [tools, handler = handler] { (tools->*handler)(); });
}

} // namespace

Tmain* createWindows(const QStringList& arguments) {
    auto* main = new Tmain(arguments);
    main->inipath = settingsFilePath();
    main->msg = new Tmsg(main);
    main->findloc = new Tfindloc(main);
    createHelp(main);
    createEditingTools(main);
    main->hooks.escapeReleased = [main] {
        if (main->contexthelp)
            main->contexthelp->hideViewer();
    };
    return main;
}
