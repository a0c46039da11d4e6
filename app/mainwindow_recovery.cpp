// Recovery copies of unsaved work: written while the document has unsaved
// changes, removed when it is clean, offered at the next start after a crash.
// A copy is deleted only when its text is saved, deliberately discarded or
// held by a newer copy, never by a default answer.
#include "app/mainwindow.h"

#include "document/diskwatch.h"
#include "document/document.h"
#include "document/recoverystore.h"
#include "features/dialogs/messagedialog.h"
#include "platform/editorcontrol.h"
#include "platform/errorreport.h"
#include "platform/filesystem.h"

#include <QApplication>
#include <QPushButton>

namespace {
// A command-line argument as the user typed it, whatever form the list keeps it in.
[[maybe_unused]] std::string shownArgument(const QString& argument) {
    return fsys::fromQt(argument);
}
[[maybe_unused]] std::string shownArgument(const std::string& argument) {
    return argument;
}
} // namespace

void MainWindow::startRecovery() {
    if (m_recoveryStore || !m_settings.featureOn("recovery"))
        return;
    m_recoveryStore = std::make_unique<RecoveryStore>();
    m_recoveryWriter = new RecoveryWriter(
        *m_recoveryStore, [this] { return isModified(); }, [this] { return m_document->path(); },
        [this, edits = std::vector<EditorControl::Edit>()]() mutable {
            // The editor's own buffer, around its gap: taking it moves nothing.
            const auto [before, after] = m_editor->textPieces();
            RecoveryWriter::Text text;
            text.before = before;
            text.after = after;
            text.version = m_editor->textVersion();
            text.editsKnown = m_editor->takeEdits(edits);
            for (const EditorControl::Edit& edit : edits)
                text.edits.push_back(
                    {size_t(edit.position), size_t(edit.removed), size_t(edit.inserted)});
            return text;
        },
        m_recoveryInterval, this);
    // The file as the document last read or wrote it: a restore after a crash
    // then knows whether another program changed it meanwhile.
    m_recoveryWriter->setBase([this] {
        return m_diskWatch && !m_diskWatch->path().empty() ? m_diskWatch->accepted().toText()
                                                           : std::string();
    });
    // A load in progress shows a text that is neither the old one nor the new.
    m_recoveryWriter->setTextReady([this] { return !m_editor->isLoading(); });
    m_recoveryWriter->setOnResult(
        [this](bool written, const QString& error) { recoveryCopyWritten(written, error); });
    connect(m_editor, &EditorControl::changed, m_recoveryWriter, &RecoveryWriter::documentChanged);
}

void MainWindow::documentClean() {
    if (m_recoveryWriter)
        m_recoveryWriter->documentClean();
    releaseRestoredCopy();
}

void MainWindow::releaseRestoredCopy() {
    if (m_recoveryStore && !m_restoredCopy.isEmpty())
        m_recoveryStore->remove(m_restoredCopy);
    m_restoredCopy.clear();
}

void MainWindow::recoveryCopyWritten(bool written, const QString& error) {
    if (written) {
        m_recoveryFailureTold = false;
        // This editor's own copy holds the restored text now.
        releaseRestoredCopy();
        return;
    }
    // Not from inside the write: it may run in the middle of a save or a close.
    if (!m_recoveryFailureTold)
        QMetaObject::invokeMethod(
            this, [this, error] { tellRecoveryFailure(error); }, Qt::QueuedConnection);
}

void MainWindow::tellRecoveryFailure(const QString& error) {
    // Once until a copy is written again; never over another question (the
    // next attempt, a few seconds later, tells it then).
    if (m_recoveryFailureTold || !m_recoveryStore || QApplication::activeModalWidget())
        return;
    m_recoveryFailureTold = true;
    alert("Copies of the unsaved changes cannot be written to " +
          fsys::fromQt(m_recoveryStore->directory()) + " (" + fsys::fromQt(error) +
          "), so a crash would lose them. Save the document to keep them.");
}

bool MainWindow::offerRecovery() {
    if (!m_recoveryStore)
        return false;
    for (const RecoveryCopy& copy : m_recoveryStore->orphans()) {
        const std::string shown =
            copy.originalPath.empty() ? fsys::fromQt(copy.file) : copy.originalPath;
        // Enter restores; only "nope" deletes. Any other way out keeps the copy,
        // claimed by this editor until it ends and offered again at the next start.
        MessageDialog* dialog = message();
        dialog->cancelButton->show();
        dialog->firstFocus = dialog->yesButton;
        const MessageDialog::Answer answer = dialog->showQuestion(
            "The editor was not closed properly last time. Restore the unsaved changes of " +
            shown + "? (nope deletes them, cancel keeps them for the next start)");
        dialog->cancelButton->hide();
        if (answer == MessageDialog::No)
            m_recoveryStore->remove(copy.file);
        // One document: the copies after a restored one wait for the next start.
        else if (answer == MessageDialog::Yes && restoreCopy(copy))
            return true;
    }
    return false;
}

bool MainWindow::restoreCopy(const RecoveryCopy& copy) {
    std::string path, bytes, base;
    QString error;
    if (!RecoveryStore::read(copy.file, path, bytes, error, &base)) {
        // Kept: a copy that cannot be read now may be readable later, and
        // a damaged one is still most of the text; "nope" deletes it.
        showErrorReport(this, fsys::fromQt(error));
        return false;
    }
    // The document takes the original's name, but the file itself is never
    // read or written here: the user saves when ready.
    m_document->setPath(path);
    m_editor->loadText(bytes);
    setModified(true);
    // Watched against the file the changes were made to, when the copy says
    // which that was: a save over a file changed since then asks first.
    DiskFingerprint recorded;
    if (m_document->name() == Document::kUntitled)
        watchDocument({});
    else if (m_diskWatch && DiskFingerprint::fromText(base, recorded))
        m_diskWatch->watch(path, recorded);
    else
        watchDocument(path);
    // The old copy goes only once a copy of this editor's own is on disk, so
    // that a second crash right now still finds the text.
    m_restoredCopy = copy.file;
    m_recoveryWriter->documentChanged();
    m_recoveryWriter->flush();
    return true;
}

void MainWindow::tellCommandLineNotOpened() {
    std::string names;
    for (const auto& argument : m_arguments)
        names += "\n" + shownArgument(argument);
    if (!names.empty())
        alert("The restored text is the open document, so the files named on the command line "
              "were not opened:" +
              names);
}
