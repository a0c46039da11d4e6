/*
 * Keeps an analysed model of the editor's text and serves problem marks, hover texts, jumps to
 * definitions and renames from it. An edit restarts a pause timer; when it runs out, the text is
 * copied in slices on the editor's thread, a worker builds the model from the copy, and a queued
 * call back to this thread adopts the result or discards it. Copy, model and pending request each
 * carry a text version and count only while that version fits. A jump or rename asked for with a
 * stale model is remembered and run once the matching model arrives. Compile error marks come from
 * a compiler report and do not depend on the model.
 */
#include "features/analysis/livescript.h"

#include "logic/analysis/tokenreader.h"
#include "logic/compiler/reportlinks.h"
#include "logic/help/helpsections.h"
#include "logic/text/lines.h"
#include "platform/editorcontrol.h"
#include "platform/filesystem.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

namespace {

// Include files found and read from disk.
class DiskSources : public scriptmodel::SourceAccess {
public:
    std::string findFile(const std::string& directory, const std::string& name) override {
        return m_finder.find(directory, name);
    }
    bool readFile(const std::string& path, std::string& text, std::string& reason) override {
        QString why;
        if (fsys::readWholeFile(path, text, &why))
            return true;
        // Handed on in the local 8-bit encoding, the one hoverText decodes problem messages from.
        reason = why.toLocal8Bit().toStdString();
        return false;
    }

private:
    // Made anew with the DiskSources of each analysis, so what one run found is not carried into
    // the next.
    fsys::FixedNameFinder m_finder;
};

// Lines longer than this are not read for a name under the mouse.
constexpr int64_t kLongestHoverLine = 4096;

// The problems of the open document (the model's first file), in text order.
std::vector<LiveProblem> documentProblems(const scriptmodel::ScriptModel& model) {
    std::vector<LiveProblem> problems;
    if (model.files().empty())
        return problems;
    const scriptmodel::File& document = model.files().front();
    for (const scriptmodel::Diagnostic& d : model.diagnostics()) {
        // Problems in include files, or on lines past the document's end, have no place in the
        // editor's text.
        if (d.at.file != 0 || d.at.range.line >= document.lineCount())
            continue;
        const int64_t start =
            int64_t(document.lineStarts[size_t(d.at.range.line)]) + d.at.range.column;
        // Line and column become one byte offset: a line starting at 120 and column 5 give 125.
        // The length is at least 1, because hoverText tests a half-open range that would otherwise
        // contain no position.
        problems.push_back({start, std::max(1, d.at.range.length), d.message});
    }
    // nextProblem and previousProblem search this list by bisection and need it ordered by start.
    // Problems at the same place keep the model's order.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const LiveProblem& a, const LiveProblem& b) { return a.start < b.start; });
    return problems;
}

} // namespace

// What one analysis hands from the worker to the editor's thread. The version is that of the
// copied text, so analysisDone can tell whether the editor has moved on meanwhile.
struct LiveScript::Result {
    uint64_t version = 0;
    std::shared_ptr<scriptmodel::ScriptModel> model;
    std::vector<LiveProblem> problems;
};

LiveScript::LiveScript(EditorControl& editor, QLabel* status, LiveScriptHost host, QObject* parent)
    : QObject(parent), m_editor(editor), m_status(status), m_host(std::move(host)),
      m_pause(new QTimer(this)), m_copier(new QTimer(this)), m_drawer(new QTimer(this)) {
    // Fires once for each start, so restarting it at every change puts the analysis off. The
    // copier and the drawer repeat instead, until their slots stop them.
    m_pause->setSingleShot(true);
    m_pause->setInterval(600);
    connect(m_pause, &QTimer::timeout, this, &LiveScript::startCopy);
    // Copies the next slice once the events waiting are done.
    m_copier->setInterval(0);
    connect(m_copier, &QTimer::timeout, this, &LiveScript::copySlice);
    m_drawer->setInterval(0);
    connect(m_drawer, &QTimer::timeout, this, &LiveScript::drawProblems);
    connect(&m_editor, &EditorControl::changed, this, &LiveScript::textChanged);
    connect(&m_editor, &EditorControl::editing, this, &LiveScript::editing);
    connect(&m_editor, &EditorControl::hoverStarted, this, &LiveScript::hover);
    connect(&m_editor, &EditorControl::hoverEnded, this, [] { QToolTip::hideText(); });
    m_editor.setHoverReport(true);
    m_editor.setControlClickHandler(
        [this](int64_t position) { return m_definitionOn && goToDefinitionAt(position); });
    if (m_status)
        m_status->hide();
}

