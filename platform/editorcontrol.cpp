#include "platform/editorcontrol.h"

#include "core/lines.h"
#include "core/utf8.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// Texts larger than this keep no style bytes.
constexpr size_t kStylelessBytes = size_t(32) << 20;
constexpr size_t kLoadChunk = size_t(4) << 20;
constexpr int kStrikeIndicator = 8;

// Sizes the display can draw; the chosen size is kept as chosen.
constexpr int kMinDrawnPoints = 1;
constexpr int kMaxDrawnPoints = 400;

QAccessibleInterface* plainEditorAccessible(const QString& className, QObject* object) {
    Q_UNUSED(className);
    if (auto* editor = qobject_cast<QsciScintillaBase*>(object))
        return new QAccessibleWidget(editor, QAccessible::EditableText);
    return nullptr;
}

} // namespace

void EditorControl::installPlainAccessibility() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(plainEditorAccessible);
        installed = true;
    }
}

EditorControl::EditorControl(QWidget* parent) : QsciScintilla(parent) {
    installPlainAccessibility();
    applyDocumentSettings(false);
    SendScintilla(SCI_INDICSETSTYLE, static_cast<unsigned long>(kStrikeIndicator),
                  static_cast<long>(INDIC_STRIKE));
    SendScintilla(SCI_INDICSETALPHA, static_cast<unsigned long>(kStrikeIndicator), 255l);
    setMarginWidth(1, 0);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1);
    SendScintilla(SCI_SETHSCROLLBAR, 1);
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &EditorControl::onModified);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &EditorControl::onUpdateUi);
    applyStyle();
}

void EditorControl::onModified(int, int modificationType, const char*, int, int, int, int, int, int,
                               int) {
    if (!(modificationType & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    ++m_textVersion;
    if (!m_changePending) {
        m_changePending = true;
        // Edits that do not pass through this class (paste, drag and drop) are
        // announced as soon as control returns to the event loop.
        QTimer::singleShot(0, this, [this] { flushChange(); });
    }
}

void EditorControl::flushChange() {
    if (m_changePending) {
        m_changePending = false;
        m_contentChanged = true;
        if (m_font.strikeout)
            refillStrikeout();
        if (m_lineNumbers)
            updateNumberMargin();
        emit changed();
    }
    checkCaret();
}

void EditorControl::checkCaret() {
    const int64_t caret = SendScintilla(SCI_GETCURRENTPOS);
    const int64_t anchor = SendScintilla(SCI_GETANCHOR);
    if (caret != m_lastCaret || anchor != m_lastAnchor || m_contentChanged) {
        m_lastCaret = caret;
        m_lastAnchor = anchor;
        m_contentChanged = false;
        emit caretMoved();
    }
}

void EditorControl::onUpdateUi(int) {
    flushChange();
}

void EditorControl::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier && !isReadOnly()) {
        replaceSelection("\t");
        event->accept();
        return;
    }
    QsciScintilla::keyPressEvent(event);
    flushChange();
}

void EditorControl::keyReleaseEvent(QKeyEvent* event) {
    QsciScintilla::keyReleaseEvent(event);
    emit keyReleased(event->key(), event->modifiers());
}

void EditorControl::mousePressEvent(QMouseEvent* event) {
    QsciScintilla::mousePressEvent(event);
    flushChange();
}

void EditorControl::mouseReleaseEvent(QMouseEvent* event) {
    QsciScintilla::mouseReleaseEvent(event);
    flushChange();
}

void EditorControl::mouseMoveEvent(QMouseEvent* event) {
    QsciScintilla::mouseMoveEvent(event);
    flushChange();
}

void EditorControl::releaseShortcuts(const QList<QKeySequence>& shortcuts) {
    QsciCommandSet* commands = standardCommands();
    for (const QKeySequence& seq : shortcuts) {
        if (seq.isEmpty())
            continue;
        const int key = seq[0].toCombined();
        while (QsciCommand* cmd = commands->boundTo(key)) {
            if (cmd->key() == key)
                cmd->setKey(0);
            if (cmd->alternateKey() == key)
                cmd->setAlternateKey(0);
        }
    }
}

// Loading -------------------------------------------------------------------

void EditorControl::applyDocumentSettings(bool utf8) {
    // Only the "before" notifications: the insert and delete notifications make
    // QScintilla count characters from the start of the document on every edit.
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    SendScintilla(SCI_SETCODEPAGE, static_cast<unsigned long>(utf8 ? SC_CP_UTF8 : 0));
    SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(SC_EOL_CRLF));
    SendScintilla(SCI_SETTABWIDTH, static_cast<unsigned long>(8));
    SendScintilla(SCI_SETUSETABS, static_cast<unsigned long>(1));
}

