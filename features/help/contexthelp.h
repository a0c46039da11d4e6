// Context help: F1 shows the command reference's item for the word under the
// editor's caret in the help viewer; "&locate help" asks where the reference is.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QWidget;
class LocateDialog;
class HelpViewer;

class ContextHelp : public QObject {
    Q_OBJECT
public:
    // helpDirectory reads where the reference is kept (a directory ending in a
    // separator, or empty for the current directory) and setHelpDirectory keeps
    // the one the user chose. currentToken gives the status line's token. focusEditor hands the
    // keyboard focus back to the editor after the viewer opened; without it the main window is
    // activated again.
    ContextHelp(QWidget* mainWindow, std::function<std::string()> helpDirectory,
                std::function<void(const std::string&)> setHelpDirectory,
                LocateDialog& locateDialog, std::function<std::string()> currentToken,
                std::function<void()> focusEditor = {});

    // The viewer window, for its placement ("help") and the editor's Escape.
    HelpViewer* viewer();
    // Whether the viewer has been made yet.
    bool hasViewer() const { return m_view != nullptr; }
    // Called once, when the viewer has been made.
    std::function<void(QWidget*)> viewerCreated;

    void showContextHelp();
    void locateHelp();
    // Escape released in the editor.
    void hideViewer();

    // Called with the reference's lines each time it has been read.
    std::function<void(const std::vector<std::string>&)> referenceLoaded;

private:
    QWidget* m_mainWindow;
    std::function<std::string()> m_helpDirectory;
    std::function<void(const std::string&)> m_setHelpDirectory;
    LocateDialog& m_locateDialog;
    std::function<std::string()> m_currentToken;
    std::function<void()> m_focusEditor;
    HelpViewer* m_view;
};
