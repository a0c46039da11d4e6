#include "platform/editorcontrol.h"

#include "logic/text/casefold.h"
#include "logic/text/lines.h"
#include "logic/text/piecesearch.h"
#include "logic/text/textencoding.h"
#include "logic/text/utf8.h"
#include "platform/bracematch.h"
#include "platform/editoraccessible.h"
#include "platform/filesystem.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using B = QsciScintillaBase;

static_assert(EditorControl::kBaseStyle == B::STYLE_DEFAULT &&
              EditorControl::kMatchedBraceStyle == B::STYLE_BRACELIGHT &&
              EditorControl::kUnmatchedBraceStyle == B::STYLE_BRACEBAD);

// Texts larger than this keep no style bytes.
constexpr size_t kStylelessBytes = size_t(32) << 20;
constexpr size_t kLoadChunk = size_t(256) << 10;
// Texts from this size on have the component's index of line starts sized
// before they come in; smaller ones grow it in a moment.
constexpr size_t kSizedLineIndex = size_t(16) << 20;
// SCI_ALLOCATELINES, which the project's build of the component answers (the
// system's ignores it).
constexpr unsigned int kAllocateLines = 2089;
constexpr int kStrikeIndicator = 8;
constexpr int kSquiggleIndicator = 9;
// Markers 25 to 31 are the fold margin's.
constexpr int kProblemMarker = 20;
constexpr int kCompileErrorMarker = 21;
int markerOf(EditorControl::LineMark mark) {
    return mark == EditorControl::LineMark::Problem ? kProblemMarker : kCompileErrorMarker;
}
// Margins: 0 line numbers, 1 bookmarks, 2 fold marks, 3 problems and errors.
constexpr unsigned long kBookmarkMargin = 1;
constexpr unsigned long kFoldMargin = 2;
constexpr unsigned long kMarkMargin = 3;
constexpr int kBookmarkMarker = 1;
constexpr int kZoomMin = -10, kZoomMax = 20;

// The bytes before the first that is not ASCII, eight at a time.
size_t asciiPrefix(std::string_view bytes) {
    size_t i = 0;
    for (uint64_t word; i + 8 <= bytes.size(); i += 8) {
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ull)
            break;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

// The background of a highlighted brace: the paper moved towards a colour,
// and towards black or white instead where that colour is too close to the
// paper to be seen.
int braceBackground(int paper, int towards) {
    const QColor from = colourFromValue(paper);
    const auto mix = [&](int target) {
        const QColor to = colourFromValue(target);
        const auto blend = [](int a, int b) { return (a * 6 + b * 4) / 10; };
        const QColor c(blend(from.red(), to.red()), blend(from.green(), to.green()),
                       blend(from.blue(), to.blue()));
        const int distance = std::abs(c.red() - from.red()) + std::abs(c.green() - from.green()) +
                             std::abs(c.blue() - from.blue());
        return std::pair<int, int>(colourValue(c), distance);
    };
    const auto [tinted, distance] = mix(towards);
    if (distance >= 96)
        return tinted;
    return mix(isLightColour(from) ? 0x000000 : 0xFFFFFF).first;
}

QAccessibleInterface* plainEditorAccessible(const QString& className, QObject* object) {
    Q_UNUSED(className);
    // The interface can be made while the control is being built, so it finds
    // its control when asked.
    if (auto* editor = qobject_cast<QsciScintillaBase*>(object))
        return new EditorAccessible(editor);
    return nullptr;
}

// A selection as the component holds it: the rectangle's caret and anchor with
// their virtual spaces, or those of every range.
struct HeldSelection {
    bool rectangular = false;
    long main = 0;
    std::vector<std::array<long, 4>> ranges;
};

HeldSelection holdSelection(const QsciScintillaBase& s) {
    HeldSelection held;
    held.rectangular = s.SendScintilla(B::SCI_SELECTIONISRECTANGLE) != 0;
    held.main = s.SendScintilla(B::SCI_GETMAINSELECTION);
    if (held.rectangular) {
        held.ranges.push_back({s.SendScintilla(B::SCI_GETRECTANGULARSELECTIONCARET),
                               s.SendScintilla(B::SCI_GETRECTANGULARSELECTIONANCHOR),
                               s.SendScintilla(B::SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE),
                               s.SendScintilla(B::SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE)});
        return held;
    }
    const unsigned long n = static_cast<unsigned long>(s.SendScintilla(B::SCI_GETSELECTIONS));
    for (unsigned long i = 0; i < n; ++i)
        held.ranges.push_back({s.SendScintilla(B::SCI_GETSELECTIONNCARET, i),
                               s.SendScintilla(B::SCI_GETSELECTIONNANCHOR, i),
                               s.SendScintilla(B::SCI_GETSELECTIONNCARETVIRTUALSPACE, i),
                               s.SendScintilla(B::SCI_GETSELECTIONNANCHORVIRTUALSPACE, i)});
    return held;
}

void restoreSelection(QsciScintillaBase& s, const HeldSelection& held) {
    const auto u = [](long value) { return static_cast<unsigned long>(value); };
    if (held.rectangular) {
        const auto& r = held.ranges.front();
        s.SendScintilla(B::SCI_SETRECTANGULARSELECTIONANCHOR, u(r[1]));
        s.SendScintilla(B::SCI_SETRECTANGULARSELECTIONCARET, u(r[0]));
        s.SendScintilla(B::SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, u(r[3]));
        s.SendScintilla(B::SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, u(r[2]));
        return;
    }
    for (size_t i = 0; i < held.ranges.size(); ++i) {
        const auto& r = held.ranges[i];
        s.SendScintilla(i == 0 ? B::SCI_SETSELECTION : B::SCI_ADDSELECTION, u(r[0]), r[1]);
        s.SendScintilla(B::SCI_SETSELECTIONNCARETVIRTUALSPACE, i, r[2]);
        s.SendScintilla(B::SCI_SETSELECTIONNANCHORVIRTUALSPACE, i, r[3]);
    }
    s.SendScintilla(B::SCI_SETMAINSELECTION, u(held.main));
}

} // namespace

void EditorControl::installPlainAccessibility() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(plainEditorAccessible);
        installed = true;
    }
}