void EditorControl::beginLoad(size_t sizeHint, bool utf8) {
    m_heldCr = false;
    ++m_textVersion;
    // The text goes into a new document, which replaces the shown one only
    // when the whole load succeeded. The code page is set while it is empty,
    // since changing it afterwards makes the component scan the whole text.
    m_previousDocument = reinterpret_cast<void*>(SendScintilla(SCI_GETDOCPOINTER));
    SendScintilla(SCI_ADDREFDOCUMENT, 0ul,
                  static_cast<long>(reinterpret_cast<intptr_t>(m_previousDocument)));
    // Huge texts keep no style bytes: that halves their memory.
    const long options =
        sizeHint > kStylelessBytes ? SC_DOCUMENTOPTION_STYLES_NONE : SC_DOCUMENTOPTION_DEFAULT;
    const long fresh =
        SendScintilla(SCI_CREATEDOCUMENT, static_cast<unsigned long>(sizeHint + 64), options);
    SendScintilla(SCI_SETDOCPOINTER, 0ul, fresh);
    SendScintilla(SCI_RELEASEDOCUMENT, 0ul, fresh);
    applyDocumentSettings(utf8);
    SendScintilla(SCI_SETUNDOCOLLECTION, static_cast<unsigned long>(0));
    // With wrap on, the component wraps every appended piece at once; wrapped
    // after the load, it wraps what is shown and the rest while idle.
    if (m_wrapping)
        SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_NONE));
}

void EditorControl::appendRaw(std::string_view bytes) {
    if (!bytes.empty())
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
}

void EditorControl::appendLoad(std::string_view chunk) {
    if (chunk.empty())
        return;
    std::string joined;
    if (m_heldCr) {
        joined.reserve(chunk.size() + 1);
        joined.push_back('\r');
        joined.append(chunk);
        chunk = joined;
        m_heldCr = false;
    }
    // A CR at the end of a chunk may be the first half of a CR LF in the next one.
    if (chunk.back() == '\r') {
        m_heldCr = true;
        chunk.remove_suffix(1);
    }
    if (isCrLfOnly(chunk))
        appendRaw(chunk);
    else
        appendRaw(toCrLf(chunk));
}

void EditorControl::endLoad() {
    if (m_heldCr)
        appendRaw("\r\n");
    m_heldCr = false;
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    if (m_wrapping)
        SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_WORD));
    // Caret and view to the start without a scroll to the caret: that would
    // lay out the whole first line, seconds for a line of megabytes.
    SendScintilla(SCI_SETEMPTYSELECTION, 0ul);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, 0ul);
    SendScintilla(SCI_SETXOFFSET, 0ul);
    SendScintilla(SCI_RELEASEDOCUMENT, 0ul,
                  static_cast<long>(reinterpret_cast<intptr_t>(m_previousDocument)));
    m_previousDocument = nullptr;
    m_changePending = true;
    flushChange();
}

void EditorControl::abortLoad() {
    m_heldCr = false;
    ++m_textVersion;
    if (m_wrapping)
        SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_WORD));
    SendScintilla(SCI_SETDOCPOINTER, 0ul,
                  static_cast<long>(reinterpret_cast<intptr_t>(m_previousDocument)));
    SendScintilla(SCI_RELEASEDOCUMENT, 0ul,
                  static_cast<long>(reinterpret_cast<intptr_t>(m_previousDocument)));
    m_previousDocument = nullptr;
    applyDocumentSettings(SendScintilla(SCI_GETCODEPAGE) == SC_CP_UTF8);
    // The shown text is the one from before: nothing changed.
    m_changePending = false;
}

void EditorControl::loadText(std::string_view bytes) {
    beginLoad(bytes.size(), isValidUtf8(bytes));
    appendLoad(bytes);
    endLoad();
}

