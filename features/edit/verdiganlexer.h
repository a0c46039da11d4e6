// Highlighting of Verdigan scripts in the editor. The text keeps the font,
// colour and background of the editor's settings; comments, numbers,
// declaring words and the command reference's items get their own colours,
// picked to stand out on that background.
//
// It also gives each line its fold level: "begin"/"end", parenthesised lists
// spread over lines and script headers open folds. The levels are worked out
// with the styling, from the line before, so an edit costs the lines it
// touches; lines skipped by the styling below get their levels in a quicker
// pass that styles nothing.
//
// Only what is asked for and shown is styled: a large request (a jump to the
// end of a long document) styles the lines on screen and leaves the rest for
// when it is shown. A text loaded without style bytes is left alone.
#pragma once

#include "logic/edit/highlightrules.h"

#include <Qsci/qscilexercustom.h>

#include <QColor>
#include <QFont>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class EditorControl;

// The editor's base look, as its settings give it.
struct LexerBase {
    QFont font;
    QColor text;
    QColor paper;
};

// The look EditorControl gives all of its text.
LexerBase lexerBaseOf(const EditorControl& editor);

class VerdiganLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    // `base` is asked for the editor's base look whenever styles are set up.
    explicit VerdiganLexer(std::function<LexerBase()> base, QObject* parent = nullptr);

    const char* language() const override { return "Verdigan"; }
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    void styleText(int start, int end) override;

    // Names of the command reference's items; the shown text is styled again.
    void setItemNames(const std::vector<std::string>& names);
    // Gives the editor this lexer's colours again over the base look. Needed
    // after the editor's font or background changed, since that resets every
    // style to the base look.
    void refreshStyles();
    // Styles the shown text again.
    void restyle();

    // Fold levels on or off; off leaves every line at the base level.
    void setFolding(bool on);
    bool folding() const { return m_folding; }

    // The foreground of a style on a given background.
    static QColor styleColour(int style, const QColor& text, const QColor& paper);

    // Requests up to this many bytes are styled whole; larger ones only where shown.
    static constexpr int kWholeRequest = 256 * 1024;
    // Longer lines are drawn plain (their blanks have a style of their own).
    static constexpr int kLongLine = 64 * 1024;
    // A word of a long line longer than this is drawn in pieces of this many
    // bytes, in turn in the two styles of the same look: the component
    // measures a piece of one style at a time, and remembers the widths of
    // short ones only.
    static constexpr size_t kLongLinePiece = 16;

private:
    struct PendingFold {
        int line;
        int level;
        bool header;
    };
    void styleRequest(EditorControl& editor, int start, int end);
    // `styledTo` is where the component's styles end before the request.
    void styleLines(EditorControl& editor, int firstLine, int lastLine, int64_t styledTo);
    void styleLongLine(std::string_view line);
    // Fold levels without styles for the lines from the first not known up
    // to the one before `endLine`.
    void foldUpTo(EditorControl& editor, int endLine);
    // The fold state at the end of the line before `line`.
    highlight::FoldState foldStateBefore(const EditorControl& editor, int line) const;
    // Sets a line's fold and end state; true when the end state changed.
    bool setLineFold(EditorControl& editor, int line, int level, const highlight::FoldState& end);

    std::function<LexerBase()> m_base;
    highlight::NameSet m_items;
    std::vector<highlight::Run> m_runs;
    std::string m_longStyles;
    // The start of the last line styled as too long to highlight, or -1.
    int64_t m_longLineStart = -1;
    bool m_folding = false;
    std::vector<PendingFold>* m_pendingFolds = nullptr;
    // Lines from the first on whose fold levels are right.
    int m_foldKnown = 0;
};
