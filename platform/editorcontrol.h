// The editing control: QScintilla behind the editor model the rest of the
// program relies on. Positions are 0-based byte offsets into a text in which
// every line break is CR LF. Nothing outside this class sends Scintilla messages:
// the component is a child widget of its own, which has the focus, the keys and
// the mouse; keys sent to this widget itself go on to it.
#pragma once

#include "logic/edit/theme.h"
#include "logic/text/linebreaks.h"
#include "logic/text/progress.h"
#include "platform/editorfont.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QsciLexer;
class QsciPrinter;
class QsciScintillaBase;

// On a line longer than this the caret stays lit. The system's component
// lays the caret's line out again for each blink; the patched one keeps the
// layout, and a blink draws only what is on screen.
#ifdef SCRIVLET_LONG_LINE_LAYOUT
inline constexpr int64_t kSteadyCaretLine = std::numeric_limits<int64_t>::max();
#else
inline constexpr int64_t kSteadyCaretLine = 64 * 1024;
#endif

class EditorControl : public QWidget {
    Q_OBJECT
public:
    explicit EditorControl(QWidget* parent = nullptr);

    // Whole text. Loading converts lone CR and lone LF to CR LF, shows valid
    // UTF-8 as UTF-8 and anything else as 8-bit text, and clears the undo history.
    void loadText(std::string_view bytes);
    // Loads a file a chunk at a time; false, with the shown text untouched,
    // when it cannot be opened or read, is not a regular file, or starts with
    // a UTF-16 or UTF-32 byte order mark. The path is the file name's bytes.
    // `progress` hears of the bytes read after each chunk; when it answers
    // false the load stops there, the shown text untouched, and `reason`
    // stays empty.
    bool loadFile(const std::string& path, QString* reason = nullptr,
                  const ProgressCallback& progress = {});
    // Loading in pieces: the pieces go into a new text that replaces the shown
    // one at endLoad, or is dropped at abortLoad.
    void beginLoad(size_t sizeHint, bool utf8);
    void appendLoad(std::string_view chunk);
    void endLoad();
    void abortLoad();
    // Between beginLoad and endLoad or abortLoad: the text shown is the part
    // of the new one loaded so far.
    bool isLoading() const { return m_previousDocument != nullptr; }
    void clearText();
    // The line breaks the loaded text had, which a save writes back (CR LF
    // for a new text and for mixed breaks); a conversion sets another.
    LineBreakStyle lineBreakStyle() const { return m_lineBreakStyle; }
    void setLineBreakStyle(LineBreakStyle style) { m_lineBreakStyle = style; }
    // The longest line of the loaded text, in bytes.
    size_t longestLoadedLine() const { return m_longestLoadedLine; }
    std::string wholeText() const;
    // A view of the text that stays valid until the next change. The
    // component keeps a gap where the last edit was; making the text one
    // piece moves that gap, a copy of everything after it.
    std::string_view textView() const;
    // The text as it lies in memory: the pieces before and after the gap,
    // which together are the text. Moves nothing; valid until the next change.
    std::pair<std::string_view, std::string_view> textPieces() const;
    // A number that changes with every change of the text, as it happens
    // (changed() comes later, from the event loop): a reader that takes the
    // text a piece at a time knows whether it still reads the same text.
    uint64_t textVersion() const { return m_textVersion; }
    // One change of the text: `removed` bytes at `position` gave way to
    // `inserted` bytes, in the text as it was just before.
    struct Edit {
        int64_t position = 0, removed = 0, inserted = 0;
    };
    // The changes since the previous call, oldest first; false when they are
    // not known (a new text was loaded, or too many changes came to keep).
    bool takeEdits(std::vector<Edit>& edits);
    int64_t textLength() const;
    std::string rangeText(int64_t from, int64_t to) const;
    // A view of the bytes in [from, to), clamped to the text; moves the gap
    // only when the range spans it.
    std::string_view rangeView(int64_t from, int64_t to) const;

    // Lines: the count leaves out an empty last line; a line that does not exist reads empty.
    int lineCount() const;
    std::string lineText(int line) const;
    int64_t lineStart(int line) const;
    int lineAt(int64_t position) const;
    // Where the line's text ends, before its line break.
    int64_t lineEnd(int line) const;

