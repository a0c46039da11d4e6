#include "platform/editoraccessible.h"

#include "logic/text/utf16units.h"
#include "platform/editorcontrol.h"

#include <Qsci/qsciscintillabase.h>

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

using B = QsciScintillaBase;

// The most text an insert or remove event carries.
constexpr size_t kEventTextBytes = 4096;

long send(const QsciScintillaBase* s, unsigned int message, int64_t w = 0, int64_t l = 0) {
    return s->SendScintilla(message, static_cast<unsigned long>(w), static_cast<long>(l));
}

QString unitsText(std::string_view bytes, bool utf8) {
    return QString::fromStdU16String(utf16Text(bytes, utf8));
}

} // namespace

// The control's side: offsets and events --------------------------------------

int64_t EditorControl::unitOfPosition(int64_t position) const {
    position = std::clamp<int64_t>(position, 0, textLength());
    if (!isUtf8())
        return position;
    const int line = lineOf(position);
    const int64_t start = send(component(), B::SCI_POSITIONFROMLINE, line);
    return unitLineStart(line) + int64_t(utf16Units(rangeView(start, position), true));
}

int64_t EditorControl::positionOfUnit(int64_t offset) const {
    if (!isUtf8())
        return std::clamp<int64_t>(offset, 0, textLength());
    const int line = lineOfUnit(offset);
    const int64_t start = send(component(), B::SCI_POSITIONFROMLINE, line);
    const int64_t end = send(component(), B::SCI_POSITIONFROMLINE, line + 1);
    const int64_t units = std::max<int64_t>(0, offset - unitLineStart(line));
    return start + int64_t(byteAfterUtf16Units(rangeView(start, end < 0 ? textLength() : end),
                                               size_t(units), true));
}

int64_t EditorControl::unitLength() const {
    if (!isUtf8())
        return textLength();
    const int last = lineTotal() - 1;
    return unitLineStart(last) +
           int64_t(utf16Units(
               rangeView(send(component(), B::SCI_POSITIONFROMLINE, last), textLength()), true));
}

int EditorControl::lineOfUnit(int64_t offset) const {
    if (!isUtf8())
        return lineOf(std::clamp<int64_t>(offset, 0, textLength()));
    keepLineUnits();
    return int(send(component(), B::SCI_LINEFROMINDEXPOSITION, std::max<int64_t>(0, offset),
                    B::SC_LINECHARACTERINDEX_UTF16));
}

int64_t EditorControl::unitLineStart(int line) const {
    if (!isUtf8())
        return send(component(), B::SCI_POSITIONFROMLINE, line);
    keepLineUnits();
    return send(component(), B::SCI_INDEXPOSITIONFROMLINE, line, B::SC_LINECHARACTERINDEX_UTF16);
}

void EditorControl::keepLineUnits() const {
    // Kept by the document once asked for: a pass over the whole text, then a
    // line's work per change.
    if (isUtf8() &&
        !(send(component(), B::SCI_GETLINECHARACTERINDEX) & B::SC_LINECHARACTERINDEX_UTF16))
        send(component(), B::SCI_ALLOCATELINECHARACTERINDEX, B::SC_LINECHARACTERINDEX_UTF16);
}

void EditorControl::setDocumentName(const QString& name) {
    component()->setAccessibleName(name);
}

void EditorControl::noteAccessibleEdit(bool insert, int64_t position, int64_t length) {
    // A load fills a new document: what a reader hears of it is told at its end.
    if (m_previousDocument)
        return;
    readInsertedText();
    AccessibleEdit edit{insert, int(unitOfPosition(position)), QString(), -1, 0};
    if (insert) {
        // The component tells an insert before its text is in the buffer.
        edit.unreadPosition = position;
        edit.unreadLength = length;
    } else {
        edit.text = unitsText(position, position + length);
    }
    m_accessibleEdits.push_back(std::move(edit));
}

