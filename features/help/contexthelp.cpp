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

ContextHelp::ContextHelp(QWidget* mainWindow, std::string& helpdir, LocateDialog& findloc,
                         std::function<std::string()> currentToken,
                         std::function<void()> focusEditor)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_helpdir(helpdir), m_findloc(findloc),
      m_currentToken(std::move(currentToken)), m_focusEditor(std::move(focusEditor)),
      m_view(nullptr) {}

HelpViewer* ContextHelp::helpview() {
    // The viewer is made when first needed, which keeps it out of start-up.
    if (!m_view) {
        m_view = new HelpViewer(m_mainWindow, m_currentToken);
        if (viewerCreated)
            viewerCreated(m_view);
    }
    return m_view;
}

void ContextHelp::contexthelp1Click() {
    const std::string token = m_currentToken ? m_currentToken() : std::string();
    if (helpview()->isVisible()) {
        helpview()->clearIndexSelection();
        helpview()->seekitem(token);
        if (helpview()->isMinimized())
            helpview()->showNormal();
        return;
    }

    const std::string path = fsys::findFixedName(m_helpdir, kReferenceName);
    if (path.empty()) {
        locatehelpClick();
        return;
    }
    std::string bytes;
    if (!fsys::readWholeFile(path, bytes)) {
        showErrorReport(m_mainWindow, "Cannot open file " + path);
        return;
    }
    helpview()->help = splitLines(bytes);
    if (referenceLoaded)
        referenceLoaded(helpview()->help);
    helpview()->show();
    if (m_focusEditor) {
        m_focusEditor();
    } else if (m_mainWindow) {
        m_mainWindow->activateWindow();
    }
}

void ContextHelp::locatehelpClick() {
    std::string result;
    m_findloc.findthing(m_helpdir, "Verdigan Dictionary|cmdreference.html",
                        "Where is the Help File?", result);
    m_helpdir = result;
}

void ContextHelp::hideViewer() {
    if (m_view)
        m_view->hide();
}
