// Redo, find previous, the search notices of the status line, and finding in
// the script and its include files.
#include "app/mainwindow.h"

#include "document/document.h"
#include "features/edit/editingtools.h"
#include "features/edit/findreplacedialog.h"
#include "features/edit/findresultswindow.h"
#include "logic/edit/includefind.h"
#include "logic/text/lines.h"
#include "logic/text/utf8.h"
#include "platform/editorcontrol.h"
#include "platform/filesystem.h"
#include "platform/showntext.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QStatusBar>
#include <QTreeWidget>

void MainWindow::createFind() {
    QAction* redo = action(Command::Redo);
    const QList<QKeySequence> redoKeys{QKeySequence(QStringLiteral("Ctrl+Y")),
                                       QKeySequence(QStringLiteral("Ctrl+Shift+Z"))};
    redo->setShortcuts(redoKeys);
    m_editor->releaseShortcuts(redoKeys);
    connectAction(Command::Redo, [this] { m_editor->redoLast(); });
    redo->setEnabled(false);
    // Redo follows every change as undo does: an undo offers it, an edit ends it.
    const auto followRedo = [this, redo] { redo->setEnabled(m_editor->canRedoNow()); };
    connect(m_editor, &EditorControl::changed, redo, followRedo);
    connect(m_editor, &EditorControl::loaded, redo, followRedo);

    connectAction(Command::FindPrevious, [this] { m_tools->findPrevious(); });

    // "not found" stays until the caret moves or the text changes.
    m_searchLabel = new QLabel(statusBar());
    m_searchLabel->setObjectName(QStringLiteral("searchlabel"));
    m_searchLabel->setTextFormat(Qt::PlainText);
    m_searchLabel->setAccessibleName(QStringLiteral("Search"));
    m_searchLabel->setContentsMargins(4, 0, 4, 0);
    m_searchLabel->hide();
    statusBar()->addPermanentWidget(m_searchLabel);
    connect(m_tools, &EditingTools::searchReport, m_searchLabel, [this](const QString& text) {
        m_searchLabel->setText(text);
        m_searchLabel->setVisible(!text.isEmpty());
    });
    const auto clear = [this] {
        m_searchLabel->clear();
        m_searchLabel->hide();
    };
    connect(m_editor, &EditorControl::changed, m_searchLabel, clear);
    connect(m_editor, &EditorControl::caretMoved, m_searchLabel, clear);

    createFindInIncludes();
}

namespace {

// Include files found on disk by the fixed-name rule and read whole. A file
// that is not found is passed over without a question; one that cannot be
// read ends the search, and is noted.
class SearchedFiles : public IncludeFileAccess {
public:
    std::string findFile(const std::string& directory, const std::string& name) override {
        return m_finder.find(directory, name);
    }
    bool readLines(const std::string& path, LineViews& lines, std::string& reason) override {
        QString why;
        if (!fsys::readWholeFile(path, m_text, &why)) {
            reason = why.toLocal8Bit().toStdString();
            return false;
        }
        lines = splitLineViews(m_text);
        return true;
    }
    std::string askDirectory(const std::string& name) override {
        notes << QStringLiteral("not found: %1").arg(QString::fromLocal8Bit(name));
        return {};
    }
    void reportReadFailure(const std::string& path, const std::string& reason) override {
        notes << QString::fromLocal8Bit(unreadableIncludeMessage(path, reason));
    }
    void includesDone() override { std::string().swap(m_text); }

    QStringList notes;

private:
    fsys::FixedNameFinder m_finder;
    std::string m_text;
};

} // namespace

void MainWindow::createFindInIncludes() {
    connectAction(Command::FindInIncludes, [this] { findInIncludes(); });
    connect(&m_tools->finder(), &FindReplaceDialog::findInIncludesRequested, this,
            &MainWindow::findInIncludes);
}

FindResultsWindow* MainWindow::findResults() {
    if (!m_findResults) {
        m_findResults = new FindResultsWindow(this);
        m_findResults->chosen = [this](const includefind::Hit& hit) { openHit(hit); };
    }
    return m_findResults;
}

void MainWindow::findInIncludes() {
    FindReplaceDialog& finder = m_tools->finder();
    // A selection within one line is what is looked for.
    const std::string selected =
        m_editor->columnSelection() ? std::string() : m_editor->selectedText();
    if (!selected.empty() && selected.find_first_of("\r\n") == std::string::npos)
        finder.setFindText(shownText(selected, m_editor->isUtf8()));
    if (finder.findText().isEmpty()) {
        m_tools->showFind();
        return;
    }
    const FindOptions options = m_tools->findOptions();
    if (!m_tools->patternUsable(options))
        return;

    const std::string documentPath = m_document->hasFile() ? m_document->path() : std::string();
    std::vector<includefind::Hit> hits;
    includefind::collectHits(EditorFindTarget(*m_editor), options, documentPath, hits);
    IncludeSearch search;
    search.documentDirectory = m_document->directory();
    search.includeDirectory = m_settings.list().value("incloc");
    SearchedFiles files;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const includefind::IncludedFile& file :
         includefind::includedFiles(splitLineViews(m_editor->textView()), search, files)) {
        if (file.path == documentPath)
            continue;
        includefind::collectHits(includefind::TextTarget(file.text, isValidUtf8(file.text)),
                                 options, file.path, hits);
    }
    QApplication::restoreOverrideCursor();

    FindResultsWindow* window = findResults();
    window->showHits(finder.findText(), fsys::toQt(m_document->name()), std::move(hits),
                     files.notes);
    window->show();
    window->raise();
    window->activateWindow();
    window->list->setFocus();
}

void MainWindow::openHit(const includefind::Hit& hit) {
    if (!hit.path.empty() && hit.path != m_document->path()) {
        if (isModified() &&
            !unsavedChangesSettled("Do you want to save the changes you have made to the current "
                                   "file before you open a different one?"))
            return;
        // Back leads to where the caret was.
        if (m_hooks.beforeJump)
            m_hooks.beforeJump();
        if (!openPath(hit.path))
            return;
    } else if (m_hooks.beforeJump) {
        m_hooks.beforeJump();
    }
    activateWindow();
    m_editor->setFocus();
    const int64_t start = m_editor->lineStart(hit.line) + hit.column;
    m_editor->selectRange(start, hit.length);
    m_editor->ensureCursorVisible();
}
