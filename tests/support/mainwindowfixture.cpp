/*
 * Owns at most one main window for a test. The QStringList forms encode the names and call the
 * byte forms, and start() builds on create(), which deletes the previous window first.
 */
#include "support/mainwindowfixture.h"

#include "app/mainwindow.h"

#include <QFile>
#include <QtTest>

namespace testsupport {

MainWindowFixture::~MainWindowFixture() {
    reset();
}

MainWindow* MainWindowFixture::create(const std::vector<std::string>& files,
                                      const std::string& settingsPath) {
    destroy();
    m_window = createWindows(files);
    // Set before the caller can show the window, so the first show already has the test's own
    // path.
    m_window->setSettingsPath(settingsPath);
    return m_window;
}

MainWindow* MainWindowFixture::create(const QStringList& files, const std::string& settingsPath) {
    std::vector<std::string> bytes;
    for (const QString& file : files)
        bytes.push_back(QFile::encodeName(file).toStdString());
    return create(bytes, settingsPath);
}

MainWindow* MainWindowFixture::start(const std::vector<std::string>& files,
                                     const std::string& settingsPath, bool active) {
    create(files, settingsPath);
    m_window->show();
    if (active) {
        m_window->activateWindow();
        // A window that does not become active gives only a warning; the test goes on.
        if (!QTest::qWaitForWindowActive(m_window))
            qWarning("main window not active");
    }
    return m_window;
}

MainWindow* MainWindowFixture::start(const QStringList& files, const std::string& settingsPath,
                                     bool active) {
    std::vector<std::string> bytes;
    for (const QString& file : files)
        bytes.push_back(QFile::encodeName(file).toStdString());
    return start(bytes, settingsPath, active);
}

void MainWindowFixture::reset() {
    if (m_window)
        m_window->setModified(false);
    destroy();
}

// Clearing the pointer lets reset() or destroy() run again with no window, as the destructor does
// after an explicit reset().
void MainWindowFixture::destroy() {
    delete m_window;
    m_window = nullptr;
}

} // namespace testsupport