void EditorControl::readInsertedText() {
    if (m_accessibleEdits.empty() || m_accessibleEdits.back().unreadPosition < 0)
        return;
    AccessibleEdit& edit = m_accessibleEdits.back();
    edit.text = unitsText(edit.unreadPosition, edit.unreadPosition + edit.unreadLength);
    edit.unreadPosition = -1;
}

QString EditorControl::unitsText(int64_t start, int64_t end) const {
    const bool utf8 = isUtf8();
    const std::string_view bytes =
        rangeView(start, start + std::min<int64_t>(end - start, kEventTextBytes));
    return ::unitsText(characterPrefix(bytes, kEventTextBytes, utf8), utf8);
}

void EditorControl::sendAccessibleEdits() {
    readInsertedText();
    std::vector<AccessibleEdit> edits;
    edits.swap(m_accessibleEdits);
    if (!QAccessible::isActive())
        return;
    for (const AccessibleEdit& edit : edits) {
        if (edit.insert) {
            QAccessibleTextInsertEvent event(component(), edit.offset, edit.text);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextRemoveEvent event(component(), edit.offset, edit.text);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void EditorControl::announceCaret(int64_t caret, int64_t anchor) {
    const int caretUnits = int(unitOfPosition(caret));
    QAccessibleTextCursorEvent moved(component(), caretUnits);
    QAccessible::updateAccessibility(&moved);
    const bool selected = caret != anchor;
    if (selected || m_announcedSelection) {
        const int anchorUnits = selected ? int(unitOfPosition(anchor)) : caretUnits;
        QAccessibleTextSelectionEvent event(component(), std::min(caretUnits, anchorUnits),
                                            std::max(caretUnits, anchorUnits));
        QAccessible::updateAccessibility(&event);
    }
    m_announcedSelection = selected;
}

// The interface --------------------------------------------------------------

EditorAccessible::EditorAccessible(QWidget* component)
    : QAccessibleWidget(component, QAccessible::EditableText) {}

EditorControl* EditorAccessible::control() const {
    return EditorControl::ofFocusWidget(widget());
}

void* EditorAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The component can be asked about while the control is still being built
    // or already going: it has no text then.
    if (!control())
        return QAccessibleWidget::interface_cast(type);
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State EditorAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.multiLine = true;
    s.selectableText = true;
    s.readOnly = control() && control()->isReadOnly();
    s.editable = !s.readOnly;
    return s;
}

QString EditorAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return {}; // the text is read through the text interface, a piece at a time
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && control())
        return control()->accessibleName();
    return QAccessibleWidget::text(t);
}

void EditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    int index = 0;
    for (const auto& [start, length] : control()->selectionPieces()) {
        if (length == 0)
            continue;
        if (index++ == selectionIndex) {
            *startOffset = int(control()->unitOfPosition(start));
            *endOffset = int(control()->unitOfPosition(start + length));
            return;
        }
    }
}

int EditorAccessible::selectionCount() const {
    const auto pieces = control()->selectionPieces();
    return int(std::count_if(pieces.begin(), pieces.end(),
                             [](const auto& piece) { return piece.second > 0; }));
}

void EditorAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void EditorAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        control()->setSelStart(control()->selStart() + control()->selLength());
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
    const int64_t start = control()->positionOfUnit(std::min(startOffset, endOffset));
    const int64_t end = control()->positionOfUnit(std::max(startOffset, endOffset));
    control()->selectRange(start, end - start);
}

int EditorAccessible::cursorPosition() const {
    return int(control()->unitOfPosition(send(control()->component(), B::SCI_GETCURRENTPOS)));
}

void EditorAccessible::setCursorPosition(int position) {
    control()->setSelStart(control()->positionOfUnit(position));
    control()->ensureCursorVisible();
}

QString EditorAccessible::text(int startOffset, int endOffset) const {
    const int64_t from = control()->positionOfUnit(startOffset);
    const int64_t to =
        endOffset < 0 ? control()->textLength() : control()->positionOfUnit(endOffset);
    return unitsText(control()->rangeView(from, to), control()->isUtf8());
}

