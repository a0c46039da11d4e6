/*
 * Opens the help viewer on the command reference, or passes the current token to a viewer that is
 * already visible. The one viewer is made by viewer() and then reused, hidden or shown. Where the
 * reference lies is not kept here but read and stored through two callbacks.
 */
#include "features/help/contexthelp.h"

#include "features/dialogs/locatedialog.h"
#include "features/help/helpviewer.h"
#include "logic/text/lines.h"
#include "platform/errorreport.h"
#include "platform/filesystem.h"

#include <QWidget>

namespace {
const char* const kReferenceName = "cmdreference.html";
}

ContextHelp::ContextHelp(QWidget* mainWindow, std::function<std::string()> helpDirectory,
                         std::function<void(const std::string&)> setHelpDirectory,
                         LocateDialog& locateDialog, std::function<std::string()> currentToken,
                         std::function<void()> focusEditor)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_helpDirectory(std::move(helpDirectory)),
      m_setHelpDirectory(std::move(setHelpDirectory)), m_locateDialog(locateDialog),
      m_currentToken(std::move(currentToken)), m_focusEditor(std::move(focusEditor)),
      m_view(nullptr) {}

HelpViewer* ContextHelp::viewer() {
    // The viewer is made when first needed, which keeps it out of start-up.
    if (!m_view) {
        m_view = new HelpViewer(m_mainWindow, m_currentToken);
        // m_view is set before this call, so a callback that uses viewer() gets this window and
        // does not make a second.
        if (viewerCreated)
            viewerCreated(m_view);
    }
    return m_view;
}

void ContextHelp::showContextHelp() {
    const std::string token = m_currentToken ? m_currentToken() : std::string();
    if (viewer()->isVisible()) {
        viewer()->clearIndexSelection();
        viewer()->lookUp(token);
        if (viewer()->isMinimized())
            viewer()->showNormal();
        return;
    }

    // Reached whenever the viewer is hidden, so the file is read afresh at each opening and
    // changes to it show up.
    const std::string path = fsys::findFixedName(m_helpDirectory(), kReferenceName);
    if (path.empty()) {
        // This call ends once the directory is chosen; the viewer opens on a later request.
        locateHelp();
        return;
    }
    std::string bytes;
    if (!fsys::readWholeFile(path, bytes)) {
        showErrorReport(m_mainWindow, "Cannot open file " + path);
        return;
    }
    viewer()->referenceLines = splitLines(bytes);
    if (referenceLoaded)
        referenceLoaded(viewer()->referenceLines);
    viewer()->show();
    if (m_focusEditor) {
        m_focusEditor();
    } else if (m_mainWindow) {
        m_mainWindow->activateWindow();
    }
}

void ContextHelp::locateHelp() {
    std::string result;
    m_locateDialog.askForDirectory(m_helpDirectory(), "Verdigan Dictionary|cmdreference.html",
                                   "Where is the Help File?", result);
    m_setHelpDirectory(result);
}

// Tests m_view instead of calling viewer(), which would create a window just to hide it.
void ContextHelp::hideViewer() {
    if (m_view)
        m_view->hide();
}
