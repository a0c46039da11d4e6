#include "features/edit/verdiganlexer.h"

#include "logic/edit/theme.h"
#include "platform/editorcontrol.h"

#include <algorithm>

namespace {

// Lines above and below the screen that are styled with it.
constexpr int kSlackLines = 4;

} // namespace

LexerBase lexerBaseOf(const EditorControl& editor) {
    const theme::EditorLook& look = editor.look();
    return {drawnFont(editor.editorFont()), colourFromValue(look.text),
            colourFromValue(look.paper)};
}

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
    if (const EditorControl* ed = EditorControl::ofLexer(this)) {
        startStyling(0);
        ed->viewport()->update();
    }
}

void VerdiganLexer::styleText(int start, int end) {
    const EditorControl* ed = EditorControl::ofLexer(this);
    if (!ed || end <= start)
        return;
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
    if (first > last) {
        // Nothing of the request is shown: it is asked for again once it is.
        startStyling(start);
        return;
    }
    styleLines(*ed, first, last);
    // Everything before the first line left unstyled counts as done.
    if (first != from)
        startStyling(start);
    else if (last + 1 < lines)
        startStyling(int(ed->lineStart(last + 1)));
}

void VerdiganLexer::styleLines(const EditorControl& ed, int firstLine, int lastLine) {
    const int64_t length = ed.textLength();
    int64_t pos = ed.lineStart(firstLine);
    startStyling(int(pos));
    for (int line = firstLine; line <= lastLine; ++line) {
        const int64_t lineEnd = ed.lineEnd(line);
        const int64_t next = std::min(length, ed.lineStart(line + 1));
        const int64_t textLength = lineEnd - pos;
        int64_t done = 0;
        if (textLength > 0 && textLength <= kLongLine) {
            highlight::styleLine(ed.rangeView(pos, lineEnd), &m_items, m_runs);
            for (const highlight::Run& run : m_runs) {
                if (run.start > done)
                    setStyling(int(run.start - done), highlight::Plain);
                setStyling(int(run.length), run.style);
                done = run.start + run.length;
            }
        }
        if (next > pos + done)
            setStyling(int(next - pos - done), highlight::Plain);
        if (next <= pos)
            break;
        pos = next;
    }
}
