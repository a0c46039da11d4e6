// Reading and writing the settings file, and applying it to the windows.
#include "app/mainwindow.h"

#include "document/document.h"
#include "logic/settings/settingsfile.h"
#include "logic/text/textutil.h"
#include "platform/editorcontrol.h"
#include "platform/errorreport.h"
#include "platform/filedialogs.h"
#include "platform/filesystem.h"
#include "platform/settingspath.h"
#include "platform/windowplacement.h"

#include <QAction>
#include <QSignalBlocker>

using textutil::numberof;

namespace {
const char* const kPlacedPrefixes[] = {"help", "info", "error"};
}

void MainWindow::readSettings() {
    // A device or a pipe in its place means no settings, as the user chose:
    // nothing is read from it (a pipe would block) and nothing written.
    if (fsys::isSpecialFile(settingsPath)) {
        m_settingsUnread = false;
        return;
    }
    // Anything else under that name counts as the user's file, also when it
    // is not a regular one (a directory) or cannot be read: writing the
    // defaults over it at exit would lose what it holds.
    if (fsys::pathExists(settingsPath)) {
        std::string bytes;
        QString reason = QStringLiteral("not a regular file");
        if (!fsys::fileExists(settingsPath) || !fsys::readWholeFile(settingsPath, bytes, &reason)) {
            m_settingsUnread = true;
            showErrorReport(this, "Cannot open file " + settingsPath + " (" + fsys::fromQt(reason) +
                                      "). It is kept as it is: the settings of this session are "
                                      "not saved");
            return;
        }
        cur.setLines(parseSettingsText(bytes));
        // The document takes the list's "localdir" and "filename"; the list
        // holds them already and the caption stays as it is.
        const QSignalBlocker quiet(m_document);
        m_document->setIdentity(cur.value("localdir"), cur.value("filename"));
    }
    m_settingsUnread = false;

    loadPlacement(this, "window");
    for (const char* prefix : kPlacedPrefixes) {
        const auto it = placedWindows.find(prefix);
        if (it != placedWindows.end())
            loadPlacement(it->second, prefix);
    }

    const bool wrap = cur.value("wordwrap") == "true";
    text->setWrapping(wrap);
    if (QAction* item = action(Command::Wrap))
        item->setChecked(wrap);

    EditorFont font = text->editorFont();
    font.name = cur.valueOr("fontname", "Fixedsys");
    font.size = numberof(cur.valueOr("fontsize", "9"));
    font.color = numberof(cur.valueOr("fontcolor", "0"));
    text->setEditorFont(font);
    text->setBackgroundColour(numberof(cur.valueOr("bgcolor", "16777215")));

    openDialog->setFilterIndex(numberof(cur.valueOr("openfilterindex", "1")));
    saveDialog->setFilterIndex(numberof(cur.valueOr("savefilterindex", "1")));

    helpDirectory = cur.value("helpfiles");
    includeDirectory = cur.value("includefiles");
    compilerDirectory = cur.value("exefiles");
    compileOptions = cur.value("compileoptions");
    compilerVersion = numberof(cur.valueOr("compilerversion", "2"));

    if (hooks.afterSettingsRead)
        hooks.afterSettingsRead();
    buildRecentMenu();

    // Conveniences beyond the classic editor: on unless a line turns them off.
    // These lines are read only; the editor never writes them.
    text->setLineNumbers(featureOn("linenumbers"));
    text->setBraceMatch(featureOn("bracematch"));
}

bool MainWindow::featureOn(const std::string& name) const {
    const std::string v = textutil::asciiLower(cur.value(name));
    return !(v == "off" || v == "false" || v == "0" || v == "no");
}

void MainWindow::writeSettings() {
    savePlacement(this, "window");
    for (const char* prefix : kPlacedPrefixes) {
        const auto it = placedWindows.find(prefix);
        if (it != placedWindows.end())
            savePlacement(it->second, prefix);
    }

    cur.setValue("wordwrap", text->wrapping() ? "true" : "false");
    const EditorFont& font = text->editorFont();
    cur.setValue("fontname", font.name);
    cur.setValue("fontsize", std::to_string(font.size));
    cur.setValue("fontcolor", std::to_string(font.color));
    cur.setValue("bgcolor", std::to_string(text->backgroundColour()));
    cur.setValue("openfilterindex", std::to_string(openDialog->filterIndex()));
    cur.setValue("savefilterindex", std::to_string(saveDialog->filterIndex()));
    cur.setValue("helpfiles", helpDirectory);
    cur.setValue("includefiles", includeDirectory);
    cur.setValue("exefiles", compilerDirectory);
    cur.setValue("compileoptions", compileOptions);
    cur.setValue("compilerversion", std::to_string(compilerVersion));
    if (hooks.beforeSettingsWritten)
        hooks.beforeSettingsWritten();

    // A settings path pointed at a device or a pipe keeps no settings, by the
    // user's choice: it is left as it is, with no message at every exit. A file
    // that could not be read was told of at start: the file the user has is
    // worth more than this session's settings.
    if (fsys::isSpecialFile(settingsPath) || m_settingsUnread)
        return;
    QString reason;
    if (!ensureSettingsDirectory(settingsPath) ||
        !fsys::writeWholeFile(settingsPath, settingsText(cur.lines()), &reason))
        showErrorReport(this, "Cannot create file " + settingsPath);
}

void MainWindow::savePlacement(QWidget* window, const std::string& prefix) {
    if (window->isMaximized()) {
        cur.setValue(prefix + "state", "maximized");
        return;
    }
    if (window->isMinimized()) {
        cur.setValue(prefix + "state", "minimized");
        return;
    }
    const QRect outer = outerGeometry(window);
    cur.setValue(prefix + "state", "normal");
    cur.setValue(prefix + "X", std::to_string(outer.x()));
    cur.setValue(prefix + "Y", std::to_string(outer.y()));
    cur.setValue(prefix + "width", std::to_string(outer.width()));
    cur.setValue(prefix + "height", std::to_string(outer.height()));
}

void MainWindow::loadPlacement(QWidget* window, const std::string& prefix) {
    applyOuterPlacement(window, screenfit::readStored(cur, prefix));

    const std::string state = cur.value(prefix + "state");
    Qt::WindowStates states = window->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    if (state == "maximized")
        window->setWindowState(states | Qt::WindowMaximized);
    else if (state == "minimized")
        window->setWindowState(states | Qt::WindowMinimized);
}

bool MainWindow::isSettingsFile(const std::string& path) const {
    return fsys::samePath(path, settingsPath);
}
