// Helpers for tests that drive the real windows offscreen.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class EditorControl;
class QTextDocument;
class QTemporaryDir;

namespace testsupport {

// Runs `act` on the next modal widget that becomes active and is not the one
// active now, nor a progress window; gives up after timeoutMs. Register
// before the call that blocks.
void whenModalAppears(std::function<void(QWidget*)> act, int timeoutMs = 5000);
// Clicks the child button whose object name or caption (without "&") is given;
// false when there is none.
bool clickButton(QWidget* dialog, const QString& nameOrCaption);
// Chooses the path in a file dialog and accepts it.
void acceptFileDialog(QWidget* dialog, const QString& path);
// Cancels a dialog as its close box would.
void rejectDialog(QWidget* dialog);
// Closes a window the way its close box does.
void closeWindow(QWidget* window);
// Writes bytes to dir/name and returns the path.
std::string writeFile(const QTemporaryDir& dir, const QString& name, const std::string& bytes);
std::string readFile(const std::string& path);
// The regular files in dir, names read as bytes (QDir skips names that are not
// valid in the locale's encoding).
int countFiles(const QTemporaryDir& dir);
// Makes a column selection with the keys a user presses: the caret to `start`,
// then Alt+Shift+Down (Up when negative) `lines` times and Alt+Shift+Right
// (Left when negative) `columns` times.
void selectColumn(EditorControl& editor, int64_t start, int columns, int lines);
// Writes bytes to dir/name where the name is bytes (not valid UTF-8, say),
// by the system calls alone; returns the path.
std::string writeFileNamed(const QTemporaryDir& dir, const std::string& name,
                           const std::string& bytes);

// A FIFO at dir/name (bytes); empty when it cannot be made.
std::string makeFifo(const QTemporaryDir& dir, const std::string& name);

// Guards a test against a reader that waits on a FIFO for ever: after
// timeoutMs, and until it is destroyed, it opens the FIFO for writing and
// closes it again, which gives a waiting reader its end of file. The test
// then goes on to fail (released() is true) instead of hanging.
class FifoRelease {
public:
    explicit FifoRelease(const std::string& fifo, int timeoutMs = 5000);
    ~FifoRelease();
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;
    bool released() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

// Pages that freeze or crash Qt's rich text engine when it sees them whole:
// nested tables and spans thousands deep, a table of 100,000 cells, a long
// page. Each ends with text and a link that must still show: shownText and
// the link "after" to #about-after.
struct HostilePage {
    const char* name;
    std::vector<std::string> lines;
    std::string shownText;
};
const std::vector<HostilePage>& hostilePages();
// The target of the first link whose text is `text`; empty when none.
std::string linkTarget(const QTextDocument* page, const QString& text);

} // namespace testsupport
