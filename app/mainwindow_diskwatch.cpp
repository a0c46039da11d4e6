// Changes made to the open file by other programs: told when the window is
// active again, never reloaded without asking, and a save over a newer file
// asks first.
#include "app/mainwindow.h"

#include "document/diskwatch.h"
#include "platform/filesystem.h"

#include <QApplication>

void MainWindow::watchDocument(const std::string& path) {
    if (!diskwatch)
        return;
    if (path.empty())
        diskwatch->stop();
    else
        diskwatch->watch(path);
}

void MainWindow::checkDiskChange() {
    if (!diskwatch || !featureOn("diskwatch") || !diskwatch->hasUnreportedChange())
        return;
    // Never in the middle of another question or dialog; the change stays
    // unreported until the editor is active again.
    if (QApplication::activeModalWidget())
        return;
    diskwatch->markReported();
    const std::string path = diskwatch->path();
    if (diskwatch->state() == DiskWatch::State::Deleted) {
        alert("The file " + path +
              " was deleted by another program. Save it to keep the text you see.");
        // The text is now the only copy: closing must ask before dropping it.
        setModified(1);
        return;
    }
    const std::string question =
        modified() == 1 ? "The file " + path +
                              " was changed by another program. Reload it and lose the changes you "
                              "have made here?"
                        : "The file " + path + " was changed by another program. Reload it?";
    if (ask(question))
        return;
    openPath(path);
}

bool MainWindow::confirmOverwrite(const std::string& path) {
    if (!diskwatch || !featureOn("diskwatch") ||
        !fsys::samePath(diskwatch->path(), fsys::absolutePath(path)) ||
        diskwatch->state() != DiskWatch::State::Changed)
        return true;
    return !ask("The file " + path +
                " was changed by another program since it was opened here. Save over it?");
}
