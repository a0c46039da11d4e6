#include "app/mainunit.h"

#include "core/alertunit.h"
#include "core/findunit.h"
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

} // namespace

Tmain* createWindows(const QStringList& arguments) {
    auto* main = new Tmain(arguments);
    main->inipath = settingsFilePath();
    main->msg = new Tmsg(main);
    main->findloc = new Tfindloc(main);
    createHelp(main);
    main->hooks.escapeReleased = [main] {
        if (main->contexthelp)
            main->contexthelp->hideViewer();
    };
    return main;
}
