// The compile commands of the main window: the compiler options, the compile
// run and the error console. The main window owns one and forwards its menu
// items to it; everything it needs from the main window comes in at
// construction.
#pragma once

#include "features/compiler/errorconsole.h"
#include "logic/compiler/compilersettings.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class ProcessLauncher;
class QAction;
class QWidget;
class LocateDialog;
class CompilerOptionsDialog;

// What the compile commands need of the document they compile.
struct CompiledDocument {
    // The document's directory (ending in a separator) and its full path.
    std::function<std::string()> directory;
    std::function<std::string()> path;
    // The save and save-as commands.
    std::function<void()> save;
    std::function<void()> saveAs;
    // Whether the document still has unsaved changes.
    std::function<bool()> modified;
    // Shows a line of a document; the error console's links use it.
    JumpToLine jumpToLine;
};

// Where the compile commands read the compiler's settings and keep the ones
// the options dialog or the compiler's location changed.
struct CompilerSettingsAccess {
    std::function<CompilerSettings()> read;
    std::function<void(const CompilerSettings&)> write;
};

class CompilerIntegration : public QObject {
    Q_OBJECT
public:
    // The windows have `mainWindow` as their parent. `settings` is read at
    // every command and written when the options dialog or the compiler's
    // location changed them; `locateDialog` must outlive this object.
    // optionsMenuItem is the "&options" item whose caption shows the letters.
    CompilerIntegration(QWidget* mainWindow, CompiledDocument document,
                        CompilerSettingsAccess settings, LocateDialog& locateDialog,
                        QAction* optionsMenuItem);
    ~CompilerIntegration() override;

    // "&options".
    void editOptions();
    void showOptionsInMenu();

    // "&compile" (F5): saves the document and starts the compiler on it.
    void compile();
    // The short form of an existing file's path.
    std::string shortPathOf(const std::string& path) const;
    void compilerLaunchFailed();
    // "&locate compiler".
    void locateCompiler();

    // The compiler ended: shows its report, if it left one, and deletes it.
    void compilerFinished();
    // "&error console" (F6): shows or hides the console.
    void toggleErrorConsole();

    // The options dialog and the error console are made at their first use,
    // which keeps them out of start-up.
    CompilerOptionsDialog* optionsDialog();
    // The window whose placement the settings keep under "error".
    ErrorConsole* errorConsole();
    // Called once with the error console when it has been made.
    std::function<void(ErrorConsole*)> errorConsoleCreated;
    // Called when a run ended: with no lines first, then with the report's
    // lines and the directory its relative links are found in, if it left one.
    std::function<void(const std::vector<std::string>& reportLines, const std::string& directory)>
        reportLoaded;
    ProcessLauncher* launcher() const { return m_launcher.get(); }

private:
    void notice(const char* objectName, const char* text, const char* caption);
    std::string compilerProgram() const;
    void setCompilerDirectory(const std::string& directory);

    QWidget* m_mainWindow;
    CompiledDocument m_document;
    CompilerSettingsAccess m_settings;
    LocateDialog& m_locateDialog;
    QPointer<QAction> m_optionsMenuItem;

    QPointer<CompilerOptionsDialog> m_optionsDialog;
    QPointer<ErrorConsole> m_errorConsole;
    std::unique_ptr<ProcessLauncher> m_launcher;
};