std::pair<int, int> EditorAccessible::segmentAt(int offset,
                                                QAccessible::TextBoundaryType type) const {
    const int count = characterCount();
    offset = std::clamp(offset, 0, count);
    if (type == QAccessible::NoBoundary)
        return {0, count};
    if (type == QAccessible::CharBoundary) {
        // A pair of surrogates is one character.
        const int64_t at = control()->positionOfUnit(offset);
        const int start = int(control()->unitOfPosition(at));
        const int64_t next = send(control()->component(), B::SCI_POSITIONAFTER, at);
        return {start, int(control()->unitOfPosition(next))};
    }
    const int line = control()->lineOfUnit(offset);
    const int lineStart = int(control()->unitLineStart(line));
    const int lineEnd =
        line + 1 < control()->lineTotal() ? int(control()->unitLineStart(line + 1)) : count;
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary)
        return {lineStart, lineEnd};
    // Words and sentences are looked for within the line.
    const QString lineText = text(lineStart, lineEnd);
    QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                 : QTextBoundaryFinder::Sentence,
                               lineText);
    finder.setPosition(offset - lineStart);
    int start = finder.isAtBoundary() ? finder.position() : int(finder.toPreviousBoundary());
    if (start < 0)
        start = 0;
    finder.setPosition(start);
    int end = int(finder.toNextBoundary());
    if (end < 0)
        end = int(lineText.size());
    return {lineStart + start, lineStart + end};
}

QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                       int* startOffset, int* endOffset) const {
    const auto [start, end] = segmentAt(offset, boundaryType);
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString EditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const {
    const int at = segmentAt(offset, boundaryType).first;
    if (at <= 0 || boundaryType == QAccessible::NoBoundary) {
        *startOffset = *endOffset = 0;
        return {};
    }
    return textAtOffset(at - 1, boundaryType, startOffset, endOffset);
}

QString EditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const {
    const int count = characterCount();
    const int at = segmentAt(offset, boundaryType).second;
    if (at >= count || boundaryType == QAccessible::NoBoundary) {
        *startOffset = *endOffset = count;
        return {};
    }
    return textAtOffset(at, boundaryType, startOffset, endOffset);
}

int EditorAccessible::characterCount() const {
    return int(control()->unitLength());
}

QRect EditorAccessible::characterRect(int offset) const {
    const auto [first, last] = control()->linesOnScreen();
    const int64_t position = control()->positionOfUnit(offset);
    const int line = control()->lineOf(position);
    if (line < first || line >= last)
        return {};
    const QsciScintillaBase* s = control()->component();
    const int64_t next = send(s, B::SCI_POSITIONAFTER, position);
    const int x = int(send(s, B::SCI_POINTXFROMPOSITION, 0, position));
    const int y = int(send(s, B::SCI_POINTYFROMPOSITION, 0, position));
    const int right = next > position ? int(send(s, B::SCI_POINTXFROMPOSITION, 0, next)) : x + 1;
    const int height = int(send(s, B::SCI_TEXTHEIGHT, line));
    const QRect cell(x, y, std::max(1, right - x), height);
    return QRect(control()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

int EditorAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = control()->viewport()->mapFromGlobal(point);
    const int64_t position =
        send(control()->component(), B::SCI_POSITIONFROMPOINTCLOSE, local.x(), local.y());
    return position < 0 ? -1 : int(control()->unitOfPosition(position));
}

void EditorAccessible::scrollToSubstring(int startIndex, int endIndex) {
    send(control()->component(), B::SCI_SCROLLRANGE, control()->positionOfUnit(endIndex),
         control()->positionOfUnit(startIndex));
}

QString EditorAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

std::string EditorAccessible::bytesOf(const QString& text) const {
    if (control()->isUtf8())
        return text.toStdString();
    const QByteArray latin1 = text.toLatin1();
    return std::string(latin1.constData(), size_t(latin1.size()));
}

void EditorAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void EditorAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void EditorAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    if (control()->isReadOnly())
        return;
    setSelection(0, startOffset, endOffset);
    control()->replaceSelection(bytesOf(text));
}
