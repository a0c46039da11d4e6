// The help viewer: one item of the command reference at a time, with an
// alphabetical index of every item beside it. Lookups are throttled: at most
// one every 200 ms, and of the requests made meanwhile only the latest is
// carried out when the timer runs out.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class HtmlView;
class QListWidget;
class QTimer;

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    // A tool window over mainWindow, so it stays on top of it. currentToken
    // gives the word under the editor's caret (the status line's token).
    HelpViewer(QWidget* mainWindow, std::function<std::string()> currentToken);

    QListWidget* indexList = nullptr;
    HtmlView* itemView = nullptr;
    std::vector<std::string> referenceLines; // every line of the reference
    std::vector<std::string> shownItemLines; // the lines of the item last looked up
    QTimer* lookupTimer = nullptr;
    bool requestWaiting = false; // a request waits for the timer
    bool indexing = false;
    std::string lastItem;

    void lookUp(const std::string& item);
    void clearIndexSelection();

    void prepareIndex();
    void indexSelectionChanged();
    void lookupTimerElapsed();
    void followLink(const std::string& src, bool& handled);
    void layoutPanes();
    void onKeyReleased(int key);

    // The lookups that reached the viewer (each one walked the reference);
    // lets tests see the throttle at work.
    int lookupCount() const { return m_lookups; }

signals:
    // An item's text was loaded into the viewer.
    void itemShown(const std::string& item);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillIndex(const std::vector<std::string>& names);

    std::function<std::string()> m_currentToken;
    bool m_quietIndex = false;
    int m_lookups = 0;
};