// The component: the widget that has the focus and gets the keys and the
// mouse. What the control adds to them happens here.
class EditorControl::Component : public QsciScintilla {
public:
    explicit Component(EditorControl& owner) : QsciScintilla(&owner), m_owner(owner) {}

protected:
    bool event(QEvent* event) override {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (key)
            m_owner.m_passedOn = nullptr;
        const bool done = QsciScintilla::event(event);
        // Left by the component, the key goes on to the control and beyond.
        if (key && !event->isAccepted())
            m_owner.m_passedOn = event;
        return done;
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (m_owner.keyTakenFirst(event))
            return;
        QsciScintilla::keyPressEvent(event);
        m_owner.flushChange();
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        QsciScintilla::keyReleaseEvent(event);
        emit m_owner.keyReleased(event->key(), event->modifiers());
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton &&
            (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
                Qt::ControlModifier &&
            m_owner.m_controlClick) {
            const int64_t position = m_owner.positionAt(event->position().toPoint());
            if (position >= 0 && m_owner.m_controlClick(position)) {
                event->accept();
                return;
            }
        }
        QsciScintilla::mousePressEvent(event);
        m_owner.flushChange();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QsciScintilla::mouseReleaseEvent(event);
        m_owner.flushChange();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        QsciScintilla::mouseMoveEvent(event);
        m_owner.flushChange();
    }
    void paintEvent(QPaintEvent* event) override {
        // The events let through while a text loads would draw the part
        // loaded so far: a line of megabytes laid out again each time.
        if (!m_owner.isLoading())
            QsciScintilla::paintEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override {
        // Ctrl+wheel zooms, unless zooming is off; then it does nothing.
        if ((event->modifiers() & Qt::ControlModifier) && !m_owner.m_zoomable) {
            event->accept();
            return;
        }
        QsciScintilla::wheelEvent(event);
    }

private:
    EditorControl& m_owner;
};

EditorControl::EditorControl(QWidget* parent) : QWidget(parent) {
    installPlainAccessibility();
    m_sci = new Component(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sci);
    setFocusProxy(m_sci);
    applyDocumentSettings(false);
    m_sci->SendScintilla(B::SCI_INDICSETSTYLE, static_cast<unsigned long>(kStrikeIndicator),
                         static_cast<long>(B::INDIC_STRIKE));
    m_sci->SendScintilla(B::SCI_INDICSETALPHA, static_cast<unsigned long>(kStrikeIndicator), 255l);
    m_sci->setMarginWidth(1, 0);
    m_sci->SendScintilla(B::SCI_SETPASTECONVERTENDINGS, 1);
    m_sci->SendScintilla(B::SCI_SETHSCROLLBAR, 1);
    m_sci->SendScintilla(B::SCI_SETSCROLLWIDTH, 1);
    m_sci->SendScintilla(B::SCI_SETSCROLLWIDTHTRACKING, 1);
    m_caretPeriod = int(m_sci->SendScintilla(B::SCI_GETCARETPERIOD));
    // The component remembers the widths of short runs of text: enough of
    // them for the words of a long line, which it measures again after
    // every change of it.
    m_sci->SendScintilla(B::SCI_SETPOSITIONCACHE, static_cast<unsigned long>(16384));
    // The layouts of the lines on screen are kept, not only the caret's: a
    // long line shown while the caret is elsewhere would be laid out whole
    // at every paint.
    m_sci->SendScintilla(B::SCI_SETLAYOUTCACHE, static_cast<unsigned long>(B::SC_CACHE_PAGE));
    connect(m_sci, &QsciScintillaBase::SCN_MODIFIED, this, &EditorControl::onModified);
    takeOverBraceMatching(m_sci);
    connect(m_sci, &QsciScintillaBase::SCN_UPDATEUI, this, &EditorControl::onUpdateUi);
    connect(m_sci, &QsciScintillaBase::SCN_CHARADDED, this, &EditorControl::characterTyped);
    connect(m_sci, &QsciScintillaBase::SCN_DWELLSTART, this, [this](int position, int x, int y) {
        if (position >= 0)
            emit hoverStarted(position, viewport()->mapToGlobal(QPoint(x, y)));
    });
    connect(m_sci, &QsciScintillaBase::SCN_DWELLEND, this,
            [this](int, int, int) { emit hoverEnded(); });
    m_sci->SendScintilla(B::SCI_INDICSETSTYLE, static_cast<unsigned long>(kSquiggleIndicator),
                         static_cast<long>(B::INDIC_SQUIGGLE));
    m_sci->SendScintilla(B::SCI_INDICSETFORE, static_cast<unsigned long>(kSquiggleIndicator),
                         0x0000D0l);
    m_sci->SendScintilla(B::SCI_MARKERDEFINE, static_cast<unsigned long>(kProblemMarker),
                         static_cast<long>(B::SC_MARK_CIRCLE));
    m_sci->SendScintilla(B::SCI_MARKERSETBACK, static_cast<unsigned long>(kProblemMarker),
                         0x0000D0l);
    m_sci->SendScintilla(B::SCI_MARKERDEFINE, static_cast<unsigned long>(kCompileErrorMarker),
                         static_cast<long>(B::SC_MARK_SHORTARROW));
    m_sci->SendScintilla(B::SCI_MARKERSETBACK, static_cast<unsigned long>(kCompileErrorMarker),
                         0x0060FFl);
    m_sci->SendScintilla(B::SCI_SETMARGINTYPEN, kMarkMargin,
                         static_cast<long>(B::SC_MARGIN_SYMBOL));
    m_sci->SendScintilla(B::SCI_SETMARGINMASKN, kMarkMargin,
                         static_cast<long>((1 << kProblemMarker) | (1 << kCompileErrorMarker)));
    connect(m_sci, &QsciScintillaBase::SCN_ZOOM, this, [this] {
        m_numberDigits = 0;
        updateNumberMargin();
        applyMarginLooks();
        emit zoomChanged();
    });
    m_sci->SendScintilla(B::SCI_MARKERDEFINE, static_cast<unsigned long>(kBookmarkMarker),
                         static_cast<long>(B::SC_MARK_BOOKMARK));
    m_sci->SendScintilla(B::SCI_SETMARGINTYPEN, kBookmarkMargin,
                         static_cast<long>(B::SC_MARGIN_SYMBOL));
    m_sci->SendScintilla(B::SCI_SETMARGINMASKN, kBookmarkMargin, 1l << kBookmarkMarker);
    m_sci->SendScintilla(B::SCI_SETMARGINTYPEN, kFoldMargin,
                         static_cast<long>(B::SC_MARGIN_SYMBOL));
    m_sci->SendScintilla(B::SCI_SETMARGINMASKN, kFoldMargin,
                         static_cast<long>(static_cast<unsigned int>(B::SC_MASK_FOLDERS)));
    m_sci->SendScintilla(B::SCI_SETMARGINSENSITIVEN, kFoldMargin, 1l);
    m_sci->SendScintilla(B::SCI_SETMARGINWIDTHN, kFoldMargin, 0l);
    const std::pair<int, int> foldMarks[] = {
        {B::SC_MARKNUM_FOLDEROPEN, B::SC_MARK_BOXMINUS},
        {B::SC_MARKNUM_FOLDER, B::SC_MARK_BOXPLUS},
        {B::SC_MARKNUM_FOLDERSUB, B::SC_MARK_VLINE},
        {B::SC_MARKNUM_FOLDERTAIL, B::SC_MARK_LCORNER},
        {B::SC_MARKNUM_FOLDEREND, B::SC_MARK_BOXPLUSCONNECTED},
        {B::SC_MARKNUM_FOLDEROPENMID, B::SC_MARK_BOXMINUSCONNECTED},
        {B::SC_MARKNUM_FOLDERMIDTAIL, B::SC_MARK_TCORNER}};
    for (const auto& [marker, symbol] : foldMarks)
        m_sci->SendScintilla(B::SCI_MARKERDEFINE, static_cast<unsigned long>(marker),
                             static_cast<long>(symbol));
    // The component folds on a click in the margin, shows a line that is
    // moved into view, and unfolds a fold whose header goes away.
    m_sci->SendScintilla(B::SCI_SETAUTOMATICFOLD,
                         static_cast<unsigned long>(B::SC_AUTOMATICFOLD_SHOW |
                                                    B::SC_AUTOMATICFOLD_CLICK |
                                                    B::SC_AUTOMATICFOLD_CHANGE));
    m_sci->SendScintilla(B::SCI_SETFOLDFLAGS,
                         static_cast<unsigned long>(B::SC_FOLDFLAG_LINEAFTER_CONTRACTED));
    connect(m_sci, qOverload<const char*, int, int, int>(&QsciScintillaBase::SCN_AUTOCSELECTION),
            this, &EditorControl::completionChosen);
    applyStyle();
}

bool EditorControl::event(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QWidget::event(event);
    if (event == m_passedOn) {
        m_passedOn = nullptr;
        return QWidget::event(event);
    }
    // A key sent to the control itself rather than to the focus: the component
    // takes it here, after the filters that watch its keys, as if it had been
    // sent there; what it leaves goes on to the window from here. Sending it on
    // instead would look for shortcuts a second time.
    for (auto it = m_keyFilters.crbegin(); it != m_keyFilters.crend(); ++it)
        if (*it && (*it)->eventFilter(m_sci, event))
            return true;
    const bool done = static_cast<QObject*>(m_sci)->event(event);
    m_passedOn = nullptr;
    return done;
}

QsciScintillaBase* EditorControl::component() const {
    return m_sci;
}

void EditorControl::cut() {
    m_sci->cut();
}

void EditorControl::copy() {
    m_sci->copy();
}

void EditorControl::paste() {
    m_sci->paste();
}

EditorControl* EditorControl::ofFocusWidget(QWidget* widget) {
    auto* control = widget ? qobject_cast<EditorControl*>(widget->parentWidget()) : nullptr;
    return control && control->m_sci == widget ? control : nullptr;
}

bool EditorControl::isReadOnly() const {
    return m_sci->isReadOnly();
}

void EditorControl::setReadOnly(bool on) {
    m_sci->setReadOnly(on);
}

bool EditorControl::isUtf8() const {
    return m_sci->isUtf8();
}

void EditorControl::ensureCursorVisible() {
    m_sci->ensureCursorVisible();
}

QWidget* EditorControl::viewport() const {
    return m_sci->viewport();
}

void EditorControl::installKeyFilter(QObject* filter) {
    m_sci->installEventFilter(filter);
    m_keyFilters.append(filter);
}

QsciLexer* EditorControl::lexer() const {
    return m_sci->lexer();
}

const EditorControl* EditorControl::ofLexer(const QsciLexer* lexer) {
    const QsciScintilla* component = lexer ? lexer->editor() : nullptr;
    const auto* control =
        component ? qobject_cast<const EditorControl*>(component->parent()) : nullptr;
    return control && control->m_sci == component ? control : nullptr;
}

void EditorControl::styleAll() {
    m_sci->recolor();
}

void EditorControl::onModified(int position, int modificationType, const char*, int length, int,
                               int, int, int, int, int) {
    if (!(modificationType & (B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE)))
        return;
    ++m_textVersion;
    {
        const bool inserting = modificationType & B::SC_MOD_BEFOREINSERT;
        emit editing(position, inserting ? 0 : length, inserting ? length : 0);
    }
    if (QAccessible::isActive())
        noteAccessibleEdit(modificationType & B::SC_MOD_BEFOREINSERT, position, length);
    if (m_lowestChange < 0 || position < m_lowestChange)
        m_lowestChange = position;
    // A few changes between two readers' turns are kept; more (a replace of
    // everything) say that any byte may have changed.
    constexpr size_t kEditsKept = 256;
    if (m_editsKnown && m_edits.size() < kEditsKept) {
        const bool insert = modificationType & B::SC_MOD_BEFOREINSERT;
        m_edits.push_back({position, insert ? 0 : length, insert ? length : 0});
    } else {
        m_editsKnown = false;
        m_edits.clear();
    }
    if (!m_changePending) {
        m_changePending = true;
        // Edits that do not pass through this class (paste, drag and drop) are
        // announced as soon as control returns to the event loop.
        QTimer::singleShot(0, this, [this] { flushChange(); });
    }
}

void EditorControl::flushChange() {
    // The part of a text loaded so far is no change: endLoad announces the
    // whole, and abortLoad the previous text, unchanged.
    if (isLoading())
        return;
    if (m_changePending) {
        m_changePending = false;
        m_contentChanged = true;
        if (m_font.strikeout)
            refillStrikeout();
        if (m_lineNumbers)
            updateNumberMargin();
        if (!m_accessibleEdits.empty())
            sendAccessibleEdits();
        emit changed();
    }
    checkCaret();
}

void EditorControl::checkCaret() {
    const int64_t caret = m_sci->SendScintilla(B::SCI_GETCURRENTPOS);
    const int64_t anchor = m_sci->SendScintilla(B::SCI_GETANCHOR);
    if (caret != m_lastCaret || anchor != m_lastAnchor || m_contentChanged) {
        m_lastCaret = caret;
        m_lastAnchor = anchor;
        m_contentChanged = false;
        if (QAccessible::isActive())
            announceCaret(caret, anchor);
        const int line = lineOf(caret);
        const bool steady = lineEnd(line) - lineStart(line) > kSteadyCaretLine;
        if (steady != m_steadyCaret) {
            m_steadyCaret = steady;
            m_sci->SendScintilla(B::SCI_SETCARETPERIOD,
                                 static_cast<unsigned long>(steady ? 0 : m_caretPeriod));
        }
        emit caretMoved();
    }
}

void EditorControl::onUpdateUi(int) {
    flushChange();
    lightBraces(m_sci, m_braceMatch);
}

bool EditorControl::keyTakenFirst(QKeyEvent* event) {
    if (m_chooseCaretX) {
        m_chooseCaretX = false;
        m_sci->SendScintilla(B::SCI_CHOOSECARETX);
    }
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (isReadOnly())
        return false;
    const bool taken = (event->key() == Qt::Key_Tab && mods == Qt::NoModifier && tabTakenFirst()) ||
                       ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                        mods == Qt::NoModifier && !columnSelection() && newLineTakenFirst());
    if (taken)
        event->accept();
    return taken;
}