    // Selection: start is the lower end, length the distance to the upper end.
    // After a caret move made here (or by a load), Up and Down keep the new column.
    int64_t selStart() const;
    int64_t selLength() const;
    void setSelStart(int64_t position); // collapses the selection there
    void setSelLength(int64_t length);  // keeps the start, scrolls the caret into view
    void selectRange(int64_t start, int64_t length);
    std::string selectedText() const;
    // Line breaks are converted to CR LF; the caret ends after the inserted text.
    void replaceSelection(std::string_view bytes);

    // A column selection (Alt+Shift+arrows, Ctrl+drag) has several pieces, one a
    // line; so have several selections. The functions above see only its main piece, the one typing
    // replaces.
    bool columnSelection() const;
    // The pieces as (start, length), top to bottom; an ordinary selection is one.
    std::vector<std::pair<int64_t, int64_t>> selectionPieces() const;
    // Replaces each piece with the text of the same index (line breaks converted
    // to CR LF), in one undo step. When every text is as long as its piece the
    // selection stays as it was; otherwise the caret ends after the first
    // piece's new text.
    void replacePieces(const std::vector<std::string>& texts);

    // The caret: the line holding the upper end of the selection, and that end's
    // byte distance from the start of its line.
    int caretLine() const;
    int caretColumn() const;

    // Columns as the user counts them, in characters: a UTF-8 sequence is one,
    // a tab is one, and in an 8-bit text every byte is one. The caret's column
    // so counted, for what the user is shown; counts within its line only.
    int caretCharacterColumn() const;
    // The characters in [from, to); bytes in an 8-bit text.
    int64_t characterCount(int64_t from, int64_t to) const;
    // The position `count` characters after `from` (before it when negative),
    // clamped to the text. Costs in proportion to the distance it walks.
    int64_t positionAfterCharacters(int64_t from, int64_t count) const;

    // First match in [from, to), or -1; `end`, when given, receives where it
    // ends. Case-blind, a UTF-8 text folds every letter as Qt does, an 8-bit
    // one the Latin-1 letters.
    int64_t findText(std::string_view what, int64_t from, int64_t to, bool matchCase,
                     bool wholeWord, int64_t* end = nullptr) const;
    // Every match in [from, to) as findText gives them, each search going on
    // from the end of the one before, until `found` answers false. The text
    // must not change meanwhile. Returns the number of matches reported.
    int64_t findAll(std::string_view what, int64_t from, int64_t to, bool matchCase, bool wholeWord,
                    const std::function<bool(int64_t start, int64_t end)>& found) const;

    bool canUndoNow() const;
    void undoLast();
    bool canRedoNow() const;
    void redoLast();
    // Groups the edits between begin and end into one undo step.
    void beginUndoStep();
    void endUndoStep();

    void setEditorFont(const EditorFont& font);
    const EditorFont& editorFont() const { return m_font; }
    void setBackgroundColour(int colour);
    int backgroundColour() const { return m_background; }
    // The dark look: the default colours of the settings give way to dark
    // ones, the margins and the selection follow. The settings' colours stay
    // as they are (backgroundColour, editorFont).
    void setDarkLook(bool on);
    // The colours the text is drawn in now.
    const theme::EditorLook& look() const { return m_look; }
    // Prints the whole text in its font, with its highlighting on white paper;
    // false when nothing could be printed (the printer or its file failed).
    bool print(QsciPrinter& printer);
    // A line-number margin as wide as the line count needs.
    void setLineNumbers(bool on);
    bool lineNumbers() const { return m_lineNumbers; }
    int lineNumberDigits() const { return m_numberDigits; }
    void setBraceMatch(bool on);
    // Setting or removing a lexer resets the styles: the look is set up again.
    void setLexer(QsciLexer* lexer = nullptr);
    QsciLexer* lexer() const;
    // The control attached to a lexer, or null.
    static const EditorControl* ofLexer(const QsciLexer* lexer);
    // Styles the whole text now rather than as it is drawn.
    void styleAll();
    void setWrapping(bool on);
    bool wrapping() const { return m_wrapping; }

