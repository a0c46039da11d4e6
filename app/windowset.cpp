#include "app/mainwindow.h"

#include "document/diskwatch.h"
#include "document/document.h"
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
#include "platform/editorcontrol.h"
#include "platform/settingspath.h"

namespace {

void createAnalysis(MainWindow* main) {
    main->analysis =
        new ScriptAnalysis(main, *main->editor(), main->settings().list(), *main->locateDialog);
    main->analysis->setParent(main);
    ScriptAnalysis* analysis = main->analysis;
    // The window is made at the first scan; its placement and page apply then.
    analysis->infoWindowCreated = [main](ScriptInfoWindow* form) {
        main->placedWindows["info"] = form;
        main->loadPlacement(form, "info");
        form->selectPageStepping(main->settings().infoPage());
    };
    main->connectAction(Command::GoToLine, [analysis] { analysis->goToLine(); });
}

void createHelp(MainWindow* main) {
    main->contextHelp = new ContextHelp(
        main, main->helpDirectory, *main->locateDialog, [main] { return main->caretToken(); },
        [main] {
            main->activateWindow();
            main->editor()->setFocus();
        });
    // The viewer is made at its first use; its placement applies then.
    main->contextHelp->viewerCreated = [main](QWidget* viewer) {
        main->placedWindows["help"] = viewer;
        main->loadPlacement(viewer, "help");
    };
    main->connectAction(Command::ContextHelp, [main] { main->contextHelp->showContextHelp(); });
    main->connectAction(Command::LocateHelp, [main] { main->contextHelp->locateHelp(); });
}

void createEditingTools(MainWindow* main) {
    main->tools = new EditingTools(
        main, *main->editor(), main->settings().list(), *main->openDialog, *main->saveDialog,
        [main](const std::string& message) { main->alert(message); }, main->action(Command::Wrap),
        main->action(Command::Undo));
    EditingTools* tools = main->tools;
    const std::pair<Command, void (EditingTools::*)()> commands[] = {
        {Command::ReadBlock, &EditingTools::readBlock},
        {Command::WriteBlock, &EditingTools::writeBlock},
        {Command::SelectAll, &EditingTools::selectAllText},
        {Command::SortBlock, &EditingTools::sortBlock},
        {Command::UpperCase, &EditingTools::toUpperCase},
        {Command::LowerCase, &EditingTools::toLowerCase},
        {Command::StripBlanks, &EditingTools::stripBlanks},
        {Command::Indent, &EditingTools::indentBlock},
        {Command::Unindent, &EditingTools::unindentBlock},
        {Command::Find, &EditingTools::showFind},
        {Command::FindAgain, &EditingTools::findNext},
        {Command::Wrap, &EditingTools::toggleWrap},
        {Command::Font, &EditingTools::chooseFont},
        {Command::BackgroundColour, &EditingTools::chooseBackgroundColour},
    };
    for (const auto& [command, handler] : commands)
        main->connectAction(command, [tools, handler = handler] { (tools->*handler)(); });
}

void createCompiler(MainWindow* main) {
    CompiledDocument document;
    document.directory = [main] { return main->document()->directory(); };
    document.path = [main] { return main->document()->path(); };
    document.save = [main] { main->save(); };
    document.saveAs = [main] { main->saveAs(); };
    document.modified = [main] { return main->isModified(); };
    document.jumpToLine = [main](int32_t column, int32_t line, const std::string& path,
                                 bool selectLine) {
        main->jumpToLine(column, line, path, selectLine);
    };
    main->compiler =
        new CompilerIntegration(main, std::move(document), main->compilerSettings,
                                *main->locateDialog, main->action(Command::CompilerOptions));
    main->compiler->setParent(main);
    CompilerIntegration* compiler = main->compiler;
    compiler->errorConsoleCreated = [main](ErrorConsole* form) {
        main->placedWindows["error"] = form;
        main->loadPlacement(form, "error");
    };
    main->connectAction(Command::Compile, [compiler] { compiler->compile(); });
    main->connectAction(Command::ErrorConsole, [compiler] { compiler->toggleErrorConsole(); });
    main->connectAction(Command::CompilerOptions, [compiler] { compiler->editOptions(); });
    main->connectAction(Command::LocateCompiler, [compiler] { compiler->locateCompiler(); });
}

// Highlighting and completion; the settings read at start may turn them off.
void createExtras(MainWindow* main) {
    main->diskWatch = new DiskWatch(main);
    main->lexer = new VerdiganLexer([main] { return lexerBaseOf(*main->editor()); }, main);
    main->completionSource = std::make_unique<completion::CompletionSource>();
    // Owned by the editor it watches, so it goes before the editor does.
    main->completionPopup =
        new CompletionPopup(*main->editor(), *main->completionSource, main->editor());
    QObject::connect(main->editor(), &EditorControl::lookChanged, main->lexer, [main] {
        if (main->editor()->lexer())
            main->lexer->refreshStyles();
    });
    main->contextHelp->referenceLoaded = [main](const std::vector<std::string>& lines) {
        const std::vector<std::string> names = helpsections::indexNames(lines);
        main->lexer->setItemNames(names);
        main->completionSource->setItemNames(names);
    };
    // Every scan gives completion the names it found.
    auto scan = [main] {
        main->analysis->showScriptInfo();
        const DeclarationLists& lists = main->analysis->lists();
        main->completionSource->setScanNames(completion::scanNames(
            lists.scripts.lines(), lists.constants.lines(), lists.globals.lines()));
    };
    main->analysis->setRefresh(scan);
    main->connectAction(Command::ScriptInfo, scan);
}

void applyExtras(MainWindow* main) {
    const bool highlighting = main->settings().featureOn("highlighting");
    if (highlighting && !main->editor()->lexer()) {
        main->editor()->setLexer(main->lexer);
        main->editor()->setEditorFont(main->editor()->editorFont());
    } else if (!highlighting && main->editor()->lexer()) {
        main->editor()->setLexer(nullptr);
        main->editor()->setEditorFont(main->editor()->editorFont());
    }
    main->completionPopup->setEnabled(main->settings().featureOn("completion"));
}

} // namespace

MainWindow* createWindows(const std::vector<std::string>& arguments) {
    auto* main = new MainWindow(arguments);
    main->settingsPath = settingsFilePath();
    main->locateDialog = new LocateDialog(main);
    createAnalysis(main);
    createHelp(main);
    createEditingTools(main);
    createCompiler(main);
    createExtras(main);
    main->hooks.afterSettingsRead = [main] {
        main->compiler->showOptionsInMenu();
        if (ScriptInfoWindow* form = main->analysis->existingInfoWindow())
            form->selectPageStepping(main->settings().infoPage());
        applyExtras(main);
    };
    main->hooks.beforeSettingsWritten = [main] {
        if (ScriptInfoWindow* form = main->analysis->existingInfoWindow())
            main->settings().setInfoPage(form->pageIndex());
    };
    main->hooks.escapeReleased = [main] {
        if (ScriptInfoWindow* form = main->analysis->existingInfoWindow())
            form->hide();
        main->contextHelp->hideViewer();
    };
    return main;
}