bool EditorControl::tabTakenFirst() {
    if (m_indentWithTabs) {
        replaceSelection("\t");
        return true;
    }
    const long column =
        m_sci->SendScintilla(B::SCI_GETCOLUMN, static_cast<unsigned long>(selStart()));
    replaceSelection(std::string(size_t(m_tabWidth - column % m_tabWidth), ' '));
    return true;
}

bool EditorControl::newLineTakenFirst() {
    if (!m_autoIndent || completionListShown())
        return false;
    // The blanks and tabs that start the line, as far as the selection start.
    const int64_t start = selStart();
    const int64_t lineBegin = lineStart(lineOf(start));
    const std::string_view before = rangeView(lineBegin, start);
    const size_t blanks = std::min(before.find_first_not_of(" \t"), before.size());
    replaceSelection("\r\n" + std::string(before.substr(0, blanks)));
    ensureCursorVisible();
    return true;
}

void EditorControl::releaseShortcuts(const QList<QKeySequence>& shortcuts) {
    QsciCommandSet* commands = m_sci->standardCommands();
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
    m_sci->SendScintilla(B::SCI_SETMODEVENTMASK, B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE);
    m_sci->SendScintilla(B::SCI_SETCODEPAGE, static_cast<unsigned long>(utf8 ? B::SC_CP_UTF8 : 0));
    m_sci->SendScintilla(B::SCI_SETEOLMODE, static_cast<unsigned long>(B::SC_EOL_CRLF));
    m_sci->SendScintilla(B::SCI_SETTABWIDTH, static_cast<unsigned long>(m_tabWidth));
    m_sci->SendScintilla(B::SCI_SETUSETABS, static_cast<unsigned long>(m_indentWithTabs));
}

void EditorControl::beginLoad(size_t sizeHint, bool utf8) {
    m_heldCr = false;
    m_breaks = LineBreakCounter();
    m_unsizedLoad = sizeHint;
    ++m_textVersion;
    m_editsKnown = false;
    m_lowestChange = 0;
    // The text goes into a new document, which replaces the shown one only
    // when the whole load succeeded. The code page is set while it is empty,
    // since changing it afterwards makes the component scan the whole text.
    m_previousDocument = reinterpret_cast<void*>(m_sci->SendScintilla(B::SCI_GETDOCPOINTER));
    m_previousAnchor = m_sci->SendScintilla(B::SCI_GETANCHOR);
    m_previousCaret = m_sci->SendScintilla(B::SCI_GETCURRENTPOS);
    m_previousFirstLine = m_sci->SendScintilla(B::SCI_GETFIRSTVISIBLELINE);
    m_previousX = m_sci->SendScintilla(B::SCI_GETXOFFSET);
    m_sci->SendScintilla(B::SCI_ADDREFDOCUMENT, 0ul,
                         static_cast<long>(reinterpret_cast<intptr_t>(m_previousDocument)));
    // Huge texts keep no style bytes: that halves their memory.
    const long options = sizeHint > kStylelessBytes ? B::SC_DOCUMENTOPTION_STYLES_NONE
                                                    : B::SC_DOCUMENTOPTION_DEFAULT;
    // Room for typing: once its gap is used up the component moves the whole
    // text to a new buffer, a stall of a tenth of a second at 100 MB, with
    // both buffers held meanwhile. A sixty-fourth more (at most 16 MB) lasts
    // for any typing and for most pastes.
    const size_t room = std::min(sizeHint / 64, size_t(16) << 20) + 64;
    const long fresh = m_sci->SendScintilla(B::SCI_CREATEDOCUMENT,
                                            static_cast<unsigned long>(sizeHint + room), options);
    m_sci->SendScintilla(B::SCI_SETDOCPOINTER, 0ul, fresh);
    m_sci->SendScintilla(B::SCI_RELEASEDOCUMENT, 0ul, fresh);
    applyDocumentSettings(utf8);
    m_sci->SendScintilla(B::SCI_SETUNDOCOLLECTION, static_cast<unsigned long>(0));
    // With wrap on, the component wraps every appended piece at once; wrapped
    // after the load, it wraps what is shown and the rest while idle.
    if (m_wrapping)
        m_sci->SendScintilla(B::SCI_SETWRAPMODE, static_cast<unsigned long>(B::SC_WRAP_NONE));
}

void EditorControl::appendRaw(std::string_view bytes) {
    if (!bytes.empty())
        m_sci->SendScintilla(B::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()),
                             bytes.data());
}