    // The completion list at the caret. The component keeps it in step with the
    // typing: names match case-blind, and it closes when the typed word starts
    // none of them, when the caret moves before the word, or at one of `stops`.
    // It never takes a name by itself.
    void setUpCompletionList(std::string_view stops);
    // Offers the names (sorted case-blind) for the `typed` bytes before the caret.
    void showCompletionList(int64_t typed, const std::vector<std::string>& names);
    bool completionListShown() const;
    void closeCompletionList();
    // Puts the chosen name in place of the typed bytes.
    void takeCompletion();

    // For a highlighter: the styles of the text, in the component's own lines,
    // of which there is one more when the text ends in a line break.
    static constexpr int kBaseStyle = 32;
    // The looks of a brace at the caret and of its match, or of one without a match.
    static constexpr int kMatchedBraceStyle = 34;
    static constexpr int kUnmatchedBraceStyle = 35;
    struct StyleLook {
        int foreground = 0; // red + 256 * green + 65536 * blue
        int background = 0;
        std::string font;
        int points = 0;
    };
    StyleLook styleLook(int style) const;
    int styleAt(int64_t position) const;
    // The text before this position is styled.
    int64_t styledEnd() const;
    // False for a text loaded without style bytes: there is nothing to style.
    bool keepsStyles() const;
    int lineTotal() const;
    // The line holding a position, taken as it is.
    int lineOf(int64_t position) const;
    // The first line on screen and the line below the last one shown.
    std::pair<int, int> linesOnScreen() const;

    // The cell a character is drawn in, in the coordinates of viewport().
    QRect characterCell(int64_t position) const;
    // The width of the line-number margin, in pixels.
    int lineNumberWidth() const;
    // Selects the pieces (start, length), each with the caret at its end; the
    // one at index `main` is the main piece.
    void selectPieces(const std::vector<std::pair<int64_t, int64_t>>& pieces, size_t main);

    // Whole lines: replaces the text of lines first..last (their last line
    // break stays) with `lines` joined by CR LF, in one undo step.
    void replaceLines(int first, int last, const std::vector<std::string>& lines);
    // Selects lines first..last whole, up to the end of the last one's text.
    void selectLines(int first, int last);

    // Folding: a margin of fold marks over the levels that a lexer sets; a
    // click there folds or unfolds.
    void setFoldMargin(bool on);
    bool foldMargin() const { return m_foldMargin; }
    // A lexer's fold of a line: the depth it starts at and whether it opens a fold.
    void setLineFold(int line, int level, bool header);
    int lineFoldLevel(int line) const;
    bool lineFoldHeader(int line) const;
    // A number a lexer keeps for each line; it moves with the line as lines
    // are added and removed above it.
    int lineState(int line) const;
    void setLineState(int line, int state);
    // The lowest position changed since the last call (0 after a load), or
    // -1 when nothing changed: for a lexer that keeps its own per-line state.
    int64_t takeLowestChange();
    // Folds every fold (or unfolds them all); the whole text is styled first.
    void foldAll(bool fold);
    // Folds or unfolds the fold a header line opens.
    void toggleFold(int line);
    // False for a line hidden in a fold.
    bool lineShown(int line) const;

    // Bookmarks, shown in a margin of their own. They go with a new text.
    void setBookmarkMargin(bool on);
    void toggleBookmark(int line);
    bool hasBookmark(int line) const;
    // The nearest bookmarked line after (or before) `line`, going round past
    // the end (or start); -1 when there is none.
    int nextBookmark(int line, bool forward) const;

    // Zoom: points added to every font size, as the component counts them.
    // Ctrl+wheel zooms too, unless zooming is off.
    int zoom() const;
    void setZoom(int points);
    void zoomIn();
    void zoomOut();
    void setZoomable(bool on);

    // The view: blanks and tabs shown as marks, line breaks shown, the
    // caret's line tinted.
    void setShowWhitespace(bool on);
    bool showWhitespace() const;
    void setShowLineEnds(bool on);
    bool showLineEnds() const;
    void setCurrentLineHighlight(bool on);
    // The tint of the caret's line, red + 256 * green + 65536 * blue.
    int currentLineColour() const;
    // Tab stops every `width` columns; Tab types a tab or blanks to the next stop.
    void setTabWidth(int width);
    int tabWidth() const { return m_tabWidth; }
    void setIndentWithTabs(bool on);
    bool indentWithTabs() const { return m_indentWithTabs; }
    // Enter keeps the indentation of the caret's line.
    void setAutoIndent(bool on) { m_autoIndent = on; }

