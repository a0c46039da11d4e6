#include "app/mainwindow.h"

#include "document/diskwatch.h"
#include "features/analysis/scriptanalysis.h"
#include "features/analysis/scriptinfowindow.h"
#include "features/compiler/compilerintegration.h"
#include "features/compiler/compileroptionsdialog.h"
#include "features/compiler/errorconsole.h"
#include "features/dialogs/locatedialog.h"
#include "features/dialogs/messagedialog.h"
#include "features/edit/completionpopup.h"
#include "features/edit/editingtools.h"
#include "features/edit/verdiganlexer.h"
#include "features/help/contexthelp.h"
#include "features/help/helpviewer.h"
#include "logic/edit/completion.h"
#include "logic/help/helpsections.h"
#include "logic/text/textutil.h"
#include "platform/editorcontrol.h"
#include "platform/settingspath.h"

namespace {

void createAnalysis(MainWindow* main) {
    main->analysis = new ScriptAnalysis(main, *main->text, main->cur, *main->findloc);
    main->analysis->setParent(main);
    ScriptAnalysis* analysis = main->analysis;
    // The window is made at the first scan; its placement and page apply then.
    analysis->infoformCreated = [main](ScriptInfoWindow* form) {
        main->placedWindows["info"] = form;
        main->loadwindowinfo(form, "info");
        form->selectPageStepping(textutil::numberof(main->setting(main->cur, "infotab", "0")));
    };
    main->connectAction("gotoline", [analysis] { analysis->gotolineClick(); });
}

void createHelp(MainWindow* main) {
    main->contexthelp = new ContextHelp(
        main, main->helpdir, *main->findloc, [main] { return main->caretToken(); },
        [main] {
            main->activateWindow();
            main->text->setFocus();
        });
    // The viewer is made at its first use; its placement applies then.
    main->contexthelp->viewerCreated = [main](QWidget* viewer) {
        main->placedWindows["help"] = viewer;
        main->loadwindowinfo(viewer, "help");
    };
    main->connectAction("contexthelp1", [main] { main->contexthelp->contexthelp1Click(); });
    main->connectAction("locatehelp", [main] { main->contexthelp->locatehelpClick(); });
}

void createEditingTools(MainWindow* main) {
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

void createCompiler(MainWindow* main) {
    main->compiler = new CompilerIntegration(
        main, *main->text, main->cur, main->exedir, main->compileoptions, main->compilerversion,
        *main->findloc, main->action("menucloptions"), [main] { main->localsaveClick(); },
        [main] { main->localsaveasClick(); }, [main] { return main->modified() != 0; },
        [main](int32_t column, int32_t line, const std::string& docpath, bool selectline) {
            main->jumptoline(column, line, docpath, selectline);
        });
    main->compiler->setParent(main);
    CompilerIntegration* compiler = main->compiler;
    compiler->errorformCreated = [main](ErrorConsole* form) {
        main->placedWindows["error"] = form;
        main->loadwindowinfo(form, "error");
    };
    main->connectAction("compilemenu", [compiler] { compiler->compilemenuClick(); });
    main->connectAction("errorconsolemenuitem",
                        [compiler] { compiler->errorconsolemenuitemClick(); });
    main->connectAction("menucloptions", [compiler] { compiler->menucloptionsClick(); });
    main->connectAction("locatecompiler1", [compiler] { compiler->locatecompiler1Click(); });
}

// Highlighting and completion; the settings read at start may turn them off.
void createExtras(MainWindow* main) {
    main->diskwatch = new DiskWatch(main);
    main->lexer = new VerdiganLexer([main] { return lexerBaseOf(*main->text); }, main);
    main->completionSource = std::make_unique<completion::CompletionSource>();
    // Owned by the editor it watches, so it goes before the editor does.
    main->completionPopup = new CompletionPopup(*main->text, *main->completionSource, main->text);
    QObject::connect(main->text, &EditorControl::lookChanged, main->lexer, [main] {
        if (main->text->lexer())
            main->lexer->refreshStyles();
    });
    main->contexthelp->referenceLoaded = [main](const std::vector<std::string>& lines) {
        const std::vector<std::string> names = helpsections::indexNames(lines);
        main->lexer->setItemNames(names);
        main->completionSource->setItemNames(names);
    };
    // Every scan gives completion the names it found.
    auto scan = [main] {
        main->analysis->parsemenuClick();
        const DeclarationLists& lists = main->analysis->lists();
        main->completionSource->setScanNames(completion::scanNames(
            lists.scripts.lines(), lists.constants.lines(), lists.globals.lines()));
    };
    main->analysis->setRefresh(scan);
    main->connectAction("parsemenu", scan);
}

void applyExtras(MainWindow* main) {
    const bool highlighting = main->featureOn("highlighting");
    if (highlighting && !main->text->lexer()) {
        main->text->setLexer(main->lexer);
        main->text->setEditorFont(main->text->editorFont());
    } else if (!highlighting && main->text->lexer()) {
        main->text->setLexer(nullptr);
        main->text->setEditorFont(main->text->editorFont());
    }
    main->completionPopup->setEnabled(main->featureOn("completion"));
}

} // namespace

MainWindow* createWindows(const std::vector<std::string>& arguments) {
    auto* main = new MainWindow(arguments);
    main->inipath = settingsFilePath();
    main->findloc = new LocateDialog(main);
    createAnalysis(main);
    createHelp(main);
    createEditingTools(main);
    createCompiler(main);
    createExtras(main);
    main->hooks.afterSettingsRead = [main] {
        main->compiler->setcloptmenu();
        if (ScriptInfoWindow* form = main->analysis->existingInfoform())
            form->selectPageStepping(textutil::numberof(main->setting(main->cur, "infotab", "0")));
        applyExtras(main);
    };
    main->hooks.beforeSettingsWritten = [main] {
        if (ScriptInfoWindow* form = main->analysis->existingInfoform())
            main->cur.setValue("infotab", std::to_string(form->pageIndex()));
    };
    main->hooks.escapeReleased = [main] {
        if (ScriptInfoWindow* form = main->analysis->existingInfoform())
            form->hide();
        main->contexthelp->hideViewer();
    };
    return main;
}
