// The recent-files menu, kept in the settings slots "recent0" to "recent9".
#include "app/mainwindow.h"

#include "logic/settings/recentlist.h"
#include "platform/filedialogs.h"
#include "platform/filesystem.h"

#include <QAction>
#include <QMessageBox>

// Fills the recent-files menu from the settings and reopens a file picked there. The settings list
// is the master: addRecent changes it first and then refreshes every item from it, so the menu
// follows the settings.
void MainWindow::buildRecentMenu() {
    for (int i = 0; i < kRecentSlots; ++i)
        showRecentItem(m_recentItems[i], recentSlotName(i));
}

void MainWindow::showRecentItem(QAction* item, const std::string& name) {
    // Hidden first, so a slot with no path stays out of the menu.
    item->setVisible(false);
    const std::string path = m_settings.value(name);
    if (path.empty())
        return;
    QString caption = fsys::toQt(path);
    // Qt takes a single & as a shortcut mark: a&b.txt becomes a&&b.txt and shows as a&b.txt.
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    item->setText(caption);
    // The caption shows the path; the item keeps its bytes.
    item->setData(QByteArray::fromStdString(path));
    item->setVisible(true);
}

void MainWindow::addRecent(const std::string& path) {
    addRecentPath(m_settings.list(), path, fsys::samePath);
    buildRecentMenu();
}

void MainWindow::openRecent(QAction* item) {
    const std::string path = item->data().toByteArray().toStdString();
    if (isModified() && !confirm("Are you sure you want to open " + path +
                                 ", and lose the changes you have made to the current file?"))
        return;
    // A missing file leaves the open document and the menu entry as they are.
    if (fsys::fileExists(path)) {
        m_openDialog->setFileName(path);
        openChosenFile();
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("file not found"),
                    fsys::toQt(path) + QStringLiteral(" no longer exists"), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("filenotfound"));
    box.exec();
}
