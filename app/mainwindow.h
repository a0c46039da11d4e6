// The main window: the one document, its editor and status line, the menus,
// the settings list and the operations the other windows call.
#pragma once

#include "app/menutable.h"
#include "logic/compiler/compilersettings.h"
#include "logic/settings/settings.h"

#include <QMainWindow>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class EditorControl;
enum class LineBreakStyle;
class EditorFileDialog;
class QAction;
class QLabel;
class QMenu;
class MessageDialog;
class LocateDialog;
class ContextHelp;
class ScriptAnalysis;
class CompilerIntegration;
class EditingTools;
class VerdiganLexer;
class DiskWatch;
class Document;
class RecoveryStore;
class RecoveryWriter;
struct RecoveryCopy;
class CompletionPopup;
class LiveScript;
class FindResultsWindow;
namespace includefind {
struct Hit;
}
class DesktopFeatures;
namespace completion {
class CompletionSource;
}

// The hooks through which the subsystems' windows take part in start-up,
// settings and the main window's events.
struct MainHooks {
    std::function<void()> afterSettingsRead; // options caption, info page
    std::function<void()> beforeSettingsWritten;
    std::function<void()> escapeReleased; // hides the info window and help viewer
    std::function<void()> beforeJump;     // a jump to a line is about to move the caret
};

