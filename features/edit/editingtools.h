// The editing tools of the main window: blocks and block files, the block
// transforms, find and replace, and the view options. The main window owns one
// and forwards its menu commands to the handlers of the same names.
#pragma once

#include "logic/edit/blocks.h"
#include "logic/edit/findreplace.h"

#include <QColor>
#include <QLocale>
#include <QObject>

#include <functional>
#include <memory>
#include <string>

class EditorControl;
class EditorFileDialog;
class FindReplaceDialog;
class FontPicker;
class QAction;
class QColorDialog;
class QWidget;

class EditingTools : public QObject {
    Q_OBJECT
public:
    // `alert` shows a notice through the message dialog; the two dialogs are
    // the main window's open and save dialogs; `documentDirectory` gives the
    // directory the block files are looked for in first.
    EditingTools(QWidget* mainWindow, EditorControl& text,
                 std::function<std::string()> documentDirectory, EditorFileDialog& openDialog,
                 EditorFileDialog& saveDialog, std::function<void(const std::string&)> alert,
                 QAction* wrapMenuItem, QAction* undoMenuItem);
    ~EditingTools() override;

    // Blocks.
    bool takeSelectionAsBlock();
    void replaceSelectionWithBlock();
    const blocks::Lines& block() const { return m_block; }
    void readBlock();
    void writeBlock();
    void selectAllText();

    // Block transforms.
    void sortBlock();
    void toUpperCase();
    void toLowerCase();
    void stripBlanks();
    void indentBlock();
    void unindentBlock();

    // Find and replace. Find next follows the dialog's direction; find
    // previous always searches up. A search that finds nothing says so
    // through searchReport, and an invalid pattern through the alert.
    void showFind();
    void findNext();
    void findPrevious();
    void replaceFound();
    FindReplaceDialog& finder();
    // The dialog's texts and choices as the searches take them.
    FindOptions findOptions();
    // False, after telling the user, when the pattern cannot be used.
    bool patternUsable(const FindOptions& options);

    // View options.
    void toggleWrap();
    void chooseFont();
    void applyChosenFont();
    void applyFontNow();
    void chooseBackgroundColour();
    void undoLastEdit();
    FontPicker& fontPicker();
    QColorDialog& colorDialog();

signals:
    // What the last search came to for the status line: "" when it found
    // something, else a notice that it did not.
    void searchReport(const QString& text);

private:
    void reportSearch(bool found);
    void runLineTransform(const blocks::LineTransform& transform);
    void runCaseChange(blocks::Lines (*change)(blocks::Lines));
    bool getColumnBlock();
    bool selectColumnLines();
    void replaceSelectionWithBlockAsOneStep();
    // False when the text has a character the document's code page lacks.
    bool toDocumentBytes(const QString& text, std::string& bytes) const;
    QString fromDocumentBytes(const std::string& bytes) const;

    QWidget* m_mainWindow;
    EditorControl& m_text;
    std::function<std::string()> m_documentDirectory;
    EditorFileDialog& m_openDialog;
    EditorFileDialog& m_saveDialog;
    std::function<void(const std::string&)> m_alert;
    QAction* m_wrapMenuItem;
    QAction* m_undoMenuItem;
    blocks::Lines m_block;
    FindReplaceDialog* m_finder = nullptr;
    FontPicker* m_fontPicker = nullptr;
    QColorDialog* m_colorDialog = nullptr;
    QColor m_lastColour = Qt::white;
};

// The editor control seen by the find and replace loops.
class EditorFindTarget : public FindTarget {
public:
    explicit EditorFindTarget(EditorControl& text) : m_text(text) {}
    std::string_view textView() const override;
    bool isUtf8() const override;
    int64_t textLength() const override;
    std::string_view rangeView(int64_t from, int64_t length) const override;
    int64_t selStart() const override;
    int64_t selLength() const override;
    void selectRange(int64_t start, int64_t length) override;
    void replaceSelection(std::string_view bytes) override;
    std::vector<std::pair<int64_t, int64_t>> selectionPieces() const override;
    int64_t findText(std::string_view what, int64_t from, int64_t to, bool matchCase,
                     bool wholeWord, int64_t* end) const override;
    void findAll(std::string_view what, int64_t from, int64_t to, bool matchCase, bool wholeWord,
                 const std::function<bool(int64_t start, int64_t end)>& found) const override;

private:
    EditorControl& m_text;
};

// Sorts lines by the locale's collation, letter case ignored; each line is
// decoded for the comparison only (UTF-8 when `utf8`, else Latin-1).
void sortLinesCollated(blocks::Lines& lines, bool utf8, const QLocale& locale = QLocale::system());
