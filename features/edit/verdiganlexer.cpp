#include "features/edit/verdiganlexer.h"

#include "logic/edit/theme.h"
#include "platform/editorcontrol.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <utility>

namespace {

// Lines above and below the screen that are styled with it.
constexpr int kSlackLines = 4;

} // namespace

LexerBase lexerBaseOf(const EditorControl& editor) {
    const theme::EditorLook& look = editor.look();
    return {drawnFont(editor.editorFont()), colourFromValue(look.text),
            colourFromValue(look.paper)};
}

// The function is kept and called later, so whatever it refers to must live as long as the lexer.
VerdiganLexer::VerdiganLexer(std::function<LexerBase()> base, QObject* parent)
    : QsciLexerCustom(parent), m_base(std::move(base)) {}

QString VerdiganLexer::description(int style) const {
    switch (style) {
    case highlight::Plain:
        return QStringLiteral("Text");
    case highlight::Comment:
        return QStringLiteral("Comment");
    case highlight::Number:
        return QStringLiteral("Number");
    case highlight::Keyword:
        return QStringLiteral("Declaring word");
    case highlight::Item:
        return QStringLiteral("Reference item");
    case highlight::Blank:
        return QStringLiteral("Blank or word piece in a long line");
    default:
        return {};
    }
}

QColor VerdiganLexer::styleColour(int style, const QColor& text, const QColor& paper) {
    return colourFromValue(theme::styleColour(style, colourValue(text), colourValue(paper)));
}

QColor VerdiganLexer::defaultColor(int style) const {
    const LexerBase b = m_base();
    return styleColour(style, b.text, b.paper);
}

QColor VerdiganLexer::defaultPaper(int) const {
    return m_base().paper;
}

QFont VerdiganLexer::defaultFont(int) const {
    return m_base().font;
}

void VerdiganLexer::refreshStyles() {
    const LexerBase b = m_base();
    // The extra round at -1 stands for the editor's base style, which is set before the numbered
    // ones.
    for (int style = -1; style < highlight::kStyleCount; ++style) {
        const int s = style < 0 ? EditorControl::kBaseStyle : style;
        setColor(styleColour(s, b.text, b.paper), s);
        setPaper(b.paper, s);
    }
}

void VerdiganLexer::setItemNames(const std::vector<std::string>& names) {
    m_items = highlight::NameSet(names.begin(), names.end());
    restyle();
}

void VerdiganLexer::restyle() {
    m_longLineStart = -1;
    if (const EditorControl* ed = EditorControl::ofLexer(this)) {
        startStyling(0);
        ed->viewport()->update();
    }
}

void VerdiganLexer::setFolding(bool on) {
    m_folding = on;
    m_foldKnown = 0;
    restyle();
}

void VerdiganLexer::styleText(int start, int end) {
    // The control is the one this lexer is attached to; styling is its own.
    auto* ed = const_cast<EditorControl*>(EditorControl::ofLexer(this));
    if (!ed || end <= start)
        return;
    // A new fold header makes the component look for the end of its fold,
    // which styles further from inside the call that sets it: the levels go
    // in once this request's styling is done.
    std::vector<PendingFold> folds;
    std::vector<PendingFold>* outer = std::exchange(m_pendingFolds, &folds);
    styleRequest(*ed, start, end);
    m_pendingFolds = outer;
    for (const PendingFold& fold : folds)
        ed->setLineFold(fold.line, fold.level, fold.header);
}

void VerdiganLexer::styleRequest(EditorControl& editor, int start, int end) {
    EditorControl* ed = &editor;
    if (m_folding) {
        const int64_t changed = ed->takeLowestChange();
        if (changed >= 0)
            m_foldKnown = std::min(m_foldKnown, ed->lineOf(changed));
    }
    if (!ed->keepsStyles()) {
        // No style bytes to set: mark the range done so it is not asked for again.
        startStyling(end);
        return;
    }
    const int lines = ed->lineTotal();
    const int from = ed->lineOf(start);
    const int to = ed->lineOf(end - 1);
    int first = from, last = to;
    if (end - start > kWholeRequest) {
        const auto [topLine, bottomLine] = ed->linesOnScreen();
        first = std::max(from, topLine - kSlackLines);
        last = std::min(to, bottomLine + kSlackLines);
        // A short stretch before the screen is styled too, so that the styled
        // part stays one piece from the start where it can.
        if (first > from && ed->lineStart(first) - start <= kWholeRequest)
            first = from;
    }
    // The empty line after a final line break is never asked for; it gets
    // its level with the line before.
    const int foldEnd = end >= ed->textLength() ? lines : to + 1;
    if (m_folding)
        foldUpTo(*ed, first > last ? foldEnd : first);
    if (first > last) {
        // Nothing of the request is shown: it is asked for again once it is.
        startStyling(start);
        return;
    }
    const int64_t styledTo = ed->styledEnd();
    styleLines(*ed, first, last, styledTo);
    if (m_folding)
        foldUpTo(*ed, foldEnd);
    // Everything before the first line left unstyled counts as done.
    if (first != from)
        startStyling(start);
    else if (last + 1 < lines)
        startStyling(int(ed->lineStart(last + 1)));
}

