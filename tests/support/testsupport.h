// Helpers for tests that drive the real windows offscreen.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class EditorControl;
class QTemporaryDir;

namespace testsupport {

// Runs `act` on the next modal widget that becomes active and is not the one
// active now; gives up after timeoutMs. Register before the call that blocks.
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
// Makes a column selection with the keys a user presses: the caret to `start`,
// then Alt+Shift+Down (Up when negative) `lines` times and Alt+Shift+Right
// (Left when negative) `columns` times.
void selectColumn(EditorControl& editor, int64_t start, int columns, int lines);

} // namespace testsupport
