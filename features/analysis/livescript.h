// Live knowledge of the open script: its problems found in the background
// after a pause in typing and drawn at their tokens, the last compile's
// errors at their lines, tooltips over names, go to definition and a
// history of jumps to go back and forward along.
#pragma once

#include "logic/analysis/scriptmodel.h"
#include "logic/edit/navigationhistory.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

class EditorControl;
class QLabel;
class QTimer;

// What the live features need of the window around the editor.
struct LiveScriptHost {
    std::function<std::string()> documentPath;      // empty for an unnamed document
    std::function<std::string()> documentDirectory; // ends in a separator
    std::function<std::string()> includeDirectory;
    // Opens a file as the document after the usual question about unsaved
    // changes; false when it is not the document afterwards.
    std::function<bool(const std::string& path)> openDocument;
    // The command reference's lines, or none when it cannot be read.
    std::function<std::vector<std::string>()> referenceLines;
    // The new name for a rename, given the old one; empty when cancelled.
    std::function<std::string(const std::string& name)> askNewName;
    // A yes/no question (true for yes), and a notice.
    std::function<bool(const std::string& question)> confirm;
    std::function<void(const std::string& message)> alert;
};

// A problem of the open document: a byte range of its text and the message.
struct LiveProblem {
    int64_t start = 0;
    int64_t length = 0;
    std::string message;
};

class LiveScript : public QObject {
    Q_OBJECT
public:
    // `status` shows the problem count, or that the analysis is paused.
    LiveScript(EditorControl& editor, QLabel* status, LiveScriptHost host,
               QObject* parent = nullptr);
    ~LiveScript() override;

    // Each part can be turned off.
    void setDiagnosticsOn(bool on);
    void setCompileMarksOn(bool on) { m_compileMarksOn = on; }
    void setHoverOn(bool on);
    void setDefinitionOn(bool on);
    void setRenameOn(bool on) { m_renameOn = on; }
    bool diagnosticsOn() const { return m_diagnosticsOn; }

    // The pause after the last change before the text is analysed.
    void setPause(int milliseconds);
    // Texts longer than this are not analysed while typing.
    void setLargestAnalysed(int64_t bytes) { m_largestAnalysed = bytes; }
    // The bytes copied for the analysis at one turn of the event loop.
    void setSliceSize(int64_t bytes) { m_slice = bytes; }

    // The problems of the last analysis of the text as it is now.
    const std::vector<LiveProblem>& problems() const { return m_problems; }
    // The model of the last analysis; whether it is of the text as it is now.
    const scriptmodel::ScriptModel* model() const { return m_model.get(); }
    bool modelCurrent() const;
    // Starts an analysis without waiting for the pause.
    void analyseNow();
    // Moves to the next problem after the caret (or the one before it),
    // round from the end; nothing without problems.
    void nextProblem();
    void previousProblem();

    // The compiler's report: its links into the open document mark their
    // lines; an empty report clears the marks.
    void showReport(const std::vector<std::string>& reportLines, const std::string& directory);

    // Go to definition of the name at a position (at the caret for the
    // command); false when there is no name there. While the text is newer
    // than the model, the jump waits for the analysis of it.
    bool goToDefinitionAt(int64_t position);
    void goToDefinition();
    // The history: a jump is about to leave the caret's place.
    void recordJump();
    // Rename symbol at the caret: asks for the new name; include files that
    // would change are listed and written only when the user agrees.
    void renameSymbol();
    // The rename itself; false when refused or declined.
    bool renameAt(int64_t position, const std::string& newName);
    void back();
    void forward();
    const NavigationHistory& history() const { return m_history; }

    // The tooltip text for a position: a problem's message, a command's
    // reference entry, or what a declared name is (these two only with the
    // hover on); empty for none.
    QString hoverText(int64_t position);

signals:
    // An analysis was applied (or the text found too long to analyse).
    void analysed();

private:
    struct Result;
    void textChanged();
    // Whether the text is analysed after each pause: for the problems or the hover.
    bool keepsModel() const;
    // Starts or stops the analysis after a pause as the settings now want it.
    void keepModelUp();
    void startCopy();
    void copySlice();
    // Frees the slices of a copy that was given up.
    void dropCopy();
    void startAnalysis();
    void analysisDone();
    void apply(Result& result);
    // Draws the next batch of problems; the rest follow on later turns.
    void drawProblems();
    // Lets a model go on a thread of its own: freeing a large one takes long.
    void dispose(std::shared_ptr<const scriptmodel::ScriptModel> model);
    void runPending();
    bool jumpToDefinition(int64_t position);
    // Writes the rename into the include files of `byFile` (the document is
    // file 0); false, with a notice and no file changed, when one cannot be.
    bool renameInIncludes(const std::map<int, std::vector<scriptmodel::TokenRange>>& byFile,
                          const std::string& newName);
    // The model's line and column of a position of the editor's text.
    std::pair<int, int> lineColumn(int64_t position) const;
    void clearProblems();
    void showCount();
    void editing(int64_t position, int64_t removed, int64_t inserted);
    void hover(int64_t position, const QPoint& global);
    void jumpTo(int64_t position, int64_t length);
    // False when the place's document could not be made the open one.
    bool goTo(const NavigationPlace& place);
    NavigationPlace here() const;
    std::string nameAt(int64_t position) const;

    EditorControl& m_editor;
    QLabel* m_status;
    LiveScriptHost m_host;
    bool m_diagnosticsOn = true;
    bool m_compileMarksOn = true;
    bool m_hoverOn = true;
    bool m_definitionOn = true;
    bool m_renameOn = true;
    // Whether the last report marked any line.
    bool m_compileMarked = false;
    int64_t m_largestAnalysed = int64_t(32) << 20;
    int64_t m_slice = int64_t(1) << 20;
    QTimer* m_pause;
    QTimer* m_copier;
    QTimer* m_drawer;
    size_t m_drawn = 0;
    // The lines marked before the problems now drawn, and how many are cleared.
    std::vector<int> m_unmark;
    size_t m_unmarked = 0;
    std::vector<std::future<void>> m_disposals;
    // The copy being taken for the analysis, its length so far, and the text
    // version it is of.
    std::vector<std::string> m_copy;
    size_t m_copied = 0;
    uint64_t m_copyVersion = 0;
    bool m_rerun = false;
    std::future<std::unique_ptr<Result>> m_running;
    std::vector<LiveProblem> m_problems;
    std::shared_ptr<const scriptmodel::ScriptModel> m_model;
    uint64_t m_modelVersion = 0;
    bool m_modelKnown = false;
    // A definition or rename asked for while the model was older than the text.
    int64_t m_pendingDefinition = -1;
    bool m_pendingRename = false;
    uint64_t m_pendingVersion = 0;
    std::vector<std::string> m_reference;
    bool m_referenceRead = false;
    NavigationHistory m_history;
};