bool EditorControl::loadFile(const QString& path, QString* reason) {
    QFile file(path);
    auto fail = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("Is a directory"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    std::vector<char> buffer(kLoadChunk);
    // First pass: is it UTF-8? Second pass: the text itself.
    Utf8Checker checker;
    while (true) {
        const qint64 got = file.read(buffer.data(), qint64(buffer.size()));
        if (got < 0)
            return fail(file.errorString());
        if (got == 0)
            break;
        checker.feed(std::string_view(buffer.data(), size_t(got)));
    }
    if (!file.seek(0))
        return fail(file.errorString());
    beginLoad(size_t(file.size()), checker.finish());
    while (true) {
        const qint64 got = file.read(buffer.data(), qint64(buffer.size()));
        if (got < 0) {
            abortLoad();
            return fail(file.errorString());
        }
        if (got == 0)
            break;
        appendLoad(std::string_view(buffer.data(), size_t(got)));
    }
    endLoad();
    return true;
}

void EditorControl::clearText() {
    loadText({});
}

// Reading ---------------------------------------------------------------------

int64_t EditorControl::textLength() const {
    return SendScintilla(SCI_GETLENGTH);
}

std::string_view EditorControl::textView() const {
    const int64_t n = textLength();
    if (n == 0)
        return {};
    const char* p = static_cast<const char*>(
        const_cast<EditorControl*>(this)->SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return std::string_view(p, size_t(n));
}

std::string EditorControl::wholeText() const {
    return std::string(textView());
}

std::string EditorControl::rangeText(int64_t from, int64_t to) const {
    return std::string(rangeView(from, to));
}

std::string_view EditorControl::rangeView(int64_t from, int64_t to) const {
    from = std::clamp<int64_t>(from, 0, textLength());
    to = std::clamp<int64_t>(to, from, textLength());
    if (to == from)
        return {};
    const char* p = reinterpret_cast<const char*>(SendScintilla(
        SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), static_cast<long>(to - from)));
    return std::string_view(p, size_t(to - from));
}

std::pair<std::string_view, std::string_view> EditorControl::textPieces() const {
    const int64_t gap = std::clamp<int64_t>(SendScintilla(SCI_GETGAPPOSITION), 0, textLength());
    return {rangeView(0, gap), rangeView(gap, textLength())};
}

int EditorControl::lineCount() const {
    const int n = int(SendScintilla(SCI_GETLINECOUNT));
    if (n > 0 &&
        SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(n - 1)) == textLength())
        return n - 1;
    return n;
}

std::string EditorControl::lineText(int line) const {
    if (line < 0 || line >= int(SendScintilla(SCI_GETLINECOUNT)))
        return {};
    const int64_t start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const int64_t end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    return rangeText(start, end);
}

int64_t EditorControl::lineStart(int line) const {
    if (line < 0)
        return 0;
    if (line >= int(SendScintilla(SCI_GETLINECOUNT)))
        return textLength();
    return SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

int EditorControl::lineAt(int64_t position) const {
    return int(SendScintilla(SCI_LINEFROMPOSITION,
                             static_cast<unsigned long>(normalisePosition(position))));
}

// Selection -------------------------------------------------------------------

int64_t EditorControl::normalisePosition(int64_t position) const {
    const int64_t n = textLength();
    position = std::clamp<int64_t>(position, 0, n);
    if (position > 0 && position < n &&
        SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(position - 1)) == '\r' &&
        SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(position)) == '\n')
        ++position;
    return position;
}

int64_t EditorControl::selStart() const {
    return SendScintilla(SCI_GETSELECTIONSTART);
}

int64_t EditorControl::selLength() const {
    return SendScintilla(SCI_GETSELECTIONEND) - SendScintilla(SCI_GETSELECTIONSTART);
}

void EditorControl::setSelStart(int64_t position) {
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(normalisePosition(position)));
    flushChange();
}

void EditorControl::setSelLength(int64_t length) {
    const int64_t start = selStart();
    const int64_t end = normalisePosition(start + std::max<int64_t>(length, 0));
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(end));
    flushChange();
}

void EditorControl::selectRange(int64_t start, int64_t length) {
    setSelStart(start);
    setSelLength(length);
}

std::string EditorControl::selectedText() const {
    return rangeText(SendScintilla(SCI_GETSELECTIONSTART), SendScintilla(SCI_GETSELECTIONEND));
}

void EditorControl::replaceSelection(std::string_view bytes) {
    const std::string converted = isCrLfOnly(bytes) ? std::string(bytes) : toCrLf(bytes);
    SendScintilla(SCI_TARGETFROMSELECTION);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(converted.size()),
                  converted.data());
    const int64_t end = SendScintilla(SCI_GETTARGETEND);
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(end));
    flushChange();
}

int EditorControl::caretLine() const {
    return int(SendScintilla(SCI_LINEFROMPOSITION,
                             static_cast<unsigned long>(SendScintilla(SCI_GETSELECTIONEND))));
}

int EditorControl::caretColumn() const {
    const int64_t end = SendScintilla(SCI_GETSELECTIONEND);
    const int line = int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)));
    return int(end - SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
}

int64_t EditorControl::findText(std::string_view what, int64_t from, int64_t to, bool matchCase,
                                bool wholeWord) const {
    if (what.empty())
        return -1;
    const int64_t n = textLength();
    from = std::clamp<int64_t>(from, 0, n);
    to = std::clamp<int64_t>(to, 0, n);
    int flags = 0;
    if (matchCase)
        flags |= SCFIND_MATCHCASE;
    if (wholeWord)
        flags |= SCFIND_WHOLEWORD;
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), static_cast<long>(to));
    SendScintilla(SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
    return SendScintilla(SCI_SEARCHINTARGET, static_cast<unsigned long>(what.size()), what.data());
}