highlight::FoldState VerdiganLexer::foldStateBefore(const EditorControl& ed, int line) const {
    return line > 0 ? highlight::FoldState::unpacked(ed.lineState(line - 1))
                    : highlight::FoldState{};
}

bool VerdiganLexer::setLineFold(EditorControl& ed, int line, int level,
                                const highlight::FoldState& end) {
    m_pendingFolds->push_back({line, level, end.depth > level});
    const int packed = end.packed();
    if (ed.lineState(line) == packed)
        return false;
    ed.setLineState(line, packed);
    return true;
}

void VerdiganLexer::foldUpTo(EditorControl& ed, int endLine) {
    const int firstLine = m_foldKnown, lastLine = endLine - 1;
    if (firstLine > lastLine)
        return;
    highlight::FoldState state = foldStateBefore(ed, firstLine);
    bool endChanged = false;
    for (int line = firstLine; line <= lastLine; ++line) {
        const int64_t start = ed.lineStart(line);
        const int64_t lineEnd = ed.lineEnd(line);
        const highlight::LineFold fold =
            lineEnd - start <= kLongLine ? highlight::foldLine(ed.rangeView(start, lineEnd), state)
                                         : highlight::LineFold{state.depth, false};
        endChanged = setLineFold(ed, line, fold.level, state);
    }
    // Lines after the last keep their levels while it ends as before.
    m_foldKnown = endChanged ? lastLine + 1 : std::max(m_foldKnown, lastLine + 1);
}

void VerdiganLexer::styleLines(EditorControl& ed, int firstLine, int lastLine, int64_t styledTo) {
    const bool folding = m_folding && firstLine <= m_foldKnown;
    highlight::FoldState state = folding ? foldStateBefore(ed, firstLine) : highlight::FoldState{};
    bool endChanged = false;
    const int64_t length = ed.textLength();
    int64_t pos = ed.lineStart(firstLine);
    startStyling(int(pos));
    for (int line = firstLine; line <= lastLine; ++line) {
        const int64_t lineEnd = ed.lineEnd(line);
        const int64_t next = std::min(length, ed.lineStart(line + 1));
        const int64_t textLength = lineEnd - pos;
        const int level = state.depth;
        int64_t done = 0;
        const bool wasLong = pos == m_longLineStart;
        if (textLength <= kLongLine && wasLong)
            m_longLineStart = -1;
        if (textLength > kLongLine && wasLong && line == firstLine && styledTo > pos &&
            styledTo < lineEnd) {
            // The same long line as before, styled up to where it changed:
            // its styles depend on the word each byte is in, so the rest
            // from the start of that word is enough.
            const std::string_view before = ed.rangeView(pos, styledTo);
            const size_t blank = before.find_last_of(" \t");
            done = blank == std::string_view::npos ? 0 : int64_t(blank) + 1;
            startStyling(int(pos + done));
        }
        if (textLength > 0 && textLength <= kLongLine) {
            highlight::styleLine(ed.rangeView(pos, lineEnd), &m_items, m_runs,
                                 folding ? &state : nullptr);
            for (const highlight::Run& run : m_runs) {
                if (run.start > done)
                    setStyling(int(run.start - done), highlight::Plain);
                setStyling(int(run.length), run.style);
                done = run.start + run.length;
            }
        }
        if (textLength > kLongLine) {
            styleLongLine(ed.rangeView(pos + done, lineEnd));
            done = textLength;
            m_longLineStart = pos;
        }
        if (folding)
            endChanged = setLineFold(ed, line, level, state);
        if (next > pos + done)
            setStyling(int(next - pos - done), highlight::Plain);
        if (next <= pos)
            break;
        pos = next;
    }
    if (folding)
        m_foldKnown = endChanged ? lastLine + 1 : std::max(m_foldKnown, lastLine + 1);
}

void VerdiganLexer::styleLongLine(std::string_view line) {
    m_longStyles.resize(line.size());
    size_t run = 0; // bytes of the word so far
    for (size_t i = 0; i < line.size(); ++i) {
        const bool blank = line[i] == ' ' || line[i] == '\t';
        run = blank ? 0 : run + 1;
        m_longStyles[i] =
            char(blank || ((run - 1) / kLongLinePiece) % 2 ? highlight::Blank : highlight::Plain);
    }
    // One message for the whole line: one a run would be a million for a
    // line of megabytes.
    editor()->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX,
                            static_cast<unsigned long>(line.size()), m_longStyles.data());
}
