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

void MainWindow::createAnalysis() {
    m_analysis = new ScriptAnalysis(
        this, *editor(), [this] { return m_document->directory(); }, settings().list(),
        *m_locateDialog);
    m_analysis->setParent(this);
    ScriptAnalysis* analysis = m_analysis;
    // The window is made at the first scan; its placement and page apply then.
    analysis->infoWindowCreated = [this](ScriptInfoWindow* form) {
        m_placedWindows["info"] = form;
        loadPlacement(form, "info");
        form->selectPageStepping(settings().infoPage());
    };
    connectAction(Command::GoToLine, [analysis] { analysis->goToLine(); });
}

void MainWindow::createHelp() {
    m_contextHelp = new ContextHelp(
        this, [this] { return m_helpDirectory; },
        [this](const std::string& directory) { m_helpDirectory = directory; }, *m_locateDialog,
        [this] { return caretToken(); },
        [this] {
            activateWindow();
            editor()->setFocus();
        });
    // The viewer is made at its first use; its placement applies then.
    m_contextHelp->viewerCreated = [this](QWidget* viewer) {
        m_placedWindows["help"] = viewer;
        loadPlacement(viewer, "help");
    };
    connectAction(Command::ContextHelp, [this] { m_contextHelp->showContextHelp(); });
    connectAction(Command::LocateHelp, [this] { m_contextHelp->locateHelp(); });
}

void MainWindow::createEditingTools() {
    m_tools = new EditingTools(
        this, *editor(), [this] { return m_document->directory(); }, *m_openDialog, *m_saveDialog,
        [this](const std::string& message) { alert(message); }, action(Command::Wrap),
        action(Command::Undo));
    EditingTools* tools = m_tools;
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
        connectAction(command, [tools, handler = handler] { (tools->*handler)(); });
}

void MainWindow::createCompiler() {
    CompiledDocument compiled;
    compiled.directory = [this] { return m_document->directory(); };
    compiled.path = [this] { return m_document->path(); };
    compiled.save = [this] { save(); };
    compiled.saveAs = [this] { saveAs(); };
    compiled.modified = [this] { return isModified(); };
    compiled.jumpToLine = [this](int32_t column, int32_t line, const std::string& path,
                                 bool selectLine) { jumpToLine(column, line, path, selectLine); };
    CompilerSettingsAccess compilerSettings;
    compilerSettings.read = [this] { return m_compilerSettings; };
    compilerSettings.write = [this](const CompilerSettings& changed) {
        m_compilerSettings = changed;
    };
    m_compiler = new CompilerIntegration(this, std::move(compiled), std::move(compilerSettings),
                                         *m_locateDialog, action(Command::CompilerOptions));
    m_compiler->setParent(this);
    CompilerIntegration* compiler = m_compiler;
    compiler->errorConsoleCreated = [this](ErrorConsole* form) {
        m_placedWindows["error"] = form;
        loadPlacement(form, "error");
    };
    connectAction(Command::Compile, [compiler] { compiler->compile(); });
    connectAction(Command::ErrorConsole, [compiler] { compiler->toggleErrorConsole(); });
    connectAction(Command::CompilerOptions, [compiler] { compiler->editOptions(); });
    connectAction(Command::LocateCompiler, [compiler] { compiler->locateCompiler(); });
}

// Highlighting and completion; the settings read at start may turn them off.
void MainWindow::createExtras() {
    m_diskWatch = new DiskWatch(this);
    m_lexer = new VerdiganLexer([this] { return lexerBaseOf(*editor()); }, this);
    m_completionSource = std::make_unique<completion::CompletionSource>();
    // Owned by the editor it watches, so it goes before the editor does.
    m_completionPopup = new CompletionPopup(*editor(), *m_completionSource, editor());
    QObject::connect(editor(), &EditorControl::lookChanged, m_lexer, [this] {
        if (editor()->lexer())
            m_lexer->refreshStyles();
    });
    m_contextHelp->referenceLoaded = [this](const std::vector<std::string>& lines) {
        const std::vector<std::string> names = helpsections::indexNames(lines);
        m_lexer->setItemNames(names);
        m_completionSource->setItemNames(names);
    };
    // Every scan gives completion the names it found.
    auto scan = [this] {
        m_analysis->showScriptInfo();
        const DeclarationLists& lists = m_analysis->lists();
        m_completionSource->setScanNames(completion::scanNames(
            lists.scripts.lines(), lists.constants.lines(), lists.globals.lines()));
    };
    m_analysis->setRefresh(scan);
    connectAction(Command::ScriptInfo, scan);
}

void MainWindow::applyExtras() {
    const bool highlighting = settings().featureOn("highlighting");
    if (highlighting && !editor()->lexer()) {
        editor()->setLexer(m_lexer);
        editor()->setEditorFont(editor()->editorFont());
    } else if (!highlighting && editor()->lexer()) {
        editor()->setLexer(nullptr);
        editor()->setEditorFont(editor()->editorFont());
    }
    m_completionPopup->setEnabled(settings().featureOn("completion"));
}

void MainWindow::createSubsystems() {
    m_settingsPath = settingsFilePath();
    m_locateDialog = new LocateDialog(this);
    createAnalysis();
    createHelp();
    createEditingTools();
    createCompiler();
    createExtras();
    createLive();
    createFind();
    createView();
    m_hooks.afterSettingsRead = [this] {
        m_compiler->showOptionsInMenu();
        if (ScriptInfoWindow* form = m_analysis->existingInfoWindow())
            form->selectPageStepping(settings().infoPage());
        applyExtras();
        applyLive();
        applyView();
    };
    m_hooks.beforeSettingsWritten = [this] {
        if (ScriptInfoWindow* form = m_analysis->existingInfoWindow())
            settings().setInfoPage(form->pageIndex());
        keepView();
    };
    m_hooks.escapeReleased = [this] {
        if (ScriptInfoWindow* form = m_analysis->existingInfoWindow())
            form->hide();
        m_contextHelp->hideViewer();
    };
    createDesktop();
}

MainWindow* createWindows(const std::vector<std::string>& arguments) {
    auto* main = new MainWindow(arguments);
    main->createSubsystems();
    return main;
}
