#include "app/mainunit.h"

#include "core/alertunit.h"
#include "core/findunit.h"
#include "platform/settingspath.h"

Tmain* createWindows(const QStringList& arguments) {
    auto* main = new Tmain(arguments);
    main->inipath = settingsFilePath();
    main->msg = new Tmsg(main);
    main->findloc = new Tfindloc(main);
    return main;
}
