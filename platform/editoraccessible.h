// The editor as screen readers see it: an editable text whose name is the
// document's. Every answer comes from the component's buffer, a line at a
// time: offsets are UTF-16 code units, turned into byte positions through the
// start of each line in units, which the component keeps up to date as the
// text changes (asked for the first time a client reads the text).
#pragma once

#include <QAccessibleWidget>

class EditorControl;

class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    // `component` is the control's text area, which has the focus.
    explicit EditorAccessible(QWidget* component);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    // The piece [start, end) of the given kind around the offset.
    std::pair<int, int> segmentAt(int offset, QAccessible::TextBoundaryType type) const;
    std::string bytesOf(const QString& text) const;
    // The control whose text area this is, none while it is built or destroyed.
    EditorControl* control() const;
};
