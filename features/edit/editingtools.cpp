#include "features/edit/editingtools.h"

#include "features/edit/findreplacedialog.h"
#include "features/edit/fontpicker.h"
#include "features/edit/progressfindtarget.h"
#include "logic/text/linebreaks.h"
#include "logic/text/lines.h"
#include "logic/text/textutil.h"
#include "platform/editorcontrol.h"
#include "platform/errorreport.h"
#include "platform/filedialogs.h"
#include "platform/filesystem.h"
#include "platform/longtask.h"
#include "platform/showntext.h"

#include <QAction>
#include <QCollator>
#include <QColorDialog>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

namespace {

const char* const kBlockTooBig = "unable to work with blocks bigger than 32k";
const char* const kFileTooBig = "unable to load a block bigger than 32k";

} // namespace

// EditorFindTarget -------------------------------------------------------------

std::string_view EditorFindTarget::textView() const {
    return m_text.textView();
}

bool EditorFindTarget::isUtf8() const {
    return m_text.isUtf8();
}

int64_t EditorFindTarget::textLength() const {
    return m_text.textLength();
}

std::string_view EditorFindTarget::rangeView(int64_t from, int64_t length) const {
    return m_text.rangeView(from, from + length);
}

int64_t EditorFindTarget::selStart() const {
    return m_text.selStart();
}

int64_t EditorFindTarget::selLength() const {
    return m_text.selLength();
}

void EditorFindTarget::selectRange(int64_t start, int64_t length) {
    m_text.selectRange(start, length);
}

void EditorFindTarget::replaceSelection(std::string_view bytes) {
    m_text.replaceSelection(bytes);
}

std::vector<std::pair<int64_t, int64_t>> EditorFindTarget::selectionPieces() const {
    return m_text.selectionPieces();
}

int64_t EditorFindTarget::findText(std::string_view what, int64_t from, int64_t to, bool matchCase,
                                   bool wholeWord, int64_t* end) const {
    return m_text.findText(what, from, to, matchCase, wholeWord, end);
}

void EditorFindTarget::findAll(std::string_view what, int64_t from, int64_t to, bool matchCase,
                               bool wholeWord,
                               const std::function<bool(int64_t, int64_t)>& found) const {
    m_text.findAll(what, from, to, matchCase, wholeWord, found);
}

namespace {

// The C locale compares code points, and its collator keeps letter case, so
// there a line's key is its case-folded text as UTF-8 bytes, which is what
// the collator's own key holds. ASCII lines, the usual case, are folded byte
// by byte without a trip through UTF-16. All keys go into one string.
void appendFoldedKey(std::string& keys, const std::string& line, bool utf8) {
    const bool ascii = std::all_of(line.begin(), line.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        for (const char c : line)
            keys += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        return;
    }
    keys += shownText(line, utf8).toCaseFolded().toStdString();
}

} // namespace

