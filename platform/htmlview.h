// A read-only HTML view over QTextBrowser that never acts on its own: it shows
// what it is given from the top, hands every link click to its owner with the
// target exactly as the HTML writes it, never follows a link, keeps no history
// and loads no image, style sheet, file or network resource of any kind.
#pragma once

#include <QColor>
#include <QFont>
#include <QTextBrowser>

#include <memory>
#include <string>
#include <vector>

class HtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlView(QWidget* parent = nullptr);

    void clearView();
    // The lines are joined with line breaks and shown from the top. Bytes are
    // read as UTF-8 when they are valid UTF-8, else as Latin-1.
    void loadLines(const std::vector<std::string>& lines);
    // The HTML that loadLines shows.
    static std::string joinedLines(const std::vector<std::string>& lines);
    void loadHtml(const std::string& html);

    // Loading in two halves, for a page that takes seconds to read: the page
    // is read into a document on any thread (preparePage, from the view's
    // defaults taken before; the document belongs to that thread until moved
    // to the view's), which showPage then shows here as loadHtml would have.
    struct PageDefaults {
        QFont font;
        QString styleSheet;
    };
    PageDefaults pageDefaults() const;
    static std::unique_ptr<QTextDocument> preparePage(const PageDefaults& defaults,
                                                      const std::string& html);
    // The same for HTML bounded already (boundedhtml::bound); `utf8` tells
    // how its bytes read.
    static std::unique_ptr<QTextDocument> prepareBoundedPage(const PageDefaults& defaults,
                                                             const std::string& bounded, bool utf8);
    void showPage(std::unique_ptr<QTextDocument> page);
    // Keeps a page's images unloaded under its current layout (a page given
    // another layout needs this again).
    static void keepImagesInert(QTextDocument* page);
    // The colours of a view of a page: its background, its text and links.
    static void applyColours(QAbstractScrollArea* view, const QColor& background,
                             const QColor& text, const QColor& link);

    // Defaults for this view only: they apply where the HTML sets nothing.
    void setDefaultColours(const QColor& background, const QColor& text, const QColor& link);
    QColor backgroundColour() const { return m_background; }
    QColor textColour() const { return m_text; }
    QColor linkColour() const { return m_link; }
    void setDefaultFont(const QFont& font);
    void setFixedFont(const QFont& font); // for <pre>, <code>, <tt>
    QFont defaultFont() const { return m_font; }
    QFont fixedFont() const { return m_fixed; }

    // The raw target of the link at a point of the viewport, empty when none.
    std::string linkAt(const QPoint& viewportPos) const;

    // Never loads anything: every resource reads as empty.
    QVariant loadResource(int type, const QUrl& name) override;

signals:
    // A link was clicked. target is the href as written in the HTML (bytes in
    // UTF-8); a receiver sets handled when it acted on it. The view does
    // nothing either way.
    void linkClicked(const std::string& target, bool& handled);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyDefaults();
    void showFromTheTop();
    void reportAnchor();

    QColor m_background{Qt::white};
    QColor m_text{Qt::black};
    QColor m_link{Qt::blue};
    QFont m_font;
    QFont m_fixed;
    std::string m_releaseTarget;
    bool m_inRelease = false;
};