void EditorControl::appendLoad(std::string_view chunk) {
    if (chunk.empty())
        return;
    // Counting the breaks is the pass that tells whether the chunk needs
    // converting; it keeps a CR at the end for the next chunk as well.
    const size_t loneBefore = m_breaks.loneCr() + m_breaks.loneLf();
    m_breaks.feed(chunk);
    if (m_unsizedLoad > 0)
        sizeLineIndex(chunk.size());
    const bool crLfOnly = m_breaks.loneCr() + m_breaks.loneLf() == loneBefore;
    std::string joined;
    if (m_heldCr && crLfOnly) {
        // The CR is the first half of a CR LF: it goes first on its own,
        // rather than in a copy of the chunk.
        appendRaw("\r");
        m_heldCr = false;
    } else if (m_heldCr) {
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
    if (crLfOnly)
        appendRaw(chunk);
    else
        appendRaw(toCrLf(chunk));
}

// Room in the index of line starts for the lines the whole text will likely
// have, judged from its first piece with a quarter to spare: the index grows
// by copying itself into a larger one, a tenth of a second each time at tens
// of millions of lines. Room asked for and not used costs address space only.
void EditorControl::sizeLineIndex(size_t firstPiece) {
    const size_t size = std::exchange(m_unsizedLoad, 0);
    if (size < kSizedLineIndex)
        return;
    const size_t lines = m_breaks.crLf() + m_breaks.loneCr() + m_breaks.loneLf();
    const double expected = double(lines) / double(firstPiece) * double(size) * 1.25;
    const size_t room = std::min(size_t(expected) + 1024, size / 4);
    m_sci->SendScintilla(kAllocateLines, static_cast<unsigned long>(room));
}

void EditorControl::endLoad() {
    if (m_heldCr)
        appendRaw("\r\n");
    m_heldCr = false;
    m_breaks.finish();
    m_lineBreakStyle = m_breaks.style();
    m_longestLoadedLine = m_breaks.longestLine();
    m_sci->SendScintilla(B::SCI_SETUNDOCOLLECTION, 1);
    m_sci->SendScintilla(B::SCI_EMPTYUNDOBUFFER);
    m_sci->SendScintilla(B::SCI_SETSAVEPOINT);
    if (m_wrapping)
        m_sci->SendScintilla(B::SCI_SETWRAPMODE, static_cast<unsigned long>(B::SC_WRAP_WORD));
    // Caret and view to the start without a scroll to the caret: that would
    // lay out the whole first line, seconds for a line of megabytes.
    m_sci->SendScintilla(B::SCI_SETEMPTYSELECTION, 0ul);
    m_chooseCaretX = true;
    m_sci->SendScintilla(B::SCI_SETFIRSTVISIBLELINE, 0ul);
    m_sci->SendScintilla(B::SCI_SETXOFFSET, 0ul);
    m_sci->SendScintilla(B::SCI_RELEASEDOCUMENT, 0ul,
                         static_cast<long>(reinterpret_cast<intptr_t>(m_previousDocument)));
    m_previousDocument = nullptr;
    // A screen reader hears the start of the new text. Its offsets are ready
    // now, as part of the load, so that no question of the reader's waits
    // for a pass over the whole text.
    if (QAccessible::isActive()) {
        m_accessibleEdits.push_back({true, 0, unitsText(0, textLength()), -1, 0});
        keepLineUnits();
    }
    m_sci->viewport()->update();
    m_changePending = true;
    flushChange();
    emit loaded();
}

void EditorControl::abortLoad() {
    m_heldCr = false;
    ++m_textVersion;
    m_editsKnown = false;
    if (m_wrapping)
        m_sci->SendScintilla(B::SCI_SETWRAPMODE, static_cast<unsigned long>(B::SC_WRAP_WORD));
    m_sci->SendScintilla(B::SCI_SETDOCPOINTER, 0ul,
                         static_cast<long>(reinterpret_cast<intptr_t>(m_previousDocument)));
    m_sci->SendScintilla(B::SCI_RELEASEDOCUMENT, 0ul,
                         static_cast<long>(reinterpret_cast<intptr_t>(m_previousDocument)));
    m_previousDocument = nullptr;
    m_accessibleEdits.clear();
    applyDocumentSettings(m_sci->SendScintilla(B::SCI_GETCODEPAGE) == B::SC_CP_UTF8);
    // Taking the document back put the caret and view at the start; neither
    // call scrolls, which would lay out the caret's whole line.
    m_sci->SendScintilla(B::SCI_SETANCHOR, static_cast<unsigned long>(m_previousAnchor));
    m_sci->SendScintilla(B::SCI_SETCURRENTPOS, static_cast<unsigned long>(m_previousCaret));
    m_sci->SendScintilla(B::SCI_SETFIRSTVISIBLELINE,
                         static_cast<unsigned long>(m_previousFirstLine));
    m_sci->SendScintilla(B::SCI_SETXOFFSET, static_cast<unsigned long>(m_previousX));
    m_sci->viewport()->update();
    // The shown text is the one from before: nothing changed.
    m_changePending = false;
    checkCaret();
}

void EditorControl::loadText(std::string_view bytes) {
    beginLoad(bytes.size(), isValidUtf8(bytes));
    appendLoad(bytes);
    endLoad();
}

bool EditorControl::loadFile(const std::string& path, QString* reason,
                             const ProgressCallback& progress) {
    QFile file;
    auto fail = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Only a regular file, opened by its bytes; see openRegularFile.
    if (!fsys::openRegularFile(path, file, reason))
        return false;
    // One pass: each chunk is checked for UTF-8 as it is appended. The text
    // is taken for UTF-8 from the start, since setting the code page of an
    // empty document costs nothing; only a text that turns out otherwise pays
    // for changing it once it is all there.
    std::vector<char> buffer(kLoadChunk);
    Utf8Checker checker;
    bool begun = false;
    while (true) {
        const qint64 got = file.read(buffer.data(), qint64(buffer.size()));
        if (got < 0) {
            if (begun)
                abortLoad();
            return fail(file.errorString());
        }
        if (got == 0)
            break;
        const std::string_view piece(buffer.data(), size_t(got));
        if (!begun) {
            // Two- and four-byte text would be shown as bytes and its breaks
            // written back half converted.
            if (const char* wide = wideUnicodeEncoding(piece))
                return fail(QString::fromLatin1(wide) + QStringLiteral(" text is not supported"));
            beginLoad(size_t(file.size()), true);
            begun = true;
        }
        checker.feed(piece);
        appendLoad(piece);
        if (!reportProgress(progress, uint64_t(file.pos()), uint64_t(file.size()))) {
            abortLoad();
            return false;
        }
    }
    if (!begun)
        beginLoad(0, true);
    if (!checker.finish())
        m_sci->SendScintilla(B::SCI_SETCODEPAGE, 0ul);
    endLoad();
    return true;
}

void EditorControl::clearText() {
    loadText({});
}

// Reading ---------------------------------------------------------------------

int64_t EditorControl::textLength() const {
    return m_sci->SendScintilla(B::SCI_GETLENGTH);
}

std::string_view EditorControl::textView() const {
    const int64_t n = textLength();
    if (n == 0)
        return {};
    const char* p =
        static_cast<const char*>(m_sci->SendScintillaPtrResult(B::SCI_GETCHARACTERPOINTER));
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
    const char* p = reinterpret_cast<const char*>(m_sci->SendScintilla(
        B::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), static_cast<long>(to - from)));
    return std::string_view(p, size_t(to - from));
}

bool EditorControl::takeEdits(std::vector<Edit>& edits) {
    edits.clear();
    edits.swap(m_edits);
    return std::exchange(m_editsKnown, true);
}

std::pair<std::string_view, std::string_view> EditorControl::textPieces() const {
    const int64_t gap =
        std::clamp<int64_t>(m_sci->SendScintilla(B::SCI_GETGAPPOSITION), 0, textLength());
    return {rangeView(0, gap), rangeView(gap, textLength())};
}

int EditorControl::lineCount() const {
    const int n = int(m_sci->SendScintilla(B::SCI_GETLINECOUNT));
    if (n > 0 && m_sci->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(n - 1)) ==
                     textLength())
        return n - 1;
    return n;
}

