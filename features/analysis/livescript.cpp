#include "features/analysis/livescript.h"

#include "logic/analysis/tokenreader.h"
#include "logic/compiler/reportlinks.h"
#include "logic/help/helpsections.h"
#include "logic/text/lines.h"
#include "platform/editorcontrol.h"
#include "platform/filesystem.h"

#include <QLabel>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

// Include files found and read from disk, without a question to the user.
class DiskFiles : public IncludeFileAccess {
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
    std::string askDirectory(const std::string&) override { return {}; }
    void reportReadFailure(const std::string&, const std::string&) override {}
    void includesDone() override { std::string().swap(m_text); }

private:
    fsys::FixedNameFinder m_finder;
    std::string m_text;
};

// Lines longer than this are not read for a name under the mouse.
constexpr int64_t kLongestHoverLine = 4096;

} // namespace

struct LiveScript::Result {
    uint64_t version = 0;
    std::vector<live::Problem> problems;
    DeclarationLists lists;
    std::vector<std::string> includePaths;
};

LiveScript::LiveScript(EditorControl& editor, QLabel* status, LiveScriptHost host, QObject* parent)
    : QObject(parent), m_editor(editor), m_status(status), m_host(std::move(host)),
      m_pause(new QTimer(this)), m_copier(new QTimer(this)) {
    m_pause->setSingleShot(true);
    m_pause->setInterval(600);
    connect(m_pause, &QTimer::timeout, this, &LiveScript::startCopy);
    // Copies the next slice once the events waiting are done.
    m_copier->setInterval(0);
    connect(m_copier, &QTimer::timeout, this, &LiveScript::copySlice);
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

LiveScript::~LiveScript() {
    if (m_running.valid())
        m_running.wait();
}

void LiveScript::setDiagnosticsOn(bool on) {
    if (on == m_diagnosticsOn)
        return;
    m_diagnosticsOn = on;
    if (!on) {
        m_pause->stop();
        m_copier->stop();
        std::string().swap(m_copy);
        clearProblems();
        if (m_status)
            m_status->hide();
    } else {
        m_pause->start();
    }
}

void LiveScript::setHoverOn(bool on) {
    m_hoverOn = on;
}

void LiveScript::setDefinitionOn(bool on) {
    m_definitionOn = on;
}

void LiveScript::setPause(int milliseconds) {
    m_pause->setInterval(milliseconds);
}

void LiveScript::textChanged() {
    if (!m_diagnosticsOn)
        return;
    // A copy under way is of an older text: it starts again after the pause.
    m_copier->stop();
    m_pause->start();
}

void LiveScript::startCopy() {
    if (!m_diagnosticsOn)
        return;
    if (m_editor.textLength() > m_largestAnalysed) {
        clearProblems();
        if (m_status) {
            m_status->setText(QStringLiteral("live analysis paused"));
            m_status->show();
        }
        emit analysed();
        return;
    }
    if (m_running.valid()) {
        // One analysis at a time; the text is taken again when it is done.
        m_rerun = true;
        return;
    }
    m_copy.clear();
    m_copy.reserve(size_t(m_editor.textLength()));
    m_copyVersion = m_editor.textVersion();
    copySlice();
}

void LiveScript::copySlice() {
    if (m_editor.textVersion() != m_copyVersion) {
        // Changed meanwhile: the pause timer runs again.
        m_copier->stop();
        return;
    }
    const auto [before, after] = m_editor.textPieces();
    const size_t total = before.size() + after.size();
    size_t left = size_t(m_slice);
    while (left > 0 && m_copy.size() < total) {
        const size_t at = m_copy.size();
        const std::string_view piece =
            at < before.size() ? before.substr(at) : after.substr(at - before.size());
        const size_t n = std::min(left, piece.size());
        m_copy.append(piece.data(), n);
        left -= n;
    }
    if (m_copy.size() < total) {
        if (!m_copier->isActive())
            m_copier->start();
        return;
    }
    m_copier->stop();
    startAnalysis();
}

void LiveScript::startAnalysis() {
    IncludeSearch search{m_host.documentDirectory ? m_host.documentDirectory() : std::string(),
                         m_host.includeDirectory ? m_host.includeDirectory() : std::string()};
    auto text = std::make_shared<std::string>(std::move(m_copy));
    m_copy = std::string();
    const uint64_t version = m_copyVersion;
    m_running = std::async(std::launch::async, [this, text, search, version] {
        auto result = std::make_unique<Result>();
        result->version = version;
        DiskFiles files;
        result->problems = live::findProblems(*text, search, files, &result->lists);
        result->includePaths = live::includePaths(result->lists, search, files);
        QMetaObject::invokeMethod(this, &LiveScript::analysisDone, Qt::QueuedConnection);
        return result;
    });
}

void LiveScript::analysisDone() {
    if (!m_running.valid())
        return;
    std::unique_ptr<Result> result = m_running.get();
    if (m_diagnosticsOn && result->version == m_editor.textVersion())
        apply(*result);
    if (m_rerun) {
        m_rerun = false;
        if (m_diagnosticsOn && result->version != m_editor.textVersion() && !m_pause->isActive())
            startCopy();
    }
}

void LiveScript::apply(Result& result) {
    m_problems = std::move(result.problems);
    m_lists = std::move(result.lists);
    m_includePaths = std::move(result.includePaths);
    std::vector<std::pair<int64_t, int64_t>> ranges;
    ranges.reserve(m_problems.size());
    for (const live::Problem& problem : m_problems)
        ranges.emplace_back(problem.start, problem.length);
    m_editor.setSquiggles(ranges);
    m_editor.clearLineMarks(EditorControl::LineMark::Problem);
    for (const live::Problem& problem : m_problems)
        m_editor.addLineMark(m_editor.lineAt(problem.start), EditorControl::LineMark::Problem);
    showCount();
    emit analysed();
}

void LiveScript::clearProblems() {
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
    // Editing a line takes its compile error away. The squiggles move with
    // the text until the next analysis replaces them.
    const int first = m_editor.lineOf(position);
    const int last = removed > 0 ? m_editor.lineOf(position + removed) : first;
    for (int line = first; line <= last; ++line) {
        if (m_editor.hasLineMark(line, EditorControl::LineMark::CompileError)) {
            m_editor.removeLineMark(line, EditorControl::LineMark::CompileError);
            m_editor.setLineNote(line, {});
        }
    }
}

void LiveScript::nextProblem() {
    if (m_problems.empty())
        return;
    const int64_t caret = m_editor.selStart();
    auto it = std::upper_bound(m_problems.begin(), m_problems.end(), caret,
                               [](int64_t at, const live::Problem& p) { return at < p.start; });
    if (it == m_problems.end())
        it = m_problems.begin();
    jumpTo(it->start, it->length);
}

void LiveScript::previousProblem() {
    if (m_problems.empty())
        return;
    const int64_t caret = m_editor.selStart();
    auto it = std::lower_bound(m_problems.begin(), m_problems.end(), caret,
                               [](const live::Problem& p, int64_t at) { return p.start < at; });
    if (it == m_problems.begin())
        it = m_problems.end();
    --it;
    jumpTo(it->start, it->length);
}

void LiveScript::jumpTo(int64_t position, int64_t length) {
    m_editor.selectRange(position, length);
    m_editor.ensureCursorVisible();
}

void LiveScript::showReport(const std::vector<std::string>& reportLines,
                            const std::string& directory) {
    m_editor.clearLineMarks(EditorControl::LineMark::CompileError);
    m_editor.clearLineNotes();
    if (!m_compileMarksOn || reportLines.empty())
        return;
    const std::string document = m_host.documentPath ? m_host.documentPath() : std::string();
    if (document.empty())
        return;
    for (const ReportLink& link : reportLinks(reportLines)) {
        const auto jump = reportJump(link.target, directory, fsys::fileExists);
        if (!jump || jump->line < 0 || !fsys::samePath(jump->file, document))
            continue;
        m_editor.addLineMark(jump->line, EditorControl::LineMark::CompileError);
        const std::string note = m_editor.lineNote(jump->line);
        m_editor.setLineNote(jump->line, note.empty() ? link.text : note + "\n" + link.text);
    }
}

std::string LiveScript::nameAt(int64_t position) const {
    const int line = m_editor.lineAt(position);
    const int64_t start = m_editor.lineStart(line);
    if (m_editor.lineEnd(line) - start > kLongestHoverLine)
        return {};
    const std::string text = m_editor.lineText(line);
    const int column = int(position - start) + 1;
    const std::string cut(tokenreader::commentCut(text));
    if (column > int(cut.size()) || tokenreader::isSingleDelimiter(cut[size_t(column - 1)]))
        return {};
    return normalisedToken(gettoken(cut, column).token);
}

QString LiveScript::hoverText(int64_t position) {
    for (const live::Problem& problem : m_problems)
        if (position >= problem.start && position < problem.start + problem.length)
            return QString::fromLocal8Bit(problem.message.data(),
                                          qsizetype(problem.message.size()));
    const std::string name = nameAt(position);
    if (name.empty())
        return {};
    const std::string described = live::describeName(m_lists, name);
    if (!described.empty())
        return QString::fromLocal8Bit(described.data(), qsizetype(described.size()));
    if (!m_referenceRead && m_host.referenceLines) {
        m_reference = m_host.referenceLines();
        m_referenceRead = true;
    }
    const std::vector<std::string> entry = helpsections::itemLines(m_reference, name);
    if (entry.empty())
        return {};
    std::string html;
    for (size_t i = 0; i < entry.size() && i < 30; ++i)
        html += entry[i] + "\n";
    return QString::fromLocal8Bit(html.data(), qsizetype(html.size()));
}

void LiveScript::hover(int64_t position, const QPoint& global) {
    if (!m_hoverOn)
        return;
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

void LiveScript::goTo(const NavigationPlace& place) {
    const std::string current = m_host.documentPath ? m_host.documentPath() : std::string();
    if (!fsys::samePath(place.path, current)) {
        if (place.path.empty() || !m_host.openDocument || !m_host.openDocument(place.path))
            return;
    }
    m_editor.setSelStart(std::min(place.position, m_editor.textLength()));
    m_editor.ensureCursorVisible();
}

void LiveScript::back() {
    if (const auto place = m_history.back(here()))
        goTo(*place);
}

void LiveScript::forward() {
    if (const auto place = m_history.forward(here()))
        goTo(*place);
}

void LiveScript::goToDefinition() {
    goToDefinitionAt(m_editor.selStart());
}

bool LiveScript::goToDefinitionAt(int64_t position) {
    if (!m_definitionOn)
        return false;
    const std::string name = nameAt(position);
    if (name.empty())
        return false;
    // Back leads to the name the jump started from.
    const NavigationPlace from{here().path, position};
    // The text itself: the line the last analysis saw, when the name is
    // still there; then the include files.
    const int line = live::declaredLine(m_lists, name);
    if (line >= 0 && line < m_editor.lineTotal()) {
        const std::string text = m_editor.lineText(line);
        if (const auto token = live::findNameToken(text, name)) {
            m_history.record(from);
            jumpTo(m_editor.lineStart(line) + token->first, token->second);
            return true;
        }
    }
    DiskFiles files;
    for (const std::string& path : m_includePaths) {
        LineViews lines;
        std::string reason;
        if (!files.readLines(path, lines, reason))
            continue;
        const auto found = live::declarationIn(name, lines, path);
        if (!found)
            continue;
        if (!m_host.openDocument || !m_host.openDocument(path))
            return false;
        m_history.record(from);
        if (found->line < m_editor.lineTotal())
            jumpTo(m_editor.lineStart(found->line) + found->column, found->length);
        return true;
    }
    return false;
}
