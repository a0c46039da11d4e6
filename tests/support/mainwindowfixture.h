// The main window of a test, made as the editor makes it (createWindows) with
// its settings file at a path of the test's own.
#pragma once

#include <QStringList>

#include <string>
#include <vector>

class MainWindow;

namespace testsupport {

class MainWindowFixture {
public:
    MainWindowFixture() = default;
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    // A new main window in place of the last one (deleted as it is), not yet
    // shown: what must be set before the first show goes between this and show().
    MainWindow* create(const std::vector<std::string>& files, const std::string& settingsPath);
    MainWindow* create(const QStringList& files, const std::string& settingsPath);
    // Made and shown; with `active`, also waited for as the active window.
    MainWindow* start(const std::vector<std::string>& files, const std::string& settingsPath,
                      bool active = false);
    MainWindow* start(const QStringList& files, const std::string& settingsPath,
                      bool active = false);
    // Discards the unsaved changes, so that no question waits, and deletes the window.
    void reset();
    // Deletes the window as it is, unsaved changes and all.
    void destroy();

    MainWindow* get() const { return m_window; }
    MainWindow* operator->() const { return m_window; }
    explicit operator bool() const { return m_window != nullptr; }

private:
    MainWindow* m_window = nullptr;
};

} // namespace testsupport
