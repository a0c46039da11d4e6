// Reading and writing the settings file, and applying it to the windows.
#include "app/mainwindow.h"

#include "document/document.h"
#include "logic/settings/settingsfile.h"
#include "platform/editorcontrol.h"
#include "platform/errorreport.h"
#include "platform/filedialogs.h"
#include "platform/filesystem.h"
#include "platform/settingspath.h"
#include "platform/windowplacement.h"

#include <QAction>
#include <QSignalBlocker>

namespace {
const char* const kPlacedPrefixes[] = {"help", "info", "error"};
}

void MainWindow::readSettings() {
    // A device or a pipe in its place means no settings, as the user chose:
    // nothing is read from it (a pipe would block) and nothing written.
    if (fsys::isSpecialFile(m_settingsPath)) {
        m_settingsUnread = false;
        return;
    }
    // Anything else under that name counts as the user's file, also when it
    // is not a regular one (a directory) or cannot be read: writing the
    // defaults over it at exit would lose what it holds.
    if (fsys::pathExists(m_settingsPath)) {
        std::string bytes;
        QString reason = QStringLiteral("not a regular file");
        if (!fsys::fileExists(m_settingsPath) ||
            !fsys::readWholeFile(m_settingsPath, bytes, &reason)) {
            m_settingsUnread = true;
            showErrorReport(this, "Cannot open file " + m_settingsPath + " (" +
                                      fsys::fromQt(reason) +
                                      "). It is kept as it is: the settings of this session are "
                                      "not saved");
            return;
        }
        m_settings.setLines(parseSettingsText(bytes));
        // The document takes the list's "localdir" and "filename"; the list
        // holds them already and the caption stays as it is.
        const QSignalBlocker quiet(m_document);
        m_document->setIdentity(m_settings.value("localdir"), m_settings.value("filename"));
    }
    m_settingsUnread = false;

    loadPlacement(this, "window");
    for (const char* prefix : kPlacedPrefixes) {
        const auto it = m_placedWindows.find(prefix);
        if (it != m_placedWindows.end())
            loadPlacement(it->second, prefix);
    }

    const bool wrap = m_settings.wordWrap();
    m_editor->setWrapping(wrap);
    if (QAction* item = action(Command::Wrap))
        item->setChecked(wrap);

    EditorFont font = m_editor->editorFont();
    font.name = m_settings.fontName();
    font.size = m_settings.fontSize();
    font.color = m_settings.fontColour();
    m_editor->setEditorFont(font);
    m_editor->setBackgroundColour(m_settings.backgroundColour());

    m_openDialog->setFilterIndex(m_settings.openFilterIndex());
    m_saveDialog->setFilterIndex(m_settings.saveFilterIndex());

    m_helpDirectory = m_settings.helpDirectory();
    m_includeDirectory = m_settings.includeDirectory();
    m_compilerSettings.directory = m_settings.compilerDirectory();
    m_compilerSettings.letters = m_settings.compileOptions();
    m_compilerSettings.version = m_settings.compilerVersion();

    if (m_hooks.afterSettingsRead)
        m_hooks.afterSettingsRead();
    buildRecentMenu();

    // Conveniences beyond the classic editor: on unless a line turns them off.
    // These lines are read only; the editor never writes them.
    m_editor->setLineNumbers(m_settings.featureOn("linenumbers"));
    m_editor->setBraceMatch(m_settings.featureOn("bracematch"));
}

void MainWindow::writeSettings() {
    savePlacement(this, "window");
    for (const char* prefix : kPlacedPrefixes) {
        const auto it = m_placedWindows.find(prefix);
        if (it != m_placedWindows.end())
            savePlacement(it->second, prefix);
    }

    m_settings.setWordWrap(m_editor->wrapping());
    const EditorFont& font = m_editor->editorFont();
    m_settings.setFontName(font.name);
    m_settings.setFontSize(font.size);
    m_settings.setFontColour(font.color);
    m_settings.setBackgroundColour(m_editor->backgroundColour());
    m_settings.setOpenFilterIndex(m_openDialog->filterIndex());
    m_settings.setSaveFilterIndex(m_saveDialog->filterIndex());
    m_settings.setHelpDirectory(m_helpDirectory);
    m_settings.setIncludeDirectory(m_includeDirectory);
    m_settings.setCompilerDirectory(m_compilerSettings.directory);
    m_settings.setCompileOptions(m_compilerSettings.letters);
    m_settings.setCompilerVersion(m_compilerSettings.version);
    if (m_hooks.beforeSettingsWritten)
        m_hooks.beforeSettingsWritten();

    // A settings path pointed at a device or a pipe keeps no settings, by the
    // user's choice: it is left as it is, with no message at every exit. A file
    // that could not be read was told of at start: the file the user has is
    // worth more than this session's settings.
    if (fsys::isSpecialFile(m_settingsPath) || m_settingsUnread)
        return;
    QString reason;
    if (!ensureSettingsDirectory(m_settingsPath) ||
        !fsys::writeWholeFile(m_settingsPath, settingsText(m_settings.lines()), &reason))
        showErrorReport(this, "Cannot create file " + m_settingsPath);
}

void MainWindow::savePlacement(QWidget* window, const std::string& prefix) {
    if (window->isMaximized()) {
        m_settings.setValue(prefix + "state", "maximized");
        return;
    }
    if (window->isMinimized()) {
        m_settings.setValue(prefix + "state", "minimized");
        return;
    }
    const QRect outer = outerGeometry(window);
    m_settings.setValue(prefix + "state", "normal");
    m_settings.setValue(prefix + "X", std::to_string(outer.x()));
    m_settings.setValue(prefix + "Y", std::to_string(outer.y()));
    m_settings.setValue(prefix + "width", std::to_string(outer.width()));
    m_settings.setValue(prefix + "height", std::to_string(outer.height()));
}

void MainWindow::loadPlacement(QWidget* window, const std::string& prefix) {
    applyOuterPlacement(window, screenfit::readStored(m_settings.list(), prefix));

    const std::string state = m_settings.value(prefix + "state");
    Qt::WindowStates states = window->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    if (state == "maximized")
        window->setWindowState(states | Qt::WindowMaximized);
    else if (state == "minimized")
        window->setWindowState(states | Qt::WindowMinimized);
}

bool MainWindow::isSettingsFile(const std::string& path) const {
    return fsys::samePath(path, m_settingsPath);
}