    // Installs the accessibility factory that gives the component the
    // editor's own accessible text (see EditorAccessible) in place of
    // QScintilla's, which counts characters from the start of the document on
    // every edit and caret move. Called once before the first control exists.
    static void installPlainAccessibility();
    // The name screen readers give the text: the document's name.
    void setDocumentName(const QString& name);

    // Frees keys that the component binds itself, so that the window's menu
    // shortcuts reach their commands.
    void releaseShortcuts(const QList<QKeySequence>& shortcuts);

    // The clipboard commands: cut or copy the selection, paste over it.
    void cut();
    void copy();
    void paste();
    // The control whose text area is `widget` (the widget that takes the
    // control's focus), or null: for commands that act on the focused widget.
    static EditorControl* ofFocusWidget(QWidget* widget);

    bool isReadOnly() const;
    void setReadOnly(bool on);
    // Whether the text is shown as UTF-8 (otherwise as 8-bit text).
    bool isUtf8() const;
    void ensureCursorVisible();
    // The area the text is drawn in.
    QWidget* viewport() const;
    // An event filter that sees the keys before the component does, wherever
    // they were sent.
    void installKeyFilter(QObject* filter);

    // What helpers draw over the text: a squiggle under ranges of it, marks in
    // a margin beside lines, and notes shown under lines. All go with the text
    // when another one is loaded; marks and squiggles move with the edits.
    enum class LineMark { Problem, CompileError };
    // Replaces the squiggled ranges (start, length).
    void setSquiggles(const std::vector<std::pair<int64_t, int64_t>>& ranges);
    // One more squiggle beside those drawn.
    void addSquiggle(int64_t start, int64_t length);
    bool squiggledAt(int64_t position) const;
    void addLineMark(int line, LineMark mark);
    void removeLineMark(int line, LineMark mark);
    void clearLineMarks(LineMark mark);
    bool hasLineMark(int line, LineMark mark) const;
    // The lines that carry the mark, top to bottom.
    std::vector<int> markedLines(LineMark mark) const;
    // A note in a box under the line; an empty text removes it.
    void setLineNote(int line, const std::string& text);
    std::string lineNote(int line) const;
    void clearLineNotes();
    // The text position nearest a point of viewport(), or -1 when the point is
    // outside the text.
    int64_t positionAt(const QPoint& point) const;
    // With on, hoverStarted comes when the mouse rests over the text.
    void setHoverReport(bool on);
    // Left-clicks with Ctrl held go to the handler instead of the component
    // while it answers true for them.
    void setControlClickHandler(std::function<bool(int64_t position)> handler) {
        m_controlClick = std::move(handler);
    }

signals:
    // Raised synchronously with every change of the text.
    void changed();
    // Raised whenever the caret moves or the selection changes, typing included.
    void caretMoved();
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    // The font or background changed; a lexer sets its colours over them again.
    void lookChanged();
    // A whole new text was loaded (open, new, restore); raised after changed().
    void loaded();
    // The zoom changed (the view menu, Ctrl+wheel).
    void zoomChanged();
    // A character was typed in; raised after it went in.
    void characterTyped(int ch);
    // A name of the completion list is about to go in: closing the list now keeps it out.
    void completionChosen();
    // A change is about to be made: `removed` bytes at `position` give way to
    // `inserted` bytes. Raised before the text changes.
    void editing(int64_t position, int64_t removed, int64_t inserted);
    // The mouse rests over the text at `position`; `global` is where on the screen.
    void hoverStarted(int64_t position, const QPoint& global);
    void hoverEnded();

protected:
    bool event(QEvent* event) override;

private:
    class Component;
    friend class EditorAccessible;
    QsciScintillaBase* component() const;
    // Offsets as accessibility clients count them, in UTF-16 code units; each
    // conversion reads at most the one line it falls in.
    int64_t unitOfPosition(int64_t position) const;
    int64_t positionOfUnit(int64_t offset) const;
    int64_t unitLength() const;
    // The line holding a unit offset, and the unit offset a line starts at.
    int lineOfUnit(int64_t offset) const;
    int64_t unitLineStart(int line) const;
    // Has the component keep the lines' starts in units, for a UTF-8 text.
    void keepLineUnits() const;
    // Events for screen readers, sent only while one listens: edits are
    // noted before they happen and told once they are in; the caret and the
    // selection as they move.
    void noteAccessibleEdit(bool insert, int64_t position, int64_t length);
    // Fills in the text of the last insert noted, which is in the buffer once
    // the next change is told or the changes are sent.
    void readInsertedText();
    void sendAccessibleEdits();
    // The text in bytes [start, end) as an event carries it: its first
    // characters only.
    QString unitsText(int64_t start, int64_t end) const;
    void announceCaret(int64_t caret, int64_t anchor);
    // What a key does before the component sees it; true when that was all.
    bool keyTakenFirst(QKeyEvent* event);
    void onModified(int position, int modificationType, const char* text, int length,
                    int linesAdded, int line, int foldNow, int foldPrev, int token,
                    int annotationLinesAdded);
    void onUpdateUi(int updated);
    void flushChange();
    void checkCaret();
    void appendRaw(std::string_view bytes);
    void sizeLineIndex(size_t firstPiece);
    void applyDocumentSettings(bool utf8);
    int64_t normalisePosition(int64_t position) const;
    std::pair<int64_t, int64_t> mainPiece() const;
    void applyStyle();
    void refillStrikeout();
    void updateNumberMargin();
    bool newLineTakenFirst();
    bool tabTakenFirst();
    void applyMarginLooks();