// The worker uses this object to queue analysisDone, so the object has to outlive the task. A call
// still in the queue is dropped by Qt along with its receiver.
LiveScript::~LiveScript() {
    if (m_running.valid())
        m_running.wait();
    for (std::future<void>& disposal : m_disposals)
        disposal.wait();
}

void LiveScript::setDiagnosticsOn(bool on) {
    if (on == m_diagnosticsOn)
        return;
    m_diagnosticsOn = on;
    // The marks go at once, but hover may still want the model, so keepModelUp decides whether the
    // analysis goes on.
    if (!on) {
        clearProblems();
        if (m_status)
            m_status->hide();
    }
    keepModelUp();
}

void LiveScript::setHoverOn(bool on) {
    m_hoverOn = on;
    keepModelUp();
}

bool LiveScript::keepsModel() const {
    return m_diagnosticsOn || m_hoverOn;
}

// Called after a switch changes. With a feature that needs the model, the pause starts unless the
// model is current or a copy is under way. With none, the timers stop and the partial copy is
// freed; an analysis already running still finishes and is handled by analysisDone.
void LiveScript::keepModelUp() {
    if (keepsModel()) {
        if (!modelCurrent() && !m_copier->isActive())
            m_pause->start();
        return;
    }
    m_pause->stop();
    m_copier->stop();
    dropCopy();
}

void LiveScript::setDefinitionOn(bool on) {
    m_definitionOn = on;
}

void LiveScript::setPause(int milliseconds) {
    m_pause->setInterval(milliseconds);
}

void LiveScript::textChanged() {
    // A copy under way is of an older text: it starts again after the pause.
    // Problems still to be drawn are of it too.
    m_copier->stop();
    m_drawer->stop();
    dropCopy();
    // Starting a running timer begins its interval again, so steady typing holds the analysis
    // back. A running analysis is not interrupted; its result fails the version test in
    // analysisDone.
    if (keepsModel())
        m_pause->start();
}

void LiveScript::dropCopy() {
    // The swap also gives back the vector's own storage, which clear() would keep. m_copied counts
    // the bytes held in m_copy and so has to return to 0 with it.
    std::vector<std::string>().swap(m_copy);
    m_copied = 0;
}

// Entry to the chain of copy, analysis and apply, reached from the pause timer, from analyseNow
// and from analysisDone when a rerun is due.
void LiveScript::startCopy() {
    // Without diagnostics and hover the text is analysed only when a
    // definition or rename asks for it.
    const bool asked = m_pendingDefinition >= 0 || m_pendingRename;
    if (!keepsModel() && !asked)
        return;
    // A text being loaded is only part of one: its copy waits for another
    // pause, after the load.
    if (m_editor.isLoading()) {
        m_pause->start();
        return;
    }
    if (m_editor.textLength() > m_largestAnalysed) {
        // No model will come for this text, so the old marks and any waiting jump or rename are
        // dropped instead of being left to wait.
        clearProblems();
        m_pendingDefinition = -1;
        m_pendingRename = false;
        if (m_status && m_diagnosticsOn) {
            m_status->setText(QStringLiteral("live analysis paused"));
            m_status->show();
        }
        // Sent although nothing was analysed: for a text this long the chain ends here.
        emit analysed();
        return;
    }
    // The future stays valid from startAnalysis until analysisDone calls get(), so this also holds
    // while a finished result waits in the event queue.
    if (m_running.valid()) {
        // One analysis at a time; the text is taken again when it is done.
        m_rerun = true;
        return;
    }
    // Slices of their own: one block of the whole size can take the
    // allocator longer than a turn of the event loop may last.
    m_copy.clear();
    m_copied = 0;
    // Noted before the first slice; copySlice compares it on every turn, which keeps slices of two
    // versions out of one copy.
    m_copyVersion = m_editor.textVersion();
    // The first slice is taken in this turn, so a text that fits in one slice goes straight to the
    // analysis without the copier timer.
    copySlice();
}

