// A read-only view of an HTML page too long for HtmlView. The page's text and
// its characters' looks (colours, fonts, links) are shown by a plain text
// layout, which lays out only the lines on screen; the full HTML layout works
// through the whole page, a few hundred kilobytes a turn, for as long as it
// is shown. Paragraph spacing, tables and list marks are not drawn. Like
// HtmlView it never follows a link and loads nothing: a click on a link is
// handed to its owner with the target as the HTML writes it.
#pragma once

#include "platform/htmlview.h"

#include <QPlainTextEdit>

#include <memory>
#include <string>

class LongPageView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LongPageView(QWidget* parent = nullptr);

    // Reads a page on any thread, as HtmlView::preparePage does, set out
    // for this view; showPage shows it from the top.
    static std::unique_ptr<QTextDocument> preparePage(const HtmlView::PageDefaults& defaults,
                                                      const std::string& html);
    void showPage(std::unique_ptr<QTextDocument> page);
    void clearView();

    void setDefaultColours(const QColor& background, const QColor& text, const QColor& link);

    // The raw target of the link at a point of the viewport, empty when none.
    std::string linkAt(const QPoint& viewportPos) const;

signals:
    // As HtmlView's: target is the href in UTF-8.
    void linkClicked(const std::string& target, bool& handled);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void swapIn(QTextDocument* page);

    std::string m_pressTarget;
};
