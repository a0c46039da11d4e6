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
                        std::string& exedir, std::string& compileoptions, int& compilerversion,
                        LocateDialog& findloc, QAction* optionsMenuItem,
                        std::function<void()> saveDocument, std::function<void()> saveDocumentAs,
                        std::function<bool()> documentModified, JumpToLine jumptoline);
    ~CompilerIntegration() override;

    // "&options".
    void menucloptionsClick();
    void setcloptmenu();

    // "&compile" (F5): saves the document and starts the compiler on it.
    void compilemenuClick();
    // The short form of an existing file's path.
    std::string dosnameof(const std::string& path) const;
    void exeLaunchFailed();
    // "&locate compiler".
    void locatecompiler1Click();

    // The compiler ended: shows its report, if it left one, and deletes it.
    void exeProcCompleted();
    // "&error console" (F6): shows or hides the console.
    void errorconsolemenuitemClick();

    // The options dialog and the error console are made at their first use,
    // which keeps them out of start-up.
    CompilerOptionsDialog* optform();
    // The window whose placement the settings keep under "error".
    ErrorConsole* errorform();
    // Called once with the error console when it has been made.
    std::function<void(ErrorConsole*)> errorformCreated;
    ProcessLauncher* exe() const { return m_exe.get(); }

private:
    void notice(const char* objectName, const char* text, const char* caption);
    std::string compilerProgram() const;

    QWidget* m_mainWindow;
    EditorControl& m_text;
    NameValueList& m_cur;
    std::string& m_exedir;
    std::string& m_compileoptions;
    int& m_compilerversion;
    LocateDialog& m_findloc;
    QPointer<QAction> m_optionsMenuItem;
    std::function<void()> m_saveDocument;
    std::function<void()> m_saveDocumentAs;
    std::function<bool()> m_documentModified;
    JumpToLine m_jumptoline;

    QPointer<CompilerOptionsDialog> m_optform;
    QPointer<ErrorConsole> m_errorform;
    std::unique_ptr<ProcessLauncher> m_exe;
};
