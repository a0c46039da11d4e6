// The one document: naming it, new, open, save and save as.
#include "app/mainwindow.h"

#include "logic/text/linebreaks.h"
#include "logic/text/textutil.h"
#include "platform/editorcontrol.h"
#include "platform/errorreport.h"
#include "platform/filedialogs.h"
#include "platform/filesystem.h"

namespace {
const char* const kUntitled = "untitled.vgs";
}

void MainWindow::setDocumentName(const std::string& name) {
    cur.setValue("filename", name);
    setWindowTitle(QStringLiteral("Verdigan Script Editor - ") + fsys::toQt(name));
}

void MainWindow::nameAfter(const std::string& path) {
    const std::string name = textutil::rightafter(path, fsys::separator());
    setDocumentName(name);
    cur.setValue("localdir", textutil::leftpart(path, int32_t(path.size() - name.size())));
}

void MainWindow::newDocument() {
    if (isModified() &&
        !confirm(
            "Are you absolutely certain that you want to clobber your existing file and start a "
            "brand new empty one?"))
        return;
    setDocumentName(kUntitled);
    text->clearText();
    setModified(false);
    watchDocument({});
    documentClean();
}

void MainWindow::openFile() {
    if (isModified() &&
        !unsavedChangesSettled(
            "Do you want to save the changes you have made to the current file before you open "
            "a different one?"))
        return;
    openDialog->setStartDirectory(cur.valueOr("localdir", ""));
    openDialog->setFileName({});
    if (!openDialog->run())
        return;
    openChosenFile();
}

bool MainWindow::openPath(const std::string& path) {
    const std::string previousName = cur.value("filename");
    const std::string previousDir = cur.value("localdir");
    nameAfter(path);
    if (isSettingsFile(path))
        writeSettings();

    if (!fsys::pathExists(path)) {
        // A file that is not there yet keeps the name, so a later save creates it.
        showErrorReport(this, "Cannot open file " + path);
        return false;
    }
    QString reason;
    if (!text->loadFile(path, &reason)) {
        // Keeping the new name would let a save write this text over that
        // file, or over the device or FIFO that the name is.
        setDocumentName(previousName);
        cur.setValue("localdir", previousDir);
        showErrorReport(this, "Cannot open file " + path + ". " + fsys::fromQt(reason));
        return false;
    }
    setModified(false);
    watchDocument(path);
    documentClean();
    addRecent(path);
    return true;
}

void MainWindow::openChosenFile() {
    openPath(openDialog->fileName());
}

void MainWindow::openCommandLineFiles() {
    for (const std::string& argument : m_arguments) {
        // A bare name from a shell is relative to the current directory.
        const std::string path = fsys::absolutePath(argument);
        openDialog->setFileName(path);
        if (!openPath(path))
            break;
    }
}

void MainWindow::save() {
    const std::string name = cur.value("filename");
    if (name.empty() || name == kUntitled || cur.value("localdir").empty()) {
        saveAs();
        return;
    }
    saveDialog->setFileName(cur.value("localdir") + name);
    saveToChosenFile();
}

void MainWindow::saveAs() {
    saveDialog->setStartDirectory(cur.valueOr("localdir", ""));
    saveDialog->setFileName(cur.value("filename"));
    if (!saveDialog->run())
        return;
    saveToChosenFile();
}

void MainWindow::saveToChosenFile() {
    const std::string path = saveDialog->fileName();
    nameAfter(path);
    if (!confirmOverwrite(path))
        return;
    const auto [before, after] = text->textPieces();
    // The editor holds CR LF: a file with other breaks gets its own back,
    // converted around the gap into pieces of a megabyte, so that neither the
    // gap moves nor one block the size of the text is allocated.
    const LineBreakStyle style = text->lineBreakStyle();
    bool written = false;
    if (style == LineBreakStyle::CrLf) {
        written = fsys::writeWholeFile(path, {before, after});
    } else {
        const std::vector<std::string> converted = withLineBreaks({before, after}, style);
        written = fsys::writeWholeFile(
            path, std::vector<std::string_view>(converted.begin(), converted.end()));
    }
    if (!written) {
        showErrorReport(this, "Cannot create file " + path);
        return;
    }
    setModified(false);
    watchDocument(path);
    documentClean();
    if (isSettingsFile(path))
        readSettings();
    addRecent(path);
}