void LiveScript::copySlice() {
    if (m_editor.textVersion() != m_copyVersion || m_editor.isLoading()) {
        // Changed meanwhile: the pause timer runs again.
        m_copier->stop();
        dropCopy();
        return;
    }
    // Asked for again on each turn, as the views need not stay valid between events. The two
    // pieces are read as one run of bytes: with 10 bytes in the first, offset 14 is byte 4 of the
    // second.
    const auto [before, after] = m_editor.textPieces();
    const size_t total = before.size() + after.size();
    std::string slice;
    size_t left = std::min(size_t(m_slice), total - m_copied);
    slice.reserve(left);
    // Goes round twice when a slice spans the seam. With pieces of 6 and 10 bytes and a slice size
    // of 8, the first slice takes 6 + 2 bytes and the second the remaining 8. An empty text gives
    // one empty slice and is analysed too.
    while (left > 0) {
        const size_t at = m_copied;
        const std::string_view piece =
            at < before.size() ? before.substr(at) : after.substr(at - before.size());
        const size_t n = std::min(left, piece.size());
        slice.append(piece.data(), n);
        m_copied += n;
        left -= n;
    }
    m_copy.push_back(std::move(slice));
    if (m_copied < total) {
        if (!m_copier->isActive())
            m_copier->start();
        return;
    }
    m_copier->stop();
    startAnalysis();
}

void LiveScript::startAnalysis() {
    // The host's callbacks run here, on the editor's thread, and the worker gets only their
    // values. A callback that is not set counts as an empty string.
    IncludeSearch search{m_host.documentDirectory ? m_host.documentDirectory() : std::string(),
                         m_host.includeDirectory ? m_host.includeDirectory() : std::string()};
    const std::string path = m_host.documentPath ? m_host.documentPath() : std::string();
    // Shared so that the slices move to the worker without being copied, and so that the lambda,
    // whose captures are const, can still empty them.
    auto slices = std::make_shared<std::vector<std::string>>(std::move(m_copy));
    m_copy = std::vector<std::string>();
    const size_t length = m_copied;
    const uint64_t version = m_copyVersion;
    m_running = std::async(std::launch::async, [this, slices, length, search, path, version] {
        // Reserving the whole length avoids reallocations while the text grows, and the exchange
        // frees each slice as soon as it is appended.
        std::string text;
        text.reserve(length);
        for (std::string& slice : *slices)
            text += std::exchange(slice, std::string());
        auto result = std::make_unique<Result>();
        result->version = version;
        result->model = std::make_shared<scriptmodel::ScriptModel>();
        DiskSources sources;
        result->model->build(path, std::move(text), search, sources);
        result->problems = documentProblems(*result->model);
        // Queued, so analysisDone runs on the thread of this object. It may run before the lambda
        // has returned; get() then waits the short rest of the task.
        QMetaObject::invokeMethod(this, &LiveScript::analysisDone, Qt::QueuedConnection);
        return result;
    });
}

void LiveScript::analysisDone() {
    if (!m_running.valid())
        return;
    // get() leaves the future invalid, which is what lets startCopy begin another analysis.
    std::unique_ptr<Result> result = m_running.get();
    if (result->version == m_editor.textVersion())
        apply(*result);
    else
        dispose(std::move(result->model));
    // Set when the pause ran out during the analysis. If version 7 was analysed and the text is
    // now at 8, a new copy starts, unless the pause is running again and will start one itself.
    if (m_rerun) {
        m_rerun = false;
        if (result->version != m_editor.textVersion() && !m_pause->isActive())
            startCopy();
    }
}

