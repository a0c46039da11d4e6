// The compile commands of the main window: the compiler options, the compile
// run and the error console. The main window owns one and forwards its menu
// items to it; everything it needs from the main window comes in at
// construction.
#pragma once

#include "features/compiler/errorconsole.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class EditorControl;
class NameValueList;
class ProcessLauncher;
class QAction;
class QWidget;
class LocateDialog;
class CompilerOptionsDialog;

class CompilerIntegration : public QObject {
    Q_OBJECT
public:
    // The references are the main window's own fields and must outlive this
    // object. optionsMenuItem is the "&options" item whose caption shows the
    // letters. saveDocument and saveDocumentAs are the save and save-as
    // commands; documentModified tells whether the document is still unsaved.
    CompilerIntegration(QWidget* mainWindow, EditorControl& text, NameValueList& cur,
                        std::string& compilerDirectory, std::string& compileOptions,
                        int& compilerVersion, LocateDialog& locateDialog, QAction* optionsMenuItem,
                        std::function<void()> saveDocument, std::function<void()> saveDocumentAs,
                        std::function<bool()> documentModified, JumpToLine jumpToLine);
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
    ProcessLauncher* launcher() const { return m_launcher.get(); }

private:
    void notice(const char* objectName, const char* text, const char* caption);
    std::string compilerProgram() const;

    QWidget* m_mainWindow;
    EditorControl& m_text;
    NameValueList& m_cur;
    std::string& m_compilerDirectory;
    std::string& m_compileOptions;
    int& m_compilerVersion;
    LocateDialog& m_locateDialog;
    QPointer<QAction> m_optionsMenuItem;
    std::function<void()> m_saveDocument;
    std::function<void()> m_saveDocumentAs;
    std::function<bool()> m_documentModified;
    JumpToLine m_jumptoline;

    QPointer<CompilerOptionsDialog> m_optionsDialog;
    QPointer<ErrorConsole> m_errorConsole;
    std::unique_ptr<ProcessLauncher> m_launcher;
};
