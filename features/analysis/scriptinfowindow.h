// The script information window: browses what the declaration scanner found
// and jumps to a declaration's line. It stays on top of the main window.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

struct DeclarationLists;
class QLabel;
class EntryList;
class QPushButton;
class QTabWidget;

class ScriptInfoWindow : public QWidget {
    Q_OBJECT
public:
    // Moves the caret to a 0-based line of the open document.
    using JumpToLine = std::function<void(int line)>;

    // `parent` is the main window; the window reads `lists` and never changes them.
    ScriptInfoWindow(QWidget* parent, const DeclarationLists& lists, JumpToLine jump);

    // What the refresh button triggers (the main window's info command).
    void setRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }

    // Refills the three list boxes from the lists; no entry is selected after it.
    void refill();

    // While set, page changes are ignored (selectPageStepping sets it).
    bool pagesStepping() const { return m_pagesStepping; }
    void setPagesStepping(bool stepping) { m_pagesStepping = stepping; }
    // Steps forward from the shown page (after the last comes the first) until
    // the page `index` is shown, with the guard flag set on the way. An index
    // outside 0 to 2 shows the scripts page.
    void selectPageStepping(int index);
    int pageIndex() const;

    void scriptListClicked();
    void globalListClicked();
    void constantListClicked();
    void scriptListActivated();
    void globalListActivated();
    void constantListActivated();
    // True when the key was Enter or Space and has been taken.
    bool scriptListKeyPressed(int key);
    bool globalListKeyPressed(int key);
    bool constantListKeyPressed(int key);
    void pageChanged();
    void onKeyReleased(int key);
    void closeClicked();
    void refreshClicked();

    QTabWidget* pages = nullptr;
    QWidget* scriptPage = nullptr;
    QWidget* globalPage = nullptr;
    QWidget* constantPage = nullptr;
    EntryList* scriptList = nullptr;
    EntryList* globalList = nullptr;
    EntryList* constantList = nullptr;
    QLabel* localsLabel = nullptr;
    QLabel* scriptLabel = nullptr;
    QLabel* globalLabel = nullptr;
    QLabel* constantLabel = nullptr;
    QPushButton* refreshButton = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);
    // The name behind the selected entry of a list box; empty when none is selected.
    static std::string selectedName(const EntryList* list, bool script);
    void jumpTo(const std::string& name);

    const DeclarationLists& m_lists;
    JumpToLine m_jump;
    std::function<void()> m_refresh;
    bool m_pagesStepping = false;
};