// The condition for using the model with editor positions: its lines and columns fit the text only
// while the versions agree. Callers test it before they dereference m_model.
bool LiveScript::modelCurrent() const {
    return m_model && m_modelKnown && m_modelVersion == m_editor.textVersion();
}

// Skips the pause. A request has to be noted as pending before this call, because startCopy
// returns at once when neither a feature nor a request wants a model.
void LiveScript::analyseNow() {
    m_pause->stop();
    m_copier->stop();
    startCopy();
}

void LiveScript::apply(Result& result) {
    // The old model is taken out and the new one put in its place in one step; freeing the old one
    // is left to another thread.
    dispose(std::exchange(m_model, std::move(result.model)));
    m_modelVersion = result.version;
    m_modelKnown = true;
    m_problems.clear();
    if (m_diagnosticsOn) {
        m_problems = std::move(result.problems);
        m_editor.setSquiggles({});
        // The old marks go first, a turn at a time like the new ones.
        m_unmark = m_editor.markedLines(EditorControl::LineMark::Problem);
        m_unmarked = 0;
        showCount();
        m_drawn = 0;
        // Drawn from the next turn on: this one has had its share.
        m_drawer->start();
    } else {
        // With diagnostics on, drawProblems sends this after the last mark instead. Here there is
        // nothing to draw.
        emit analysed();
    }
    // Comes after the model and its version are set, since runPending compares that version and
    // the jump or rename uses the model.
    runPending();
}

void LiveScript::drawProblems() {
    // A few milliseconds a turn: each mark and squiggle costs the component
    // a redraw of its line.
    QElapsedTimer turn;
    turn.start();
    constexpr qint64 kTurnNanoseconds = 3'000'000;
    const auto timeLeft = [&turn] { return turn.nsecsElapsed() < kTurnNanoseconds; };
    QWidget* view = m_editor.viewport();
    // Repainting is held back while marks change, so the view is updated for the whole turn and
    // not for each mark.
    view->setUpdatesEnabled(false);
    for (; m_unmarked < m_unmark.size() && timeLeft(); ++m_unmarked)
        m_editor.removeLineMark(m_unmark[m_unmarked], EditorControl::LineMark::Problem);
    // New marks wait until the old ones are gone: an old mark removed later on the same line would
    // take the new one with it. Both indexes are members, so the next turn goes on where this one
    // ran out of time.
    for (; m_unmarked == m_unmark.size() && m_drawn < m_problems.size() && timeLeft(); ++m_drawn) {
        const LiveProblem& problem = m_problems[m_drawn];
        m_editor.addSquiggle(problem.start, problem.length);
        m_editor.addLineMark(m_editor.lineAt(problem.start), EditorControl::LineMark::Problem);
    }
    view->setUpdatesEnabled(true);
    if (m_drawn < m_problems.size() || m_unmarked < m_unmark.size()) {
        if (!m_drawer->isActive())
            m_drawer->start();
        return;
    }
    m_drawer->stop();
    std::vector<int>().swap(m_unmark);
    emit analysed();
}

// Frees a model on another thread. The future has to be kept, because destroying one from
// std::async waits for its task and would block here.
void LiveScript::dispose(std::shared_ptr<const scriptmodel::ScriptModel> model) {
    if (!model)
        return;
    // Only tasks that have finished are swept out, so erasing them does not wait, and the list
    // does not grow with each analysis.
    m_disposals.erase(std::remove_if(m_disposals.begin(), m_disposals.end(),
                                     [](const std::future<void>& f) {
                                         return f.wait_for(std::chrono::seconds(0)) ==
                                                std::future_status::ready;
                                     }),
                      m_disposals.end());
    // The explicit reset lets go of the model inside the task, not later when the stored lambda is
    // destroyed.
    m_disposals.push_back(
        std::async(std::launch::async, [model = std::move(model)]() mutable { model.reset(); }));
}

