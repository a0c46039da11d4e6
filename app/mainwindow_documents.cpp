// The one document: naming it, new, open, save and save as.
#include "app/mainwindow.h"

#include "document/document.h"
#include "document/recoverystore.h"
#include "platform/editorcontrol.h"
#include "platform/errorreport.h"
#include "platform/filedialogs.h"
#include "platform/filesystem.h"
#include "platform/longtask.h"

#include <algorithm>

namespace {

constexpr int64_t kRoomBytesPerMs = 1300000;

} // namespace

void MainWindow::documentRenamed() {
    m_settings.setValue("filename", m_document->name());
    m_settings.setValue("localdir", m_document->directory());
    setWindowTitle(QStringLiteral("Verdigan Script Editor - ") + fsys::toQt(m_document->name()));
    m_editor->setDocumentName(fsys::toQt(m_document->name()));
}

void MainWindow::newDocument() {
    if (isModified() &&
        !confirm(
            "Are you absolutely certain that you want to clobber your existing file and start a "
            "brand new empty one?"))
        return;
    m_document->clear();
    watchDocument({});
    documentClean();
}

void MainWindow::openFile() {
    if (isModified() &&
        !unsavedChangesSettled(
            "Do you want to save the changes you have made to the current file before you open "
            "a different one?"))
        return;
    m_openDialog->setStartDirectory(m_document->directory());
    m_openDialog->setFileName({});
    if (!m_openDialog->run())
        return;
    openChosenFile();
}

bool MainWindow::openPath(const std::string& path) {
    LongTask task(this, QStringLiteral("Opening file ") + fsys::toQt(path), true);
    // Before the first byte is read the component sets up room for the
    // whole text in one go, about a millisecond a megabyte: a gigabyte
    // shows the progress window first.
    task.aboutToBlock(std::max<int64_t>(fsys::fileSize(path), 0) / kRoomBytesPerMs);
    bool cancelled = false;
    const std::string error = m_document->open(
        path,
        [this, &path] {
            // The settings file shows what this session has set so far.
            if (isSettingsFile(path))
                writeSettings();
        },
        task.callback(), &cancelled);
    if (cancelled)
        return false;
    if (!error.empty()) {
        showErrorReport(this, error);
        return false;
    }
    watchDocument(path);
    documentClean();
    addRecent(path);
    return true;
}

void MainWindow::openChosenFile() {
    openPath(m_openDialog->fileName());
}

void MainWindow::openCommandLineFiles() {
    // Each file replaces the one before, so the last one opened stays; with a, b and c where b
    // fails, c is never tried.
    for (const std::string& argument : m_arguments) {
        // A bare name from a shell is relative to the current directory.
        const std::string path = fsys::absolutePath(argument);
        m_openDialog->setFileName(path);
        if (!openPath(path))
            break;
    }
}

void MainWindow::save() {
    if (!m_document->hasFile()) {
        saveAs();
        return;
    }
    // The dialog is not run here; it only hands the path to saveToChosenFile.
    m_saveDialog->setFileName(m_document->path());
    saveToChosenFile();
}

void MainWindow::saveAs() {
    m_saveDialog->setStartDirectory(m_document->directory());
    m_saveDialog->setFileName(m_document->name());
    if (!m_saveDialog->run())
        return;
    saveToChosenFile();
}

void MainWindow::saveToChosenFile() {
    const std::string path = m_saveDialog->fileName();
    m_document->setPath(path);
    if (!confirmOverwrite(path))
        return;
    if (m_recoveryWriter)
        m_recoveryWriter->documentSaving();
    // The text is written on another thread, the window painting; a save
    // stopped half-way would leave neither file, so it has no Cancel.
    LongTask task(this, QStringLiteral("Saving file ") + fsys::toQt(path), false);
    const std::string error = m_document->save(
        [&task](const std::function<bool()>& write) { return task.runAside(write); });
    if (!error.empty()) {
        showErrorReport(this, error);
        return;
    }
    watchDocument(path);
    documentClean();
    if (isSettingsFile(path))
        readSettings();
    addRecent(path);
}