std::string EditorControl::lineText(int line) const {
    if (line < 0 || line >= int(m_sci->SendScintilla(B::SCI_GETLINECOUNT)))
        return {};
    const int64_t start =
        m_sci->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const int64_t end =
        m_sci->SendScintilla(B::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    return rangeText(start, end);
}

int64_t EditorControl::lineStart(int line) const {
    if (line < 0)
        return 0;
    if (line >= int(m_sci->SendScintilla(B::SCI_GETLINECOUNT)))
        return textLength();
    return m_sci->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

int64_t EditorControl::lineEnd(int line) const {
    if (line < 0)
        return 0;
    if (line >= int(m_sci->SendScintilla(B::SCI_GETLINECOUNT)))
        return textLength();
    return m_sci->SendScintilla(B::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
}

int EditorControl::lineAt(int64_t position) const {
    return int(m_sci->SendScintilla(B::SCI_LINEFROMPOSITION,
                                    static_cast<unsigned long>(normalisePosition(position))));
}

// Selection -------------------------------------------------------------------

int64_t EditorControl::normalisePosition(int64_t position) const {
    const int64_t n = textLength();
    position = std::clamp<int64_t>(position, 0, n);
    if (position > 0 && position < n &&
        m_sci->SendScintilla(B::SCI_GETCHARAT, static_cast<unsigned long>(position - 1)) == '\r' &&
        m_sci->SendScintilla(B::SCI_GETCHARAT, static_cast<unsigned long>(position)) == '\n')
        ++position;
    return position;
}

// The ends of the main piece. Of a column selection, the component's own
// selection start and end are the column's corners, whose text between is not
// what a replacement of the selection replaces.
std::pair<int64_t, int64_t> EditorControl::mainPiece() const {
    const unsigned long main =
        static_cast<unsigned long>(m_sci->SendScintilla(B::SCI_GETMAINSELECTION));
    return {m_sci->SendScintilla(B::SCI_GETSELECTIONNSTART, main),
            m_sci->SendScintilla(B::SCI_GETSELECTIONNEND, main)};
}

int64_t EditorControl::selStart() const {
    return mainPiece().first;
}

int64_t EditorControl::selLength() const {
    const auto [start, end] = mainPiece();
    return end - start;
}

void EditorControl::setSelStart(int64_t position) {
    m_sci->SendScintilla(B::SCI_SETEMPTYSELECTION,
                         static_cast<unsigned long>(normalisePosition(position)));
    m_chooseCaretX = true;
    flushChange();
}

void EditorControl::setSelLength(int64_t length) {
    const int64_t start = selStart();
    const int64_t end = normalisePosition(start + std::max<int64_t>(length, 0));
    m_sci->SendScintilla(B::SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(end));
    m_chooseCaretX = true;
    flushChange();
}

void EditorControl::selectRange(int64_t start, int64_t length) {
    setSelStart(start);
    setSelLength(length);
}

std::string EditorControl::selectedText() const {
    const auto [start, end] = mainPiece();
    return rangeText(start, end);
}

void EditorControl::replaceSelection(std::string_view bytes) {
    const std::string converted = isCrLfOnly(bytes) ? std::string(bytes) : toCrLf(bytes);
    m_sci->SendScintilla(B::SCI_TARGETFROMSELECTION);
    m_sci->SendScintilla(B::SCI_REPLACETARGET, static_cast<unsigned long>(converted.size()),
                         converted.data());
    const int64_t end = m_sci->SendScintilla(B::SCI_GETTARGETEND);
    m_sci->SendScintilla(B::SCI_GOTOPOS, static_cast<unsigned long>(end));
    m_chooseCaretX = true;
    flushChange();
}

bool EditorControl::columnSelection() const {
    return m_sci->SendScintilla(B::SCI_GETSELECTIONS) > 1;
}

std::vector<std::pair<int64_t, int64_t>> EditorControl::selectionPieces() const {
    const unsigned long n = static_cast<unsigned long>(m_sci->SendScintilla(B::SCI_GETSELECTIONS));
    std::vector<std::pair<int64_t, int64_t>> pieces;
    pieces.reserve(n);
    for (unsigned long i = 0; i < n; ++i) {
        const int64_t start = m_sci->SendScintilla(B::SCI_GETSELECTIONNSTART, i);
        pieces.emplace_back(start, m_sci->SendScintilla(B::SCI_GETSELECTIONNEND, i) - start);
    }
    std::sort(pieces.begin(), pieces.end());
    return pieces;
}

void EditorControl::replacePieces(const std::vector<std::string>& texts) {
    const auto pieces = selectionPieces();
    if (texts.size() != pieces.size())
        return;
    std::vector<std::string> converted;
    converted.reserve(texts.size());
    bool sameLengths = true;
    for (size_t i = 0; i < texts.size(); ++i) {
        converted.push_back(isCrLfOnly(texts[i]) ? texts[i] : toCrLf(texts[i]));
        sameLengths = sameLengths && int64_t(converted[i].size()) == pieces[i].second;
    }
    // The component moves the pieces while their texts change: the selection
    // is put back from what it was.
    const HeldSelection held = holdSelection(*m_sci);
    bool changed = false;
    beginUndoStep();
    // From the last piece up, so that the pieces above keep their places.
    for (size_t i = pieces.size(); i-- > 0;) {
        const auto [start, length] = pieces[i];
        if (rangeView(start, start + length) == converted[i])
            continue;
        m_sci->SendScintilla(B::SCI_SETTARGETRANGE, static_cast<unsigned long>(start),
                             static_cast<long>(start + length));
        m_sci->SendScintilla(B::SCI_REPLACETARGET, static_cast<unsigned long>(converted[i].size()),
                             converted[i].data());
        changed = true;
    }
    if (changed) {
        if (sameLengths)
            restoreSelection(*m_sci, held);
        else
            m_sci->SendScintilla(
                B::SCI_SETEMPTYSELECTION,
                static_cast<unsigned long>(pieces[0].first + int64_t(converted[0].size())));
        m_chooseCaretX = true;
    }
    endUndoStep();
}

int EditorControl::caretLine() const {
    return int(m_sci->SendScintilla(
        B::SCI_LINEFROMPOSITION,
        static_cast<unsigned long>(m_sci->SendScintilla(B::SCI_GETSELECTIONEND))));
}

int EditorControl::caretColumn() const {
    const int64_t end = m_sci->SendScintilla(B::SCI_GETSELECTIONEND);
    const int line =
        int(m_sci->SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)));
    return int(end -
               m_sci->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
}

int EditorControl::caretCharacterColumn() const {
    const int64_t end = m_sci->SendScintilla(B::SCI_GETSELECTIONEND);
    const int line =
        int(m_sci->SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)));
    return int(characterCount(
        m_sci->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)), end));
}

int64_t EditorControl::characterCount(int64_t from, int64_t to) const {
    from = std::clamp<int64_t>(from, 0, textLength());
    to = std::clamp<int64_t>(to, from, textLength());
    // The component walks an 8-bit text a byte at a time too.
    if (m_sci->SendScintilla(B::SCI_GETCODEPAGE) != B::SC_CP_UTF8)
        return to - from;
    // It walks UTF-8 a character at a time, 28 ms for a line of 5 MB on every
    // keystroke; an ASCII byte is a character of its own, so the ASCII ahead
    // is counted here, read on either side of the gap so that nothing moves.
    const int64_t gap = std::clamp<int64_t>(m_sci->SendScintilla(B::SCI_GETGAPPOSITION), from, to);
    int64_t ascii = int64_t(asciiPrefix(rangeView(from, gap)));
    if (from + ascii == gap)
        ascii += int64_t(asciiPrefix(rangeView(gap, to)));
    if (from + ascii == to)
        return ascii;
    return ascii + m_sci->SendScintilla(B::SCI_COUNTCHARACTERS,
                                        static_cast<unsigned long>(from + ascii),
                                        static_cast<long>(to));
}

int64_t EditorControl::positionAfterCharacters(int64_t from, int64_t count) const {
    const int64_t length = textLength();
    from = std::clamp<int64_t>(from, 0, length);
    // A character is at least one byte: a count that reaches as many bytes
    // reaches the end, with no walk.
    if (count >= length - from)
        return length;
    if (count <= -from)
        return 0;
    if (count == 0 || m_sci->SendScintilla(B::SCI_GETCODEPAGE) != B::SC_CP_UTF8)
        return from + count;
    const int64_t position = m_sci->SendScintilla(
        B::SCI_POSITIONRELATIVE, static_cast<unsigned long>(from), static_cast<long>(count));
    // The component answers 0 for a walk that runs off either end.
    return position > 0 ? position : (count > 0 ? length : 0);
}

