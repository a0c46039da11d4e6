// The script analysis commands of the main window: the declaration scan behind
// the info command, the script information window, the go-to-line dialog and
// the jump that other windows use to show a line of the open document.
#pragma once

#include "features/analysis/scriptinfowindow.h"
#include "features/edit/gotolinedialog.h"
#include "logic/analysis/scanner.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

class EditorControl;
class NameValueList;
class QWidget;
class LocateDialog;

class ScriptAnalysis : public QObject {
    Q_OBJECT
public:
    // `text` is the document's editor; `documentDirectory` gives the
    // document's directory (ending in a separator), where include files are
    // looked for before "incloc", which `cur` gives; `locateDialog` asks for
    // the directory of a missing include file.
    // The two windows have `mainWindow` as their parent; each is made when
    // first needed, which keeps them out of start-up.
    ScriptAnalysis(QWidget* mainWindow, EditorControl& text,
                   std::function<std::string()> documentDirectory, const NameValueList& cur,
                   LocateDialog& locateDialog);
    ~ScriptAnalysis() override;

    // The info command (F2): scans the document and its includes, refills the
    // information window and shows it.
    void showScriptInfo();
    // The goto line command (Ctrl+G).
    void goToLine();
    // Moves the caret to a line of the open document; see the free jumpToLine.
    void jumpToLine(int32_t column, int32_t line, bool selectLine);

    // What the information window's refresh button triggers; showScriptInfo
    // unless the owner routes it through its menu item.
    void setRefresh(std::function<void()> refresh);

    // The information window, made at the first call.
    ScriptInfoWindow* infoWindow();
    // The information window if it has been made, else null.
    ScriptInfoWindow* existingInfoWindow() const { return m_infoWindow; }
    // Called once with the information window when it has been made.
    std::function<void(ScriptInfoWindow*)> infoWindowCreated;
    GoToLineDialog* goToLineDialog();
    DeclarationLists& lists() { return m_lists; }
    const DeclarationLists& lists() const { return m_lists; }

private:
    class WindowFiles;

    QWidget* m_mainWindow;
    EditorControl& m_text;
    std::function<std::string()> m_documentDirectory;
    const NameValueList& m_cur;
    LocateDialog& m_locateDialog;
    DeclarationLists m_lists;
    std::function<void()> m_refresh;
    QPointer<GoToLineDialog> m_goToLineDialog;
    QPointer<ScriptInfoWindow> m_infoWindow;
};