void sortLinesCollated(blocks::Lines& lines, bool utf8, const QLocale& locale) {
    if (locale.language() == QLocale::C) {
        std::string folded;
        size_t total = 0;
        for (const std::string& line : lines)
            total += line.size();
        folded.reserve(total);
        std::vector<size_t> ends;
        ends.reserve(lines.size());
        for (const std::string& line : lines) {
            appendFoldedKey(folded, line, utf8);
            ends.push_back(folded.size());
        }
        std::vector<std::string_view> keys;
        keys.reserve(lines.size());
        for (size_t i = 0, start = 0; i < ends.size(); start = ends[i++])
            keys.push_back(std::string_view(folded).substr(start, ends[i] - start));
        blocks::sortLinesByKeys(lines, keys);
        return;
    }
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    blocks::sortLinesByKey<QCollatorSortKey>(
        lines, [&](const std::string& line) { return collator.sortKey(shownText(line, utf8)); },
        [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
}

// EditingTools -------------------------------------------------------------------

EditingTools::EditingTools(QWidget* mainWindow, EditorControl& text,
                           std::function<std::string()> documentDirectory,
                           EditorFileDialog& openDialog, EditorFileDialog& saveDialog,
                           std::function<void(const std::string&)> alert, QAction* wrapMenuItem,
                           QAction* undoMenuItem)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_text(text),
      m_documentDirectory(std::move(documentDirectory)), m_openDialog(openDialog),
      m_saveDialog(saveDialog), m_alert(std::move(alert)), m_wrapMenuItem(wrapMenuItem),
      m_undoMenuItem(undoMenuItem) {
    if (m_wrapMenuItem)
        m_wrapMenuItem->setCheckable(true);
}

EditingTools::~EditingTools() = default;

// The dialogs are made when first needed: that keeps them out of start-up.
FindReplaceDialog& EditingTools::finder() {
    if (!m_finder) {
        m_finder = new FindReplaceDialog(m_mainWindow);
        connect(m_finder, &FindReplaceDialog::findRequested, this, &EditingTools::findNext);
        connect(m_finder, &FindReplaceDialog::replaceRequested, this, &EditingTools::replaceFound);
    }
    return *m_finder;
}

FontPicker& EditingTools::fontPicker() {
    if (!m_fontPicker) {
        m_fontPicker = new FontPicker(m_mainWindow);
        connect(m_fontPicker, &FontPicker::applied, this, &EditingTools::applyChosenFont);
    }
    return *m_fontPicker;
}

QColorDialog& EditingTools::colorDialog() {
    if (!m_colorDialog) {
        m_colorDialog = new QColorDialog(Qt::white, m_mainWindow);
        m_colorDialog->setObjectName(QStringLiteral("colordialog"));
        m_colorDialog->setOption(QColorDialog::DontUseNativeDialog, true);
    }
    return *m_colorDialog;
}

// Blocks -----------------------------------------------------------------------

// Of a column selection, the line commands take the whole lines it spans and
// the others its pieces, one a line.

bool EditingTools::takeSelectionAsBlock() {
    if (m_text.columnSelection())
        return getColumnBlock();
    if (m_text.selLength() > blocks::kLimit) {
        m_alert(kBlockTooBig);
        return false;
    }
    m_block = blocks::fromSelection(m_text.selectedText());
    return true;
}

void EditingTools::replaceSelectionWithBlock() {
    const int64_t start = m_text.selStart();
    const std::string replacement = blocks::toText(m_block);
    m_text.replaceSelection(replacement);
    m_text.selectRange(start, int64_t(replacement.size()));
}

bool EditingTools::getColumnBlock() {
    const auto pieces = m_text.selectionPieces();
    // As much as the pieces with a line break between each two.
    int64_t size = 2 * (int64_t(pieces.size()) - 1);
    for (const auto& [start, length] : pieces)
        size += length;
    if (size > blocks::kLimit) {
        m_alert(kBlockTooBig);
        return false;
    }
    m_block.clear();
    for (const auto& [start, length] : pieces)
        m_block.push_back(m_text.rangeText(start, start + length));
    return true;
}

bool EditingTools::selectColumnLines() {
    const auto pieces = m_text.selectionPieces();
    const auto& [lastStart, lastLength] = pieces.back();
    const int64_t from = m_text.lineStart(m_text.lineAt(pieces.front().first));
    const int64_t to = m_text.lineStart(m_text.lineAt(lastStart + lastLength) + 1);
    if (to - from > blocks::kLimit) {
        m_alert(kBlockTooBig);
        return false;
    }
    m_text.selectRange(from, to - from);
    return true;
}

void EditingTools::replaceSelectionWithBlockAsOneStep() {
    EditorUndoStep step(m_text);
    replaceSelectionWithBlock();
}

void EditingTools::readBlock() {
    m_openDialog.setStartDirectory(m_documentDirectory());
    m_openDialog.setFileName(std::string());
    if (!m_openDialog.run())
        return;
    const std::string path = m_openDialog.fileName();
    if (fsys::fileSize(path) > blocks::kLimit) {
        m_alert(kFileTooBig);
        return;
    }
    std::string bytes;
    if (!fsys::readWholeFile(path, bytes)) {
        showErrorReport(m_mainWindow, "Cannot open file " + path);
        return;
    }
    // The file may have grown since it was measured.
    if (int64_t(bytes.size()) > blocks::kLimit) {
        m_alert(kFileTooBig);
        return;
    }
    m_block = blocks::fromFile(bytes);
    EditorUndoStep step(m_text);
    if (m_text.columnSelection()) {
        // The pieces go, and the block goes in where the first one was.
        const auto pieces = m_text.selectionPieces();
        m_text.replacePieces(std::vector<std::string>(pieces.size()));
        m_text.setSelStart(pieces.front().first);
    }
    replaceSelectionWithBlock();
}

void EditingTools::writeBlock() {
    if (!takeSelectionAsBlock())
        return;
    m_saveDialog.setStartDirectory(m_documentDirectory());
    m_saveDialog.setFileName(std::string());
    if (!m_saveDialog.run())
        return;
    const std::string path = m_saveDialog.fileName();
    if (!fsys::writeWholeFile(path, withLineBreaks(joinLines(m_block), m_text.lineBreakStyle())))
        showErrorReport(m_mainWindow, "Cannot create file " + path);
}

void EditingTools::selectAllText() {
    m_text.selectRange(0, m_text.textLength());
}

// Block transforms ----------------------------------------------------------------

void EditingTools::runLineTransform(const blocks::LineTransform& transform) {
    if (m_text.columnSelection() && !selectColumnLines())
        return;
    if (!takeSelectionAsBlock())
        return;
    m_block = blocks::transformLines(std::move(m_block), transform);
    replaceSelectionWithBlockAsOneStep();
}

void EditingTools::sortBlock() {
    const bool utf8 = m_text.isUtf8();
    runLineTransform([utf8](blocks::Lines& lines) { sortLinesCollated(lines, utf8); });
}

void EditingTools::runCaseChange(blocks::Lines (*change)(blocks::Lines)) {
    if (!takeSelectionAsBlock())
        return;
    m_block = change(std::move(m_block));
    // A case change keeps every length, so a column stays selected.
    if (m_text.columnSelection())
        m_text.replacePieces(m_block);
    else
        replaceSelectionWithBlockAsOneStep();
}

void EditingTools::toUpperCase() {
    runCaseChange(blocks::toUpperBlock);
}

void EditingTools::toLowerCase() {
    runCaseChange(blocks::toLowerBlock);
}

void EditingTools::stripBlanks() {
    runLineTransform(blocks::stripBlankLines);
}

void EditingTools::indentBlock() {
    runLineTransform(blocks::indentLines);
}

void EditingTools::unindentBlock() {
    runLineTransform(blocks::unindentLines);
}

// Find and replace -------------------------------------------------------------------

bool EditingTools::toDocumentBytes(const QString& text, std::string& bytes) const {
    if (m_text.isUtf8()) {
        bytes = text.toUtf8().toStdString();
        return text.isValidUtf16(); // a lone surrogate has no UTF-8
    }
    // Latin-1 would write "?" for the rest.
    bytes = text.toLatin1().toStdString();
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

QString EditingTools::fromDocumentBytes(const std::string& bytes) const {
    return shownText(bytes, m_text.isUtf8());
}

FindOptions EditingTools::findOptions() {
    FindOptions options;
    options.findWritable = toDocumentBytes(finder().findText(), options.findText);
    options.replaceWritable = toDocumentBytes(finder().replaceText(), options.replaceText);
    options.matchCase = finder().matchCase();
    options.wholeWord = finder().wholeWord();
    options.regex = finder().regex();
    return options;
}

bool EditingTools::patternUsable(const FindOptions& options) {
    const std::string error = findreplace::patternError(EditorFindTarget(m_text), options);
    if (error.empty())
        return true;
    m_alert(error);
    return false;
}

void EditingTools::reportSearch(bool found) {
    emit searchReport(found ? QString()
                            : QStringLiteral("\"%1\" not found").arg(finder().findText()));
}

void EditingTools::showFind() {
    int64_t start = m_text.selStart();
    int64_t length = m_text.selLength();
    // Of a column selection, the first piece that holds text.
    if (m_text.columnSelection()) {
        length = 0;
        for (const auto& [pieceStart, pieceLength] : m_text.selectionPieces()) {
            if (pieceLength > 0) {
                start = pieceStart;
                length = pieceLength;
                break;
            }
        }
    }
    if (length > 0) {
        // The find field holds at most maxLength characters, each at most four bytes.
        const int64_t take = std::min<int64_t>(length, 4 * int64_t(finder().findEdit->maxLength()));
        finder().setFindText(fromDocumentBytes(m_text.rangeText(start, start + take)));
    }
    finder().show();
    finder().raise();
    finder().activateWindow();
}

void EditingTools::findNext() {
    if (finder().searchUp()) {
        findPrevious();
        return;
    }
    EditorFindTarget target(m_text);
    const FindOptions options = findOptions();
    if (patternUsable(options))
        reportSearch(findreplace::findNext(target, options));
}

void EditingTools::findPrevious() {
    EditorFindTarget target(m_text);
    const FindOptions options = findOptions();
    if (patternUsable(options))
        reportSearch(findreplace::findPrevious(target, options));
}

void EditingTools::replaceFound() {
    EditorFindTarget target(m_text);
    const FindOptions options = findOptions();
    if (!patternUsable(options))
        return;
    EditorUndoStep step(m_text);
    if (finder().replaceAllFlag()) {
        LongTask task(m_mainWindow, QStringLiteral("Replacing every match"), true);
        ProgressFindTarget shown(target, task);
        const int64_t replaced = findreplace::replaceAll(shown, options);
        if (!task.cancelled())
            reportSearch(replaced > 0);
    } else {
        findreplace::replaceSelected(target, options);
    }
}

// View options -------------------------------------------------------------------------

void EditingTools::toggleWrap() {
    const bool wrap = !m_text.wrapping();
    m_text.setWrapping(wrap);
    if (m_wrapMenuItem)
        m_wrapMenuItem->setChecked(wrap);
}

void EditingTools::chooseFont() {
    fontPicker().setEditorFont(m_text.editorFont());
    if (fontPicker().exec() == QDialog::Accepted)
        applyFontNow();
}

void EditingTools::applyChosenFont() {
    applyFontNow();
}

void EditingTools::applyFontNow() {
    m_text.setEditorFont(fontPicker().editorFont());
}

void EditingTools::chooseBackgroundColour() {
    // The dialog opens on the colour last chosen in it, not on the editor's.
    colorDialog().setCurrentColor(m_lastColour);
    if (colorDialog().exec() != QDialog::Accepted)
        return;
    m_lastColour = colorDialog().selectedColor();
    m_text.setBackgroundColour(colourValue(m_lastColour));
}

void EditingTools::undoLastEdit() {
    m_text.undoLast();
}