// Undo ------------------------------------------------------------------------

bool EditorControl::canUndoNow() const {
    return SendScintilla(SCI_CANUNDO) != 0;
}

void EditorControl::undoLast() {
    SendScintilla(SCI_UNDO);
    flushChange();
}

void EditorControl::beginUndoStep() {
    SendScintilla(SCI_BEGINUNDOACTION);
}

void EditorControl::endUndoStep() {
    SendScintilla(SCI_ENDUNDOACTION);
    flushChange();
}

// Look ------------------------------------------------------------------------

void EditorControl::setEditorFont(const EditorFont& font) {
    m_font = font;
    applyStyle();
}

void EditorControl::setBackgroundColour(int colour) {
    m_background = colour;
    applyStyle();
}

void EditorControl::setLineNumbers(bool on) {
    m_lineNumbers = on;
    m_numberDigits = 0;
    updateNumberMargin();
}

void EditorControl::updateNumberMargin() {
    if (!m_lineNumbers) {
        SendScintilla(SCI_SETMARGINWIDTHN, 0ul, 0l);
        return;
    }
    int digits = 3;
    for (int n = int(SendScintilla(SCI_GETLINECOUNT)); n >= 1000; n /= 10)
        ++digits;
    if (digits == m_numberDigits)
        return;
    m_numberDigits = digits;
    SendScintilla(SCI_SETMARGINTYPEN, 0ul, static_cast<long>(SC_MARGIN_NUMBER));
    const std::string sample = "_" + std::string(size_t(digits), '9');
    const long width =
        SendScintilla(SCI_TEXTWIDTH, static_cast<unsigned long>(STYLE_LINENUMBER), sample.c_str());
    SendScintilla(SCI_SETMARGINWIDTHN, 0ul, width + 6);
}

void EditorControl::setBraceMatch(bool on) {
    setBraceMatching(on ? SloppyBraceMatch : NoBraceMatch);
}

void EditorControl::setWrapping(bool on) {
    m_wrapping = on;
    SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(on ? SC_WRAP_WORD : SC_WRAP_NONE));
}

void EditorControl::applyStyle() {
    // A face that is not installed falls back to a fixed-width one; the chosen
    // name is kept as chosen.
    QFont wanted(QString::fromStdString(m_font.name));
    wanted.setStyleHint(QFont::TypeWriter);
    const QByteArray family = QFontInfo(wanted).family().toUtf8();
    const int points = std::clamp(m_font.size, kMinDrawnPoints, kMaxDrawnPoints);
    const unsigned long def = STYLE_DEFAULT;
    if (!lexer()) {
        // QScintilla restores its own colours when the control is enabled again.
        const auto qcolour = [](int c) {
            return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        };
        setColor(qcolour(m_font.color));
        setPaper(qcolour(m_background));
    }
    SendScintilla(SCI_STYLESETFONT, def, family.constData());
    SendScintilla(SCI_STYLESETSIZE, def, static_cast<long>(points));
    SendScintilla(SCI_STYLESETFORE, def, static_cast<long>(m_font.color & 0xFFFFFF));
    SendScintilla(SCI_STYLESETBACK, def, static_cast<long>(m_background & 0xFFFFFF));
    SendScintilla(SCI_STYLESETBOLD, def, static_cast<long>(m_font.bold));
    SendScintilla(SCI_STYLESETITALIC, def, static_cast<long>(m_font.italic));
    SendScintilla(SCI_STYLESETUNDERLINE, def, static_cast<long>(m_font.underline));
    SendScintilla(SCI_STYLECLEARALL);
    SendScintilla(SCI_SETCARETFORE, static_cast<unsigned long>(m_font.color & 0xFFFFFF));
    refillStrikeout();
    m_numberDigits = 0;
    updateNumberMargin();
    emit lookChanged();
}

void EditorControl::refillStrikeout() {
    // Styles have no strikeout: an indicator over the whole text draws it.
    const int64_t n = textLength();
    SendScintilla(SCI_INDICSETFORE, static_cast<unsigned long>(kStrikeIndicator),
                  static_cast<long>(m_font.color & 0xFFFFFF));
    SendScintilla(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kStrikeIndicator));
    SendScintilla(SCI_INDICATORCLEARRANGE, 0ul, static_cast<long>(n));
    if (m_font.strikeout && n > 0)
        SendScintilla(SCI_INDICATORFILLRANGE, 0ul, static_cast<long>(n));
}