void LiveScript::runPending() {
    // A pending position is a byte offset into the text it was asked for, so a model of another
    // version cannot serve it.
    if (m_pendingVersion != m_modelVersion) {
        m_pendingDefinition = -1;
        m_pendingRename = false;
        return;
    }
    if (m_pendingDefinition >= 0) {
        const int64_t position = m_pendingDefinition;
        m_pendingDefinition = -1;
        jumpToDefinition(position);
    }
    if (m_pendingRename) {
        // Cleared before the call: renameSymbol sets it again when the model is no longer current,
        // for instance after the jump above opened another document, and clearing it afterwards
        // would lose that request.
        m_pendingRename = false;
        renameSymbol();
    }
}

void LiveScript::clearProblems() {
    // Stopped first, so that no marks of the old list are drawn after this. Unlike apply, this
    // removes the marks in a single turn.
    m_drawer->stop();
    m_problems.clear();
    m_editor.setSquiggles({});
    m_editor.clearLineMarks(EditorControl::LineMark::Problem);
}

void LiveScript::showCount() {
    if (!m_status)
        return;
    const size_t n = m_problems.size();
    m_status->setText(n == 0   ? QStringLiteral("no problems")
                      : n == 1 ? QStringLiteral("1 problem")
                               : QStringLiteral("%1 problems").arg(qulonglong(n)));
    m_status->show();
}

void LiveScript::editing(int64_t position, int64_t removed, int64_t) {
    // A definition or rename waiting for the analysis is of the text before.
    m_pendingDefinition = -1;
    m_pendingRename = false;
    // Editing a line takes its compile error away. The squiggles move with
    // the text until the next analysis replaces them.
    if (!m_compileMarked)
        return;
    // The lines touched run from the one with the start of the change to the one with the end of
    // the removed bytes; a plain insertion touches one.
    const int first = m_editor.lineOf(position);
    const int last = removed > 0 ? m_editor.lineOf(position + removed) : first;
    const auto unmark = [this](int line) {
        m_editor.removeLineMark(line, EditorControl::LineMark::CompileError);
        m_editor.setLineNote(line, {});
    };
    // A removal of many lines (all of a huge text) looks only at the few
    // lines marked, not at every line it takes.
    constexpr int kLinesAskedOneByOne = 64;
    // With first 10 and last 73, the 64 lines are asked one by one; with last 74, the list of
    // marked lines is searched instead.
    if (last - first < kLinesAskedOneByOne) {
        for (int line = first; line <= last; ++line)
            if (m_editor.hasLineMark(line, EditorControl::LineMark::CompileError))
                unmark(line);
        return;
    }
    for (const int line : m_editor.markedLines(EditorControl::LineMark::CompileError))
        if (line >= first && line <= last)
            unmark(line);
}

void LiveScript::nextProblem() {
    if (m_problems.empty())
        return;
    const int64_t caret = m_editor.selStart();
    // Finds the first problem starting after the caret and wraps to the first one. With starts 10,
    // 40 and 90, a caret at 40 goes to 90 and one at 90 goes to 10.
    auto it = std::upper_bound(m_problems.begin(), m_problems.end(), caret,
                               [](int64_t at, const LiveProblem& p) { return at < p.start; });
    if (it == m_problems.end())
        it = m_problems.begin();
    jumpTo(it->start, it->length);
}

void LiveScript::previousProblem() {
    if (m_problems.empty())
        return;
    const int64_t caret = m_editor.selStart();
    // Finds the first problem not before the caret and steps back one, wrapping to the last. With
    // starts 10, 40 and 90, a caret at 40 goes to 10 and one at 10 goes to 90.
    auto it = std::lower_bound(m_problems.begin(), m_problems.end(), caret,
                               [](const LiveProblem& p, int64_t at) { return p.start < at; });
    if (it == m_problems.begin())
        it = m_problems.end();
    --it;
    jumpTo(it->start, it->length);
}

