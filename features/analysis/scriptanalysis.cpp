#include "features/analysis/scriptanalysis.h"

#include "features/analysis/scriptinfowindow.h"
#include "features/dialogs/locatedialog.h"
#include "features/edit/gotolinedialog.h"
#include "logic/settings/namevaluelist.h"
#include "logic/text/lines.h"
#include "platform/editorcontrol.h"
#include "platform/errorreport.h"
#include "platform/filesystem.h"
#include "platform/freeaside.h"
#include "platform/longtask.h"

#include <QApplication>
#include <QLineEdit>

#include <utility>

// Include files as the window finds them: on disk by the fixed-name rule, read
// into one include buffer in turn, missing ones asked for with the file
// locating dialog. The buffer holds bytes, not an editor: loading a file into
// an editor control indexes every line again and took longer than the scan of
// the file. While a scan runs the main window is disabled and shows the
// busy cursor; it is enabled again around every question and message, since
// the dialogs are its children and would be disabled with it.
class ScriptAnalysis::WindowFiles : public IncludeFileAccess {
public:
    explicit WindowFiles(ScriptAnalysis& owner) : m_owner(owner) {}
    ~WindowFiles() override {
        while (m_depth > 0)
            scanFinished();
    }

    std::string findFile(const std::string& directory, const std::string& name) override {
        return m_finder.find(directory, name);
    }

    bool readLines(const std::string& path, LineViews& lines, std::string& reason) override {
        QString why;
        if (!fsys::readWholeFile(path, m_include, &why)) {
            reason = why.toLocal8Bit().toStdString();
            return false;
        }
        lines = splitLineViews(m_include);
        return true;
    }

    std::string askDirectory(const std::string& name) override {
        const Pause pause(*this);
        std::string result;
        m_owner.m_locateDialog.askForDirectory({}, name + "|" + name,
                                               "Where is the include file " + name + "?", result);
        return result;
    }

    void reportReadFailure(const std::string& path, const std::string& reason) override {
        const Pause pause(*this);
        showErrorReport(m_owner.m_mainWindow, unreadableIncludeMessage(path, reason));
    }

    void scanStarted() override {
        if (m_depth++ == 0)
            setBusy(true);
    }

    void scanFinished() override {
        if (m_depth > 0 && --m_depth == 0)
            setBusy(false);
    }

    void includesDone() override { std::string().swap(m_include); }

private:
    struct Pause {
        explicit Pause(WindowFiles& files) : m_files(files) {
            if (m_files.m_depth > 0)
                m_files.setBusy(false);
        }
        ~Pause() {
            if (m_files.m_depth > 0)
                m_files.setBusy(true);
        }
        WindowFiles& m_files;
    };

    void setBusy(bool busy) {
        QWidget* window = m_owner.m_mainWindow;
        if (busy) {
            m_focus = window ? window->focusWidget() : nullptr;
            if (window)
                window->setEnabled(false);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
            if (window)
                window->setEnabled(true);
            // Disabling took the keyboard focus away from the editor.
            if (m_focus)
                m_focus->setFocus();
        }
    }

    ScriptAnalysis& m_owner;
    fsys::FixedNameFinder m_finder; // for this scan
    std::string m_include;          // the include file being scanned
    int m_depth = 0;
    QPointer<QWidget> m_focus;
};

namespace {

// The lines of a text, split a slice at a time with a step of the task after
// each: split at once, a text of a hundred megabytes kept the window from
// painting for a tenth of a second. Each slice ends after an LF, so the
// slices split as the whole text does. False when the task was cancelled.
bool splitInSteps(std::string_view text, LongTask& task, LineViews& lines) {
    constexpr size_t kSlice = size_t(1) << 20;
    lines.clear();
    lines.reserve(text.size() / 32 + 1);
    size_t start = 0;
    while (start < text.size()) {
        const size_t lf =
            text.size() - start > kSlice ? text.find('\n', start + kSlice) : std::string_view::npos;
        const size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        const LineViews slice = splitLineViews(text.substr(start, end - start));
        lines.insert(lines.end(), slice.begin(), slice.end());
        start = end;
        if (start < text.size() && !task.step(0, 0))
            return false;
    }
    return true;
}

} // namespace