int64_t EditorControl::findText(std::string_view what, int64_t from, int64_t to, bool matchCase,
                                bool wholeWord, int64_t* end) const {
    const int64_t n = textLength();
    from = std::clamp<int64_t>(from, 0, n);
    to = std::clamp<int64_t>(to, 0, n);
    if (what.empty())
        return -1;
    if (from > to) {
        // Backwards, as the component searches; it folds ASCII letters only.
        if (!matchCase && casefold::foldsBeyondAscii(what, isUtf8()))
            return -1;
        int flags = 0;
        if (matchCase)
            flags |= B::SCFIND_MATCHCASE;
        if (wholeWord)
            flags |= B::SCFIND_WHOLEWORD;
        m_sci->SendScintilla(B::SCI_SETTARGETRANGE, static_cast<unsigned long>(from),
                             static_cast<long>(to));
        m_sci->SendScintilla(B::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
        const int64_t at = m_sci->SendScintilla(
            B::SCI_SEARCHINTARGET, static_cast<unsigned long>(what.size()), what.data());
        if (end && at >= 0)
            *end = m_sci->SendScintilla(B::SCI_GETTARGETEND);
        return at;
    }
    int64_t at = -1;
    findAll(what, from, to, matchCase, wholeWord, [&](int64_t start, int64_t stop) {
        at = start;
        if (end)
            *end = stop;
        return false;
    });
    return at;
}

int64_t EditorControl::findAll(std::string_view what, int64_t from, int64_t to, bool matchCase,
                               bool wholeWord,
                               const std::function<bool(int64_t, int64_t)>& found) const {
    const auto [before, after] = textPieces();
    const piecesearch::Pieces text{before, after};
    from = std::clamp<int64_t>(from, 0, text.size());
    to = std::clamp<int64_t>(to, 0, text.size());
    if (what.empty() || from >= to)
        return 0;
    // The two pieces on either side of the component's gap are read where
    // they lie. Case-blind, a text that only ASCII letters can match is
    // searched with those folded; any other goes through the full folding,
    // in which one character may match another up to four bytes long. An
    // ASCII find text matches beyond ASCII only through the two characters
    // that fold into it, LONG S and KELVIN SIGN: a range without them needs
    // no more than ASCII folding.
    bool full = !matchCase && casefold::foldsBeyondAscii(what, isUtf8());
    if (full && std::all_of(what.begin(), what.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        full = piecesearch::contains(text, from, to, "\xc5\xbf") ||
               piecesearch::contains(text, from, to, "\xe2\x84\xaa");
    std::optional<piecesearch::BytePattern> bytes;
    std::optional<casefold::Pattern> folded;
    piecesearch::Finder finder;
    size_t reach = what.size();
    if (full) {
        folded.emplace(what, isUtf8(),
                       [](char32_t c) -> char32_t { return QChar::toCaseFolded(c); });
        finder = [&](std::string_view piece, size_t at) { return folded->find(piece, at); };
        reach = 4 * what.size();
    } else {
        bytes.emplace(what, !matchCase);
        finder = [&](std::string_view piece, size_t at) { return bytes->find(piece, at); };
    }
    // Whole words as the component's own search takes them.
    piecesearch::Accept isWord;
    if (wholeWord)
        isWord = [this](int64_t start, int64_t stop) {
            return m_sci->SendScintilla(B::SCI_ISRANGEWORD, static_cast<unsigned long>(start),
                                        static_cast<long>(stop)) != 0;
        };
    int64_t count = 0;
    for (int64_t start = 0, stop = 0;
         piecesearch::findFirst(text, from, to, reach, finder, isWord, start, stop);) {
        ++count;
        if (!found(start, stop))
            break;
        from = stop;
    }
    return count;
}

// Completion list ---------------------------------------------------------------

namespace {
constexpr char kCompletionSeparator = '\n';
}

void EditorControl::setUpCompletionList(std::string_view stops) {
    m_sci->SendScintilla(B::SCI_AUTOCSETSEPARATOR,
                         static_cast<unsigned long>(kCompletionSeparator));
    m_sci->SendScintilla(B::SCI_AUTOCSETIGNORECASE, 1ul);
    m_sci->SendScintilla(B::SCI_AUTOCSETCASEINSENSITIVEBEHAVIOUR,
                         static_cast<unsigned long>(B::SC_CASEINSENSITIVEBEHAVIOUR_IGNORECASE));
    m_sci->SendScintilla(B::SCI_AUTOCSETCHOOSESINGLE, 0ul);
    m_sci->SendScintilla(B::SCI_AUTOCSETAUTOHIDE, 1ul);
    m_sci->SendScintilla(B::SCI_AUTOCSETCANCELATSTART, 1ul);
    m_sci->SendScintilla(B::SCI_AUTOCSETDROPRESTOFWORD, 0ul);
    m_sci->SendScintilla(B::SCI_AUTOCSETFILLUPS, 0ul, "");
    m_sci->SendScintilla(B::SCI_AUTOCSETORDER, static_cast<unsigned long>(B::SC_ORDER_PRESORTED));
    m_sci->SendScintilla(B::SCI_AUTOCSTOPS, 0ul, std::string(stops).c_str());
}

void EditorControl::showCompletionList(int64_t typed, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty())
            list.push_back(kCompletionSeparator);
        list += name;
    }
    m_sci->SendScintilla(B::SCI_AUTOCSHOW, static_cast<unsigned long>(typed), list.c_str());
    // The component's list, made as it is first shown, is named for screen readers.
    for (QListWidget* shown : m_sci->findChildren<QListWidget*>())
        if (shown->accessibleName().isEmpty())
            shown->setAccessibleName(QStringLiteral("Completions"));
}

bool EditorControl::completionListShown() const {
    return m_sci->SendScintilla(B::SCI_AUTOCACTIVE) != 0;
}

void EditorControl::closeCompletionList() {
    m_sci->SendScintilla(B::SCI_AUTOCCANCEL);
}

void EditorControl::takeCompletion() {
    m_sci->SendScintilla(B::SCI_AUTOCCOMPLETE);
}

// Styles ------------------------------------------------------------------------

EditorControl::StyleLook EditorControl::styleLook(int style) const {
    const auto s = static_cast<unsigned long>(style);
    StyleLook look;
    look.foreground = int(m_sci->SendScintilla(B::SCI_STYLEGETFORE, s));
    look.background = int(m_sci->SendScintilla(B::SCI_STYLEGETBACK, s));
    char name[256] = {};
    m_sci->SendScintilla(B::SCI_STYLEGETFONT, s, name);
    look.font = name;
    look.points = int(m_sci->SendScintilla(B::SCI_STYLEGETSIZE, s));
    return look;
}

int EditorControl::styleAt(int64_t position) const {
    return int(m_sci->SendScintilla(B::SCI_GETSTYLEAT, static_cast<unsigned long>(position)));
}

int64_t EditorControl::styledEnd() const {
    return m_sci->SendScintilla(B::SCI_GETENDSTYLED);
}

bool EditorControl::keepsStyles() const {
    return !(m_sci->SendScintilla(B::SCI_GETDOCUMENTOPTIONS) & B::SC_DOCUMENTOPTION_STYLES_NONE);
}

int EditorControl::lineTotal() const {
    return int(m_sci->SendScintilla(B::SCI_GETLINECOUNT));
}

int EditorControl::lineOf(int64_t position) const {
    return int(m_sci->SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
}

std::pair<int, int> EditorControl::linesOnScreen() const {
    const long top = m_sci->SendScintilla(B::SCI_GETFIRSTVISIBLELINE);
    const long shown = m_sci->SendScintilla(B::SCI_LINESONSCREEN);
    return {int(m_sci->SendScintilla(B::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(top))),
            int(m_sci->SendScintilla(B::SCI_DOCLINEFROMVISIBLE,
                                     static_cast<unsigned long>(top + shown + 1)))};
}

// Geometry and selections ---------------------------------------------------------

QRect EditorControl::characterCell(int64_t position) const {
    const auto at = [this](int message, int64_t pos) {
        return int(m_sci->SendScintilla(message, 0ul, static_cast<long>(pos)));
    };
    const int top = at(B::SCI_POINTYFROMPOSITION, position);
    return QRect(QPoint(at(B::SCI_POINTXFROMPOSITION, position), top),
                 QPoint(at(B::SCI_POINTXFROMPOSITION, position + 1) - 1,
                        top + int(m_sci->SendScintilla(B::SCI_TEXTHEIGHT, 0ul)) - 1));
}

int EditorControl::lineNumberWidth() const {
    return int(m_sci->SendScintilla(B::SCI_GETMARGINWIDTHN, 0ul));
}

void EditorControl::selectPieces(const std::vector<std::pair<int64_t, int64_t>>& pieces,
                                 size_t main) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto [start, length] = pieces[i];
        m_sci->SendScintilla(i == 0 ? B::SCI_SETSELECTION : B::SCI_ADDSELECTION,
                             static_cast<unsigned long>(start + length), static_cast<long>(start));
    }
    if (!pieces.empty())
        m_sci->SendScintilla(B::SCI_SETMAINSELECTION, static_cast<unsigned long>(main));
    m_chooseCaretX = true;
    flushChange();
}

// Undo ------------------------------------------------------------------------

bool EditorControl::canUndoNow() const {
    return m_sci->SendScintilla(B::SCI_CANUNDO) != 0;
}

void EditorControl::undoLast() {
    m_sci->SendScintilla(B::SCI_UNDO);
    flushChange();
}

bool EditorControl::canRedoNow() const {
    return m_sci->SendScintilla(B::SCI_CANREDO) != 0;
}

void EditorControl::redoLast() {
    m_sci->SendScintilla(B::SCI_REDO);
    flushChange();
}

void EditorControl::beginUndoStep() {
    m_sci->SendScintilla(B::SCI_BEGINUNDOACTION);
}