void LiveScript::jumpTo(int64_t position, int64_t length) {
    m_editor.selectRange(position, length);
    m_editor.ensureCursorVisible();
}

// Replaces the marks and notes of the previous report. An empty report, or a document without a
// path, leaves the editor with none.
void LiveScript::showReport(const std::vector<std::string>& reportLines,
                            const std::string& directory) {
    m_editor.clearLineMarks(EditorControl::LineMark::CompileError);
    m_editor.clearLineNotes();
    m_compileMarked = false;
    if (!m_compileMarksOn || reportLines.empty())
        return;
    const std::string document = m_host.documentPath ? m_host.documentPath() : std::string();
    if (document.empty())
        return;
    for (const ReportLink& link : reportLinks(reportLines)) {
        const auto jump = reportJump(link.target, directory, fsys::fileExists);
        // Links that lead nowhere, name no line or belong to another file are passed over, as the
        // marks are for the open document.
        if (!jump || jump->line < 0 || !fsys::samePath(jump->file, document))
            continue;
        m_editor.addLineMark(jump->line, EditorControl::LineMark::CompileError);
        m_compileMarked = true;
        // All notes were cleared above, so a note found here comes from an earlier link to the
        // same line; the texts are joined, one per line.
        const std::string note = m_editor.lineNote(jump->line);
        m_editor.setLineNote(jump->line, note.empty() ? link.text : note + "\n" + link.text);
    }
}

// The name under a position, read from the editor's text alone, so it works without a model. Empty
// on an overlong line, past what commentCut leaves, and on a delimiter.
std::string LiveScript::nameAt(int64_t position) const {
    const int line = m_editor.lineAt(position);
    const int64_t start = m_editor.lineStart(line);
    if (m_editor.lineEnd(line) - start > kLongestHoverLine)
        return {};
    const std::string text = m_editor.lineText(line);
    // Counted from 1, as gettoken is given it, hence the index one lower below: position 25 on a
    // line starting at 20 is column 6 and byte cut[5].
    const int column = int(position - start) + 1;
    const std::string cut(tokenreader::commentCut(text));
    if (column > int(cut.size()) || tokenreader::isSingleDelimiter(cut[size_t(column - 1)]))
        return {};
    return normalisedToken(gettoken(cut, column).token);
}

// Line and column as the model is asked for them, with the column counted from 0, unlike the one
// in nameAt.
std::pair<int, int> LiveScript::lineColumn(int64_t position) const {
    const int line = m_editor.lineAt(position);
    return {line, int(position - m_editor.lineStart(line))};
}

// The first source with an answer wins: a problem at the position, then the model's description,
// then the reference entry for the name. The first two need a current model; the last works while
// an analysis is still due.
QString LiveScript::hoverText(int64_t position) {
    const bool current = modelCurrent();
    if (current)
        for (const LiveProblem& problem : m_problems)
            if (position >= problem.start && position < problem.start + problem.length)
                return QString::fromLocal8Bit(problem.message.data(),
                                              qsizetype(problem.message.size()));
    // A problem's message belongs to the diagnostics; the rest is the hover's.
    if (!m_hoverOn)
        return {};
    const auto [line, column] = lineColumn(position);
    if (current) {
        const std::string described = m_model->describe(0, line, column);
        if (!described.empty())
            return QString::fromLocal8Bit(described.data(), qsizetype(described.size()));
    }
    const std::string name = nameAt(position);
    if (name.empty())
        return {};
    // Read at the first hover that gets this far and kept from then on, even when the result is
    // empty.
    if (!m_referenceRead && m_host.referenceLines) {
        m_reference = m_host.referenceLines();
        m_referenceRead = true;
    }
    const std::string entry = scriptmodel::referenceMarkdown(m_reference, name);
    if (entry.empty())
        return {};
    QTextDocument document;
    document.setMarkdown(QString::fromLocal8Bit(entry.data(), qsizetype(entry.size())));
    return document.toHtml();
}

void LiveScript::hover(int64_t position, const QPoint& global) {
    const QString text = hoverText(position);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(global, text, m_editor.viewport());
}