    EditorFont m_font;
    int m_background = 16777215;
    bool m_dark = false;
    bool m_darkSelection = false;
    theme::EditorLook m_look;
    bool m_wrapping = false;
    bool m_lineNumbers = false;
    int m_numberDigits = 0;
    int64_t m_lastCaret = -1;
    int64_t m_lastAnchor = -1;
    bool m_changePending = false;
    bool m_contentChanged = false;
    bool m_heldCr = false;
    // The program moved the caret: the column that Up and Down keep is taken
    // from it at the next key. Taking it at once would lay out the caret's
    // line, seconds for a line of megabytes.
    bool m_chooseCaretX = false;
    // The caret blinks at this period, except on a long line.
    int m_caretPeriod = 0;
    bool m_steadyCaret = false;
    bool m_braceMatch = false;
    LineBreakCounter m_breaks;
    LineBreakStyle m_lineBreakStyle = LineBreakStyle::CrLf;
    size_t m_longestLoadedLine = 0;
    // The size a load was begun with, until the component's index of line
    // starts is sized from its first piece.
    size_t m_unsizedLoad = 0;
    void* m_previousDocument = nullptr;
    // Where the previous document's caret and view were, for abortLoad.
    int64_t m_previousAnchor = 0, m_previousCaret = 0, m_previousFirstLine = 0, m_previousX = 0;
    uint64_t m_textVersion = 0;
    std::vector<Edit> m_edits; // since the last takeEdits
    bool m_editsKnown = false;
    Component* m_sci = nullptr;
    // A key the component left: on its way to the window, not back to the component.
    const QEvent* m_passedOn = nullptr;
    QList<QPointer<QObject>> m_keyFilters;
    std::function<bool(int64_t)> m_controlClick;
    void showMarkMargin();
    bool m_markMargin = false;
    struct AccessibleEdit {
        bool insert = false;
        int offset = 0;
        QString text;
        // An insert whose text is not read yet: its bytes.
        int64_t unreadPosition = -1;
        int64_t unreadLength = 0;
    };
    std::vector<AccessibleEdit> m_accessibleEdits;
    bool m_announcedSelection = false;
    bool m_foldMargin = false;
    bool m_bookmarkMargin = false;
    bool m_zoomable = true;
    bool m_autoIndent = false;
    bool m_currentLine = false;
    int m_tabWidth = 8;
    bool m_indentWithTabs = true;
    int64_t m_lowestChange = 0;
};

// Scoped undo step: every edit while it lives undoes as one.
class EditorUndoStep {
public:
    explicit EditorUndoStep(EditorControl& editor) : m_editor(editor) { m_editor.beginUndoStep(); }
    ~EditorUndoStep() { m_editor.endUndoStep(); }
    EditorUndoStep(const EditorUndoStep&) = delete;
    EditorUndoStep& operator=(const EditorUndoStep&) = delete;

private:
    EditorControl& m_editor;
};
