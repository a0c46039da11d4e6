// The error console: the compiler's last report, whose links jump to the
// lines they name in the open document.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HtmlView;
class LongPageView;
class QTextDocument;

// jumpToLine(column, line, documentPath, selectLine) of the main window.
using JumpToLine = std::function<void(int32_t, int32_t, const std::string&, bool)>;

class ErrorConsole : public QWidget {
    Q_OBJECT
public:
    // A tool window of the main window, so it stays above it.
    ErrorConsole(QWidget* mainWindow, JumpToLine jumpToLine);

    // Shows the lines of a report from the top and keeps them as reportLines.
    // A long report is read on another thread behind a progress window and
    // shown by the view that lays out only what is on screen; false when the
    // user cancelled it, the console showing what it showed before.
    bool showReport(std::vector<std::string> lines);
    void clearReport();
    // What the console shows: the page, and its text.
    QTextDocument* shownPage() const;
    QString shownText() const;
    // A click on a link: jumps when its target names an existing file and a
    // line; the view is never left to follow the link itself.
    void reportLinkClicked(const std::string& src, bool& handled);

    HtmlView* reportView = nullptr;         // a report of the usual length
    LongPageView* longReportView = nullptr; // one of megabytes
    std::vector<std::string> reportLines;
    // The document's directory when the last report was loaded; relative
    // link targets are found there.
    std::string documentDirectory;

private:
    void showView(bool longReport);
    void keepLines(std::vector<std::string> lines);

    JumpToLine m_jumptoline;
};