NavigationPlace LiveScript::here() const {
    return {m_host.documentPath ? m_host.documentPath() : std::string(), m_editor.selStart()};
}

void LiveScript::recordJump() {
    m_history.record(here());
}

bool LiveScript::goTo(const NavigationPlace& place) {
    const std::string current = m_host.documentPath ? m_host.documentPath() : std::string();
    if (!fsys::samePath(place.path, current)) {
        if (place.path.empty() || !m_host.openDocument || !m_host.openDocument(place.path))
            return false;
    }
    // A recorded position may lie past the end by now if the text has become shorter, so it is
    // limited to the length.
    m_editor.setSelStart(std::min(place.position, m_editor.textLength()));
    m_editor.ensureCursorVisible();
    return true;
}

// A step the user cancelled (at the question about unsaved changes) is
// taken back, so that the history stays as it was.
void LiveScript::back() {
    if (const auto place = m_history.back(here()); place && !goTo(*place))
        m_history.forward(*place);
}

void LiveScript::forward() {
    if (const auto place = m_history.forward(here()); place && !goTo(*place))
        m_history.back(*place);
}

void LiveScript::goToDefinition() {
    goToDefinitionAt(m_editor.selStart());
}

// True means that there is a name at the position, not that its definition was found: that may be
// known only after an analysis.
bool LiveScript::goToDefinitionAt(int64_t position) {
    if (!m_definitionOn || nameAt(position).empty())
        return false;
    if (modelCurrent())
        return jumpToDefinition(position), true;
    // The model is of an older text: the jump follows its analysis.
    m_pendingDefinition = position;
    m_pendingVersion = m_editor.textVersion();
    analyseNow();
    return true;
}

// Needs a current model, because the position is turned into a line and column for it.
bool LiveScript::jumpToDefinition(int64_t position) {
    const auto [line, column] = lineColumn(position);
    const std::vector<scriptmodel::Location> found = m_model->definition(0, line, column);
    if (found.empty())
        return false;
    const scriptmodel::Location& to = found.front();
    // Back leads to the name the jump started from.
    const NavigationPlace from{here().path, position};
    if (to.file != 0) {
        const std::string path = m_model->files()[size_t(to.file)].path;
        if (!m_host.openDocument || !m_host.openDocument(path))
            return false;
    }
    // Recorded only once the target document is open, so a refused opening leaves the history
    // alone.
    m_history.record(from);
    // An include opened now may be shorter than when the model read it; the caret then stays where
    // it is.
    if (to.range.line < m_editor.lineTotal())
        jumpTo(m_editor.lineStart(to.range.line) + to.range.column, to.range.length);
    return true;
}

void LiveScript::renameSymbol() {
    if (!m_renameOn)
        return;
    // Read again when a pending rename runs, so it applies to the name at the caret at that
    // moment. Moving the caret does not cancel the request, but an edit does.
    const int64_t position = m_editor.selStart();
    if (!modelCurrent()) {
        m_pendingRename = true;
        m_pendingVersion = m_editor.textVersion();
        analyseNow();
        return;
    }
    const auto [line, column] = lineColumn(position);
    scriptmodel::TokenRange range;
    if (!m_model->canRename(0, line, column, range)) {
        if (m_host.alert)
            m_host.alert("There is no declared name here to rename.");
        return;
    }
    const std::string old(
        m_model->files().front().line(line).substr(size_t(range.column), size_t(range.length)));
    // An empty answer, or the old name again, changes nothing. renameAt tests the model once more,
    // as the text may have changed during the question.
    const std::string name = m_host.askNewName ? m_host.askNewName(old) : std::string();
    if (!name.empty() && name != old)
        renameAt(position, name);
}

