// Helpers for tests that drive the real windows offscreen.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class HtmlView;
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
std::string linkTarget(HtmlView* view, const QString& text);

} // namespace testsupport