// A file with a line longer than this opens read-only. The component built
// with the project's patches lays a changed line out from where it changed
// (milliseconds a key at the end of a 16 MB line, a third of a second when the
// caret first comes onto it); the system's lays the whole line out at every key.
#ifdef SCRIVLET_LONG_LINE_LAYOUT
inline constexpr size_t kReadOnlyLineLength = size_t(16) << 20;
#else
inline constexpr size_t kReadOnlyLineLength = size_t(1) << 20;
#endif

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The arguments are the files named on the command line, as bytes.
    explicit MainWindow(std::vector<std::string> arguments, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The editor that holds the document's text.
    EditorControl* editor() const { return m_editor; }
    // The open document: its name, directory, modified flag and line breaks.
    Document* document() const { return m_document; }
    // Controls.
    QLabel* caretLabel() const { return m_caretLabel; }
    QLabel* tokenLabel() const { return m_tokenLabel; }
    // The document's line breaks: "CR LF", "LF" or "CR".
    QLabel* lineBreakLabel() const { return m_lineBreakLabel; }
    // What the last search came to when it found nothing; hidden otherwise.
    QLabel* searchLabel() const { return m_searchLabel; }
    // Lists every match in the document and its include files; choosing one
    // opens it (an include file as the document, after the save question).
    void findInIncludes();
    // The list, made at the first search.
    FindResultsWindow* existingFindResults() const { return m_findResults; }
    EditorFileDialog* openDialog() const { return m_openDialog; }
    EditorFileDialog* saveDialog() const { return m_saveDialog; }
    // The recent-files menu's items, 0 to 9.
    QAction* recentItem(int slot) const { return m_recentItems[slot]; }

    // The settings, and the values that mirror settings between reading
    // and writing them.
    Settings& settings() { return m_settings; }
    const Settings& settings() const { return m_settings; }
    const std::string& settingsPath() const { return m_settingsPath; }
    void setSettingsPath(const std::string& path) { m_settingsPath = path; }
    std::string& helpDirectory() { return m_helpDirectory; }
    const std::string& includeDirectory() const { return m_includeDirectory; }
    CompilerSettings& compilerSettings() { return m_compilerSettings; }

    // The shared dialogs. The message dialog is made at its first use.
    MessageDialog* message();
    LocateDialog* locateDialog() const { return m_locateDialog; }

    // The subsystems, created with the windows; the main window forwards its
    // menu commands to them.
    ContextHelp* contextHelp() const { return m_contextHelp; }
    ScriptAnalysis* analysis() const { return m_analysis; }
    CompilerIntegration* compiler() const { return m_compiler; }
    EditingTools* tools() const { return m_tools; }
    // Conveniences beyond the classic editor (each may be off).
    VerdiganLexer* lexer() const { return m_lexer; }
    DiskWatch* diskWatch() const { return m_diskWatch; }
    CompletionPopup* completionPopup() const { return m_completionPopup; }
    completion::CompletionSource* completionSource() const { return m_completionSource.get(); }
    // Problems while typing, compile errors at their lines, go to definition.
    LiveScript* live() const { return m_live; }
    QLabel* problemLabel() const { return m_problemLabel; }
    // The look, printing, dropped files and completion's names from the start.
    DesktopFeatures* desktop() const { return m_desktop; }

    // Moves the caret to a line of the open document (the information window
    // and the error console use it).
    void jumpToLine(int32_t column, int32_t line, const std::string& documentPath, bool selectLine);

    // The normalised token under the caret, as `tokenLabel` shows it.
    const std::string& caretToken() const { return m_caretToken; }

    // How the subsystems take part in the settings and the editor's Escape.
    MainHooks& hooks() { return m_hooks; }

    // The menu item of a command.
    QAction* action(Command command) const;
    // Gives a command's menu item its handler and enables it.
    void connectAction(Command command, std::function<void()> handler);

    bool isModified() const;
    void setModified(bool value);

    // Questions and notices. True when the answer is yes.
    bool confirm(const std::string& question);
    // Offers to save the changes first: true when the caller may go on (they
    // were saved or the user let them go), false when cancelled or the save
    // did not happen.
    bool unsavedChangesSettled(const std::string& question);
    void alert(const std::string& message);

    // Settings.
    void readSettings();
    void writeSettings();
    void savePlacement(QWidget* window, const std::string& prefix);
    void loadPlacement(QWidget* window, const std::string& prefix);

    // Documents.
    void newDocument();
    void openFile();
    void openChosenFile();
    // The open step on one path; false when the file could not be loaded.
    bool openPath(const std::string& path);
    void save();
    void saveAs();
    void saveToChosenFile();
    void openCommandLineFiles();
    // Line breaks: the status line and the menu show the document's; a
    // conversion is saved with the next save.
    void convertLineBreaks(LineBreakStyle style);
    void showLineBreaks();
    // After every load: the line breaks, and a text with a line too long to
    // edit shown read-only.
    void textLoaded();

    // Recent files.
    void buildRecentMenu();
    void showRecentItem(QAction* item, const std::string& name);
    void addRecent(const std::string& path);
    void openRecent(QAction* item);

    // Events.
    void onTextChanged();
    void onEditorKeyReleased(int key);
    void onCaretMoved();
    void exitEditor();
    void undoLastEdit();

    // Changes of the open file on disk (made by other programs).
    void watchDocument(const std::string& path);
    void checkDiskChange();
    // False when the file changed on disk and the user does not want it replaced.
    bool confirmOverwrite(const std::string& path);

    // Recovery copies: started after the settings are read; the document is
    // clean after a save, a new or opened document and a clean exit.
    void startRecovery();
    void documentClean();
    // Offers copies left by an editor that did not end cleanly; true when one
    // was restored.
    bool offerRecovery();
    // Milliseconds between recovery copies while the text changes (set before the first show).
    void setRecoveryInterval(int milliseconds) { m_recoveryInterval = milliseconds; }

    // Runs the start-up steps once; called on the first show.
    void startUp();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend MainWindow* createWindows(const std::vector<std::string>& arguments);
    // The subsystems and their windows, made once after the main window.
    void createSubsystems();
    void createAnalysis();
    void createHelp();
    void createEditingTools();
    void createCompiler();
    // Redo, find previous, find in includes and the search notices.
    void createFind();
    void createFindInIncludes();
    FindResultsWindow* findResults();
    void openHit(const includefind::Hit& hit);
    // Highlighting and completion; the settings read at start may turn them off.
    void createExtras();
    void applyExtras();
    void createLive();
    void applyLive();
    // The view menu and the line commands; the settings turn them on and off.
    void createView();
    void applyView();
    void keepView();
    void createDesktop();

    void buildControls();
    void buildMenus();
    void buildLineBreakMenu(QMenu* parent, const char* caption);
    void setMenuIcons();
    void readThousandsSeparator();
    bool isSettingsFile(const std::string& path) const;

    // The settings file keeps the document's "localdir" and "filename" lines,
    // which the list carries for it; the document is read from them at start.
    void documentRenamed();

    EditorControl* m_editor = nullptr;
    QLabel* m_caretLabel = nullptr;
    QLabel* m_tokenLabel = nullptr;
    QLabel* m_lineBreakLabel = nullptr;
    QLabel* m_searchLabel = nullptr; // "not found"; hidden when empty
    FindResultsWindow* m_findResults = nullptr;
    EditorFileDialog* m_openDialog = nullptr;
    EditorFileDialog* m_saveDialog = nullptr;
    QMenu* m_recentMenu = nullptr;
    QAction* m_recentItems[10] = {};
    Settings m_settings;
    std::string m_settingsPath;
    std::string m_helpDirectory, m_includeDirectory;
    CompilerSettings m_compilerSettings;
    LocateDialog* m_locateDialog = nullptr;
    ContextHelp* m_contextHelp = nullptr;
    ScriptAnalysis* m_analysis = nullptr;
    CompilerIntegration* m_compiler = nullptr;
    EditingTools* m_tools = nullptr;
    // Conveniences beyond the classic editor (each may be off).
    VerdiganLexer* m_lexer = nullptr;
    DiskWatch* m_diskWatch = nullptr;
    CompletionPopup* m_completionPopup = nullptr;
    std::unique_ptr<completion::CompletionSource> m_completionSource;
    LiveScript* m_live = nullptr;
    QLabel* m_problemLabel = nullptr;
    DesktopFeatures* m_desktop = nullptr;
    // Windows whose placement the settings keep, by prefix ("help", "info", "error").
    std::map<std::string, QWidget*> m_placedWindows;
    MainHooks m_hooks;
    int m_recoveryInterval = 5000;
    Document* m_document = nullptr;
    std::vector<std::string> m_arguments;
    std::map<Command, QAction*> m_actions;
    bool m_shown = false;
    std::string m_caretToken;
    MessageDialog* m_message = nullptr;
    // The settings file is there but could not be read: it is never written.
    bool m_settingsUnread = false;
    std::unique_ptr<RecoveryStore> m_recoveryStore;
    RecoveryWriter* m_recoveryWriter = nullptr;
    // The copy a restored text came from; it goes once the text is saved,
    // discarded or held by a copy of this editor's own.
    QString m_restoredCopy;
    bool m_recoveryFailureTold = false;
    bool restoreCopy(const RecoveryCopy& copy);
    void releaseRestoredCopy();
    void recoveryCopyWritten(bool written, const QString& error);
    void tellRecoveryFailure(const QString& error);
    // After a restore: the command line's files would replace the restored text.
    void tellCommandLineNotOpened();
    // The placement last seen in the normal state, kept across maximize.
};

// Creates the main window and every other window, in the order the editor
// creates them at start-up. Used by main() and by tests.
MainWindow* createWindows(const std::vector<std::string>& arguments);