// Works in two passes: every new text is first prepared in memory, and files are written only when
// all includes matched the model. The ranges must come last first, as renameAt sorts them.
bool LiveScript::renameInIncludes(const std::map<int, std::vector<scriptmodel::TokenRange>>& byFile,
                                  const std::string& newName) {
    // Every include as the model read it, or none is touched: one changed on
    // disk since would be renamed at the wrong places.
    struct Change {
        const scriptmodel::File* file;
        std::string renamed;
    };
    std::vector<Change> changes;
    for (const auto& [index, ranges] : byFile) {
        if (index == 0)
            continue;
        const scriptmodel::File& source = m_model->files()[size_t(index)];
        std::string bytes;
        QString reason;
        if (!fsys::readWholeFile(source.path, bytes, &reason) || bytes != source.text) {
            if (m_host.alert)
                m_host.alert("The include file " + source.path +
                             " changed on disk since it was read; nothing was renamed.");
            return false;
        }
        // lineStarts describes the unchanged text, so replacing goes from the end back. With a
        // two-byte name at offsets 4 and 20 becoming four bytes, changing 20 first leaves 4 true;
        // the other way round the second would have moved to 22.
        for (const scriptmodel::TokenRange& range : ranges)
            bytes.replace(source.lineStarts[size_t(range.line)] + size_t(range.column),
                          size_t(range.length), newName);
        changes.push_back({&source, std::move(bytes)});
    }
    // A save that fails puts back the files saved before it.
    for (size_t i = 0; i < changes.size(); ++i) {
        QString reason;
        if (fsys::writeWholeFile(changes[i].file->path, changes[i].renamed, &reason))
            continue;
        // The model's text serves as the backup, since it was found equal to the bytes on disk
        // above.
        for (size_t j = 0; j < i; ++j)
            fsys::writeWholeFile(changes[j].file->path, changes[j].file->text);
        if (m_host.alert)
            m_host.alert("Cannot save " + changes[i].file->path + ". " +
                         reason.toLocal8Bit().toStdString() + " Nothing was renamed.");
        return false;
    }
    return true;
}

// The include files come first and the document last, so a declined question or a failed save
// leaves the editor's text untouched.
bool LiveScript::renameAt(int64_t position, const std::string& newName) {
    if (!m_renameOn || !modelCurrent())
        return false;
    const auto [line, column] = lineColumn(position);
    const scriptmodel::RenameResult result = m_model->rename(0, line, column, newName);
    if (!result.ok) {
        if (m_host.alert)
            m_host.alert(result.message);
        return false;
    }
    // The edits by file, each file's last first so that earlier places stay true.
    std::map<int, std::vector<scriptmodel::TokenRange>> byFile;
    for (const scriptmodel::Location& edit : result.edits)
        byFile[edit.file].push_back(edit.range);
    for (auto& [file, ranges] : byFile)
        std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) {
            return a.line > b.line || (a.line == b.line && a.column > b.column);
        });
    std::string question;
    for (const auto& [file, ranges] : byFile)
        if (file != 0)
            question += "\n" + m_model->files()[size_t(file)].path;
    if (!question.empty()) {
        question = "Renaming also changes and saves these include files:" + question +
                   "\n\nDo you want to go on?";
        // Without a way to ask, a rename that reaches into include files is refused.
        if (!m_host.confirm || !m_host.confirm(question))
            return false;
        if (!renameInIncludes(byFile, newName))
            return false;
    }
    const auto document = byFile.find(0);
    if (document != byFile.end()) {
        // Taken before the loop, because each replacement moves the selection.
        const int64_t caret = m_editor.selStart();
        int64_t shift = 0;
        EditorUndoStep step(m_editor);
        for (const scriptmodel::TokenRange& range : document->second) {
            const int64_t start = m_editor.lineStart(range.line) + range.column;
            m_editor.selectRange(start, range.length);
            m_editor.replaceSelection(newName);
            // Each edit before the caret moves it by the difference in length. With the caret at
            // 50, edits at 10, 30 and 60 and a name growing from 2 to 4 bytes, the shift is 4 and
            // the caret ends at 54.
            if (start < caret)
                shift += int64_t(newName.size()) - range.length;
        }
        m_editor.setSelStart(caret + shift);
    }
    return true;
}
