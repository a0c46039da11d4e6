#include "platform/longpageview.h"

#include "logic/text/boundedhtml.h"
#include "logic/text/paragraphjoin.h"
#include "logic/text/utf8.h"

#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>

#include <vector>

namespace {

constexpr int kLinesPerParagraph = 32;

// As HtmlView's: lines break between words only.
constexpr QTextOption::WrapMode kWrap = QTextOption::WordWrap;

// A page of many megabytes takes a quarter of a second to free: it is let go
// of by this thread and freed on another.
void freeAside(QTextDocument* page) {
    page->setParent(nullptr);
    page->moveToThread(nullptr);
    QThreadPool::globalInstance()->start([page] { delete page; });
}

// The view lays out a paragraph whole as soon as any of it shows: one of
// 200,000 lines ("<br>" after each) kept the window from painting for
// seconds. Such a paragraph is split, kLinesPerParagraph lines a part, each
// part with the paragraph's own format.
void splitLongParagraphs(QTextDocument& page) {
    QTextCursor cursor(&page);
    cursor.beginEditBlock();
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.count(QChar::LineSeparator) < 2 * kLinesPerParagraph)
            continue;
        // From the end, so that the positions before stay true.
        std::vector<int> cuts;
        int lines = 0;
        for (int i = 0; i < text.size(); ++i)
            if (text[i] == QChar::LineSeparator && ++lines % kLinesPerParagraph == 0)
                cuts.push_back(block.position() + i);
        const QTextBlockFormat format = block.blockFormat();
        for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
            // The separator is selected, not deleted as a character: that
            // would find its grapheme bounds, reading the whole paragraph.
            cursor.setPosition(*cut);
            cursor.setPosition(*cut + 1, QTextCursor::KeepAnchor);
            cursor.insertBlock(format);
        }
        block = page.findBlock(cuts.back());
    }
    cursor.endEditBlock();
}

std::unique_ptr<QTextDocument> emptyPage() {
    return LongPageView::preparePage({}, {});
}

} // namespace

LongPageView::LongPageView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setWordWrapMode(kWrap);
    swapIn(emptyPage().release());
}

std::unique_ptr<QTextDocument> LongPageView::preparePage(const HtmlView::PageDefaults& defaults,
                                                         const std::string& html) {
    // The view walks every paragraph of a page when it is given it, on the
    // window's thread: 50 to 100 ms for a report of 200,000 one-line
    // paragraphs. Joined many lines a paragraph (shown alike here, without
    // paragraph spacing), it walks a few thousand. A change of the wrapping
    // and the setting of the layout walk them too: both are done here, off
    // the window's thread, the wrapping as the view sets it.
    const std::string joined = paragraphjoin::join(boundedhtml::bound(html), kLinesPerParagraph);
    std::unique_ptr<QTextDocument> page =
        HtmlView::prepareBoundedPage(defaults, joined, isValidUtf8(html));
    QTextOption option = page->defaultTextOption();
    option.setWrapMode(kWrap);
    page->setDefaultTextOption(option);
    // Before the layout is set: it lays out a changed paragraph whole at once.
    splitLongParagraphs(*page);
    page->setDocumentLayout(new QPlainTextDocumentLayout(page.get()));
    HtmlView::keepImagesInert(page.get());
    return page;
}

void LongPageView::showPage(std::unique_ptr<QTextDocument> page) {
    swapIn(page.release());
}

void LongPageView::clearView() {
    if (!document()->isEmpty())
        swapIn(emptyPage().release());
}

void LongPageView::swapIn(QTextDocument* page) {
    // The view deletes a page of its own making itself when it is replaced.
    QTextDocument* previous = document()->parent() == this ? document() : nullptr;
    page->setParent(this);
    setDocument(page);
    if (previous)
        freeAside(previous);
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void LongPageView::setDefaultColours(const QColor& background, const QColor& text,
                                     const QColor& link) {
    HtmlView::applyColours(this, background, text, link);
}

std::string LongPageView::linkAt(const QPoint& viewportPos) const {
    return anchorAt(viewportPos).toUtf8().toStdString();
}

void LongPageView::mousePressEvent(QMouseEvent* event) {
    m_pressTarget = linkAt(event->position().toPoint());
    QPlainTextEdit::mousePressEvent(event);
}

void LongPageView::mouseMoveEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseMoveEvent(event);
    const bool overLink = !linkAt(event->position().toPoint()).empty();
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void LongPageView::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    // A click on a link, not the end of a selection drawn from it.
    if (event->button() != Qt::LeftButton || m_pressTarget.empty() || textCursor().hasSelection())
        return;
    const std::string target = linkAt(event->position().toPoint());
    const bool sameLink = target == m_pressTarget;
    m_pressTarget.clear();
    if (!sameLink)
        return;
    bool handled = false;
    emit linkClicked(target, handled);
}