ScriptAnalysis::ScriptAnalysis(QWidget* mainWindow, EditorControl& text,
                               std::function<std::string()> documentDirectory,
                               const NameValueList& cur, LocateDialog& locateDialog)
    : QObject(nullptr), m_mainWindow(mainWindow), m_text(text),
      m_documentDirectory(std::move(documentDirectory)), m_cur(cur), m_locateDialog(locateDialog),
      m_refresh([this] { showScriptInfo(); }) {}

ScriptInfoWindow* ScriptAnalysis::infoWindow() {
    if (!m_infoWindow) {
        m_infoWindow = new ScriptInfoWindow(m_mainWindow, m_lists,
                                            [this](int line) { jumpToLine(0, line, false); });
        m_infoWindow->setRefresh(m_refresh);
        if (infoWindowCreated)
            infoWindowCreated(m_infoWindow);
    }
    return m_infoWindow;
}

GoToLineDialog* ScriptAnalysis::goToLineDialog() {
    if (!m_goToLineDialog)
        m_goToLineDialog = new GoToLineDialog(m_text, m_mainWindow);
    return m_goToLineDialog;
}

ScriptAnalysis::~ScriptAnalysis() {
    // The windows read the lists held here, so they go first.
    delete m_infoWindow.data();
    delete m_goToLineDialog.data();
}

void ScriptAnalysis::setRefresh(std::function<void()> refresh) {
    m_refresh = std::move(refresh);
    if (m_infoWindow)
        m_infoWindow->setRefresh(m_refresh);
}

void ScriptAnalysis::showScriptInfo() {
    {
        // The scan fills lists of its own: a cancelled one leaves the lists,
        // and the window showing them, as they were.
        DeclarationLists lists;
        reserveAsIn(lists, m_lists);
        LongTask task(m_mainWindow, QStringLiteral("Reading the declarations of the script"), true);
        WindowFiles files(*this);
        IncludeSearch search;
        search.documentDirectory = m_documentDirectory ? m_documentDirectory() : std::string();
        search.includeDirectory = m_cur.value("incloc");
        DeclarationScanner scanner(lists, std::move(search), files);
        scanner.setProgress(task.callback());
        // The views into the editor's text are read before the first question
        // about an include file can let anything change it.
        LineViews lines;
        if (!splitInSteps(m_text.textView(), task, lines))
            return;
        const bool whole = scanner.parseall(lines, false, false);
        if (scanner.stopped())
            return;
        // The lists of the scan before are freed aside.
        freeAside(std::exchange(m_lists, std::move(lists)));
        if (!whole)
            return;
        // The lists are taken: from here on the window is filled whatever
        // is clicked. It paints once more before the filling, which takes
        // tens of milliseconds with a million declarations.
        task.disallowCancel();
        task.step(0, 0);
    }
    ScriptInfoWindow* form = infoWindow();
    form->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    form->refill();
    form->setEnabled(true);
    QApplication::restoreOverrideCursor();
    form->show();
    form->raise();
    form->activateWindow();
}

void ScriptAnalysis::goToLine() {
    GoToLineDialog* box = goToLineDialog();
    if (box->exec() != QDialog::Accepted)
        return;
    int32_t line = 0, column = 0;
    gotoTarget(box->lineField->text().toStdString(), box->columnField->text().toStdString(), line,
               column);
    jumpToLine(column, line, false);
}

void ScriptAnalysis::jumpToLine(int32_t column, int32_t line, bool selectLine) {
    ::jumpToLine(m_text, {}, column, line, {}, selectLine);
}