void EditorControl::endUndoStep() {
    m_sci->SendScintilla(B::SCI_ENDUNDOACTION);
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

void EditorControl::setDarkLook(bool on) {
    m_dark = on;
    applyStyle();
}

bool EditorControl::print(QsciPrinter& printer) {
    // The painter is ours, so that a printer or file that cannot be opened
    // is seen: the component's own would print into nothing.
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // A dark look would print light text on white paper: the light one's
    // colours for the text the settings leave black.
    const bool dark = m_dark;
    if (dark)
        setDarkLook(false);
    // Backgrounds white, whatever the paper on the screen.
    m_sci->SendScintilla(B::SCI_SETPRINTCOLOURMODE,
                         static_cast<unsigned long>(B::SC_PRINT_COLOURONWHITE));
    bool printed = true;
    if (textLength() > 0) {
        printed = printer.printRange(m_sci, painter) != 0;
    } else {
        // The component prints nothing for no text: one page with its header.
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        QRect area(0, 0, page.width(), page.height());
        printer.formatPage(painter, true, area, 1);
    }
    if (dark)
        setDarkLook(true);
    return painter.end() && printed;
}

void EditorControl::setLineNumbers(bool on) {
    m_lineNumbers = on;
    m_numberDigits = 0;
    updateNumberMargin();
}

void EditorControl::updateNumberMargin() {
    if (!m_lineNumbers) {
        m_sci->SendScintilla(B::SCI_SETMARGINWIDTHN, 0ul, 0l);
        return;
    }
    int digits = 3;
    for (int n = int(m_sci->SendScintilla(B::SCI_GETLINECOUNT)); n >= 1000; n /= 10)
        ++digits;
    if (digits == m_numberDigits)
        return;
    m_numberDigits = digits;
    m_sci->SendScintilla(B::SCI_SETMARGINTYPEN, 0ul, static_cast<long>(B::SC_MARGIN_NUMBER));
    const std::string sample = "_" + std::string(size_t(digits), '9');
    const long width = m_sci->SendScintilla(
        B::SCI_TEXTWIDTH, static_cast<unsigned long>(B::STYLE_LINENUMBER), sample.c_str());
    m_sci->SendScintilla(B::SCI_SETMARGINWIDTHN, 0ul, width + 6);
}

void EditorControl::setBraceMatch(bool on) {
    m_braceMatch = on;
    lightBraces(m_sci, on);
}

void EditorControl::setLexer(QsciLexer* lexer) {
    m_sci->setLexer(lexer);
    applyStyle();
}

void EditorControl::setWrapping(bool on) {
    m_wrapping = on;
    m_sci->SendScintilla(B::SCI_SETWRAPMODE,
                         static_cast<unsigned long>(on ? B::SC_WRAP_WORD : B::SC_WRAP_NONE));
}

void EditorControl::applyStyle() {
    m_look = theme::editorLook(m_font.color, m_background, m_dark);
    // The chosen name and size are kept as chosen.
    const QFont drawn = drawnFont(m_font);
    const QByteArray family = drawn.family().toUtf8();
    const int points = drawn.pointSize();
    const unsigned long def = B::STYLE_DEFAULT;
    if (!lexer()) {
        // QScintilla restores its own colours when the control is enabled again.
        m_sci->setColor(colourFromValue(m_look.text));
        m_sci->setPaper(colourFromValue(m_look.paper));
    }
    m_sci->SendScintilla(B::SCI_STYLESETFONT, def, family.constData());
    m_sci->SendScintilla(B::SCI_STYLESETSIZE, def, static_cast<long>(points));
    m_sci->SendScintilla(B::SCI_STYLESETFORE, def, static_cast<long>(m_look.text));
    m_sci->SendScintilla(B::SCI_STYLESETBACK, def, static_cast<long>(m_look.paper));
    m_sci->SendScintilla(B::SCI_STYLESETBOLD, def, static_cast<long>(m_font.bold));
    m_sci->SendScintilla(B::SCI_STYLESETITALIC, def, static_cast<long>(m_font.italic));
    m_sci->SendScintilla(B::SCI_STYLESETUNDERLINE, def, static_cast<long>(m_font.underline));
    m_sci->SendScintilla(B::SCI_STYLECLEARALL);
    // Clearing gave the brace styles the plain look: matched and unmatched
    // braces get backgrounds of their own again.
    m_sci->SendScintilla(B::SCI_STYLESETBACK, static_cast<unsigned long>(B::STYLE_BRACELIGHT),
                         static_cast<long>(braceBackground(m_look.paper, 0xFF9600)));
    m_sci->SendScintilla(B::SCI_STYLESETBACK, static_cast<unsigned long>(B::STYLE_BRACEBAD),
                         static_cast<long>(braceBackground(m_look.paper, 0x0000FF)));
    m_sci->SendScintilla(B::SCI_SETCARETFORE, static_cast<unsigned long>(m_look.text));
    // The margins and the selection: the dark look's own, the component's
    // defaults otherwise.
    const unsigned long numbers = B::STYLE_LINENUMBER;
    m_sci->SendScintilla(B::SCI_STYLESETFORE, numbers, static_cast<long>(m_look.marginText));
    m_sci->SendScintilla(B::SCI_STYLESETBACK, numbers, static_cast<long>(m_look.marginPaper));
    if (m_dark) {
        m_sci->setSelectionBackgroundColor(colourFromValue(m_look.selection));
        m_sci->setSelectionForegroundColor(colourFromValue(m_look.text));
        m_darkSelection = true;
    } else if (m_darkSelection) {
        m_sci->resetSelectionBackgroundColor();
        m_sci->resetSelectionForegroundColor();
        m_darkSelection = false;
    }
    refillStrikeout();
    m_numberDigits = 0;
    updateNumberMargin();
    applyMarginLooks();
    emit lookChanged();
}

void EditorControl::refillStrikeout() {
    // Styles have no strikeout: an indicator over the whole text draws it.
    const int64_t n = textLength();
    m_sci->SendScintilla(B::SCI_INDICSETFORE, static_cast<unsigned long>(kStrikeIndicator),
                         static_cast<long>(m_look.text));
    m_sci->SendScintilla(B::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kStrikeIndicator));
    m_sci->SendScintilla(B::SCI_INDICATORCLEARRANGE, 0ul, static_cast<long>(n));
    if (m_font.strikeout && n > 0)
        m_sci->SendScintilla(B::SCI_INDICATORFILLRANGE, 0ul, static_cast<long>(n));
}

void EditorControl::setSquiggles(const std::vector<std::pair<int64_t, int64_t>>& ranges) {
    m_sci->SendScintilla(B::SCI_SETINDICATORCURRENT,
                         static_cast<unsigned long>(kSquiggleIndicator));
    m_sci->SendScintilla(B::SCI_INDICATORCLEARRANGE, 0ul, static_cast<long>(textLength()));
    for (const auto& [start, length] : ranges)
        addSquiggle(start, length);
}

void EditorControl::addSquiggle(int64_t start, int64_t length) {
    const int64_t n = textLength();
    if (start < 0 || length <= 0 || start >= n)
        return;
    m_sci->SendScintilla(B::SCI_SETINDICATORCURRENT,
                         static_cast<unsigned long>(kSquiggleIndicator));
    m_sci->SendScintilla(B::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start),
                         static_cast<long>(std::min(length, n - start)));
}

bool EditorControl::squiggledAt(int64_t position) const {
    return m_sci->SendScintilla(B::SCI_INDICATORVALUEAT,
                                static_cast<unsigned long>(kSquiggleIndicator),
                                static_cast<long>(position)) != 0;
}

void EditorControl::showMarkMargin() {
    if (m_markMargin)
        return;
    m_markMargin = true;
    applyMarginLooks();
}

void EditorControl::addLineMark(int line, LineMark mark) {
    if (line < 0 || line >= lineTotal())
        return;
    showMarkMargin();
    if (!hasLineMark(line, mark))
        m_sci->SendScintilla(B::SCI_MARKERADD, static_cast<unsigned long>(line),
                             static_cast<long>(markerOf(mark)));
}

void EditorControl::removeLineMark(int line, LineMark mark) {
    m_sci->SendScintilla(B::SCI_MARKERDELETE, static_cast<unsigned long>(line),
                         static_cast<long>(markerOf(mark)));
}

void EditorControl::clearLineMarks(LineMark mark) {
    m_sci->SendScintilla(B::SCI_MARKERDELETEALL, static_cast<unsigned long>(markerOf(mark)));
}

bool EditorControl::hasLineMark(int line, LineMark mark) const {
    const long bits = m_sci->SendScintilla(B::SCI_MARKERGET, static_cast<unsigned long>(line));
    return bits & (1l << markerOf(mark));
}

std::vector<int> EditorControl::markedLines(LineMark mark) const {
    std::vector<int> lines;
    const long mask = 1l << markerOf(mark);
    for (long line = m_sci->SendScintilla(B::SCI_MARKERNEXT, 0ul, mask); line >= 0;
         line = m_sci->SendScintilla(B::SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), mask))
        lines.push_back(int(line));
    return lines;
}

void EditorControl::setLineNote(int line, const std::string& text) {
    if (line < 0 || line >= lineTotal())
        return;
    m_sci->SendScintilla(B::SCI_ANNOTATIONSETVISIBLE,
                         static_cast<unsigned long>(B::ANNOTATION_BOXED));
    m_sci->SendScintilla(B::SCI_ANNOTATIONSETTEXT, static_cast<unsigned long>(line),
                         text.empty() ? static_cast<const char*>(nullptr) : text.c_str());
}

std::string EditorControl::lineNote(int line) const {
    const long length =
        m_sci->SendScintilla(B::SCI_ANNOTATIONGETTEXT, static_cast<unsigned long>(line),
                             static_cast<const char*>(nullptr));
    std::string text(size_t(std::max(0l, length)) + 1, '\0');
    if (length > 0)
        m_sci->SendScintilla(B::SCI_ANNOTATIONGETTEXT, static_cast<unsigned long>(line),
                             text.data());
    text.resize(size_t(std::max(0l, length)));
    return text;
}

void EditorControl::clearLineNotes() {
    m_sci->SendScintilla(B::SCI_ANNOTATIONCLEARALL);
}

int64_t EditorControl::positionAt(const QPoint& point) const {
    return m_sci->SendScintilla(B::SCI_POSITIONFROMPOINTCLOSE,
                                static_cast<unsigned long>(point.x()),
                                static_cast<long>(point.y()));
}

void EditorControl::setHoverReport(bool on) {
    m_sci->SendScintilla(B::SCI_SETMOUSEDWELLTIME,
                         static_cast<unsigned long>(on ? 500 : B::SC_TIME_FOREVER));
}

