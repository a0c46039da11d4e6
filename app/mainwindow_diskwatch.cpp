// Changes made to the open file by other programs: told when the window is
// active again, never reloaded without asking, and a save over a newer file
// asks first.
#include "app/mainwindow.h"

#include "document/diskwatch.h"
#include "platform/filesystem.h"
#include "platform/longtask.h"

#include <QApplication>

void MainWindow::watchDocument(const std::string& path) {
    if (!m_diskWatch)
        return;
    if (path.empty())
        m_diskWatch->stop();
    else
        m_diskWatch->watch(path);
}

void MainWindow::checkDiskChange() {
    if (!m_diskWatch || !m_settings.featureOn("diskwatch") || !m_diskWatch->hasUnreportedChange())
        return;
    // Never in the middle of another question or dialog, nor of long work
    // that lets the windows paint; the change stays unreported until the
    // editor is active again.
    if (QApplication::activeModalWidget() || LongTask::anyRunning())
        return;
    m_diskWatch->markReported();
    const std::string path = m_diskWatch->path();
    if (m_diskWatch->state() == DiskWatch::State::Deleted) {
        alert("The file " + path +
              " was deleted by another program. Save it to keep the text you see.");
        // The text is now the only copy: closing must ask before dropping it.
        setModified(true);
        return;
    }
    const std::string question =
        isModified() ? "The file " + path +
                           " was changed by another program. Reload it and lose the changes you "
                           "have made here?"
                     : "The file " + path + " was changed by another program. Reload it?";
    if (!confirm(question))
        return;
    openPath(path);
}

bool MainWindow::confirmOverwrite(const std::string& path) {
    if (!m_diskWatch || !m_settings.featureOn("diskwatch") ||
        !fsys::samePath(m_diskWatch->path(), fsys::absolutePath(path)) ||
        m_diskWatch->state() != DiskWatch::State::Changed)
        return true;
    return confirm("The file " + path +
                   " was changed by another program since it was opened here. Save over it?");
}