// Whole lines ------------------------------------------------------------------

void EditorControl::replaceLines(int first, int last, const std::vector<std::string>& lines) {
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            joined += "\r\n";
        joined += lines[i];
    }
    const std::string converted = isCrLfOnly(joined) ? joined : toCrLf(joined);
    EditorUndoStep step(*this);
    m_sci->SendScintilla(B::SCI_SETTARGETRANGE, static_cast<unsigned long>(lineStart(first)),
                         static_cast<long>(lineEnd(last)));
    m_sci->SendScintilla(B::SCI_REPLACETARGET, static_cast<unsigned long>(converted.size()),
                         converted.data());
}

void EditorControl::selectLines(int first, int last) {
    selectRange(lineStart(first), lineEnd(last) - lineStart(first));
}

// Folding ------------------------------------------------------------------------

void EditorControl::setFoldMargin(bool on) {
    m_foldMargin = on;
    applyMarginLooks();
    if (!on)
        m_sci->SendScintilla(B::SCI_FOLDALL, static_cast<unsigned long>(B::SC_FOLDACTION_EXPAND));
}

void EditorControl::setLineFold(int line, int level, bool header) {
    const long value = (B::SC_FOLDLEVELBASE + level) | (header ? B::SC_FOLDLEVELHEADERFLAG : 0);
    m_sci->SendScintilla(B::SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), value);
}

int EditorControl::lineFoldLevel(int line) const {
    const long value = m_sci->SendScintilla(B::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
    return int((value & B::SC_FOLDLEVELNUMBERMASK) - B::SC_FOLDLEVELBASE);
}

bool EditorControl::lineFoldHeader(int line) const {
    return m_sci->SendScintilla(B::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)) &
           B::SC_FOLDLEVELHEADERFLAG;
}

int EditorControl::lineState(int line) const {
    return int(m_sci->SendScintilla(B::SCI_GETLINESTATE, static_cast<unsigned long>(line)));
}

void EditorControl::setLineState(int line, int state) {
    m_sci->SendScintilla(B::SCI_SETLINESTATE, static_cast<unsigned long>(line),
                         static_cast<long>(state));
}

int64_t EditorControl::takeLowestChange() {
    return std::exchange(m_lowestChange, -1);
}

void EditorControl::foldAll(bool fold) {
    m_sci->SendScintilla(
        B::SCI_FOLDALL,
        static_cast<unsigned long>(fold ? B::SC_FOLDACTION_CONTRACT : B::SC_FOLDACTION_EXPAND));
    flushChange();
}

void EditorControl::toggleFold(int line) {
    m_sci->SendScintilla(B::SCI_TOGGLEFOLD, static_cast<unsigned long>(line));
}

bool EditorControl::lineShown(int line) const {
    return m_sci->SendScintilla(B::SCI_GETLINEVISIBLE, static_cast<unsigned long>(line)) != 0;
}

// Bookmarks ----------------------------------------------------------------------

void EditorControl::setBookmarkMargin(bool on) {
    m_bookmarkMargin = on;
    applyMarginLooks();
    if (!on)
        m_sci->SendScintilla(B::SCI_MARKERDELETEALL, static_cast<unsigned long>(kBookmarkMarker));
}

void EditorControl::toggleBookmark(int line) {
    if (line < 0 || line >= lineTotal())
        return;
    const auto l = static_cast<unsigned long>(line);
    if (hasBookmark(line))
        m_sci->SendScintilla(B::SCI_MARKERDELETE, l, static_cast<long>(kBookmarkMarker));
    else
        m_sci->SendScintilla(B::SCI_MARKERADD, l, static_cast<long>(kBookmarkMarker));
}

bool EditorControl::hasBookmark(int line) const {
    return (m_sci->SendScintilla(B::SCI_MARKERGET, static_cast<unsigned long>(line)) >>
            kBookmarkMarker) &
           1;
}

int EditorControl::nextBookmark(int line, bool forward) const {
    const long mask = 1l << kBookmarkMarker;
    const int total = lineTotal();
    const auto find = [&](int from) {
        return int(m_sci->SendScintilla(forward ? B::SCI_MARKERNEXT : B::SCI_MARKERPREVIOUS,
                                        static_cast<unsigned long>(from), mask));
    };
    int found = forward ? find(line + 1) : (line > 0 ? find(line - 1) : -1);
    if (found < 0)
        found = find(forward ? 0 : total - 1);
    return found;
}

// Zoom and view ------------------------------------------------------------------

int EditorControl::zoom() const {
    return int(m_sci->SendScintilla(B::SCI_GETZOOM));
}

void EditorControl::setZoom(int points) {
    m_sci->SendScintilla(B::SCI_SETZOOM,
                         static_cast<unsigned long>(std::clamp(points, kZoomMin, kZoomMax)));
}

void EditorControl::zoomIn() {
    setZoom(zoom() + 1);
}

void EditorControl::zoomOut() {
    setZoom(zoom() - 1);
}

void EditorControl::setZoomable(bool on) {
    m_zoomable = on;
}

void EditorControl::setShowWhitespace(bool on) {
    m_sci->SendScintilla(B::SCI_SETVIEWWS, static_cast<unsigned long>(on ? B::SCWS_VISIBLEALWAYS
                                                                         : B::SCWS_INVISIBLE));
}

bool EditorControl::showWhitespace() const {
    return m_sci->SendScintilla(B::SCI_GETVIEWWS) != B::SCWS_INVISIBLE;
}

void EditorControl::setShowLineEnds(bool on) {
    m_sci->SendScintilla(B::SCI_SETVIEWEOL, static_cast<unsigned long>(on));
}

bool EditorControl::showLineEnds() const {
    return m_sci->SendScintilla(B::SCI_GETVIEWEOL) != 0;
}

void EditorControl::setCurrentLineHighlight(bool on) {
    m_currentLine = on;
    applyMarginLooks();
}

int EditorControl::currentLineColour() const {
    return int(m_sci->SendScintilla(B::SCI_GETCARETLINEBACK)) & 0xFFFFFF;
}

void EditorControl::setTabWidth(int width) {
    m_tabWidth = std::clamp(width, 1, 32);
    m_sci->SendScintilla(B::SCI_SETTABWIDTH, static_cast<unsigned long>(m_tabWidth));
}

void EditorControl::setIndentWithTabs(bool on) {
    m_indentWithTabs = on;
    m_sci->SendScintilla(B::SCI_SETUSETABS, static_cast<unsigned long>(on));
}

void EditorControl::applyMarginLooks() {
    // The marks' sizes follow the text's height, zoom included.
    const long height = m_sci->SendScintilla(B::SCI_TEXTHEIGHT, 0ul);
    const long width = std::max(12l, height);
    m_sci->SendScintilla(B::SCI_SETMARGINWIDTHN, kFoldMargin, m_foldMargin ? width : 0l);
    m_sci->SendScintilla(B::SCI_SETMARGINWIDTHN, kBookmarkMargin, m_bookmarkMargin ? width : 0l);
    m_sci->SendScintilla(B::SCI_SETMARGINWIDTHN, kMarkMargin, m_markMargin ? width : 0l);
    // The colours drawn, the dark look's where it is on.
    const long paper = m_look.paper;
    const long ink = m_look.text;
    // The paper a little towards the text's colour: the margins and the caret's line.
    const long tint = theme::blend(m_look.paper, m_look.text, 10);
    // In the dark look the fold margin is of a piece with the line numbers'.
    const long foldPaper = m_dark ? m_look.marginPaper : tint;
    m_sci->SendScintilla(B::SCI_SETFOLDMARGINCOLOUR, 1ul, foldPaper);
    m_sci->SendScintilla(B::SCI_SETFOLDMARGINHICOLOUR, 1ul, foldPaper);
    for (int marker = int(B::SC_MARKNUM_FOLDEREND); marker <= int(B::SC_MARKNUM_FOLDEROPEN);
         ++marker) {
        m_sci->SendScintilla(B::SCI_MARKERSETFORE, static_cast<unsigned long>(marker), paper);
        m_sci->SendScintilla(B::SCI_MARKERSETBACK, static_cast<unsigned long>(marker), ink);
    }
    m_sci->SendScintilla(B::SCI_MARKERSETFORE, static_cast<unsigned long>(kBookmarkMarker), ink);
    m_sci->SendScintilla(B::SCI_MARKERSETBACK, static_cast<unsigned long>(kBookmarkMarker),
                         braceBackground(m_look.paper, 0xFF9600));
    m_sci->SendScintilla(B::SCI_SETCARETLINEVISIBLE, static_cast<unsigned long>(m_currentLine));
    m_sci->SendScintilla(B::SCI_SETCARETLINEVISIBLEALWAYS,
                         static_cast<unsigned long>(m_currentLine));
    m_sci->SendScintilla(B::SCI_SETCARETLINEBACK, static_cast<unsigned long>(tint));
}
