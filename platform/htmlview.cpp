#include "platform/htmlview.h"

#include "logic/text/boundedhtml.h"
#include "logic/text/utf8.h"
#include "platform/showntext.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

#include <algorithm>

namespace {

// The document asks its parent for resources and, failing that, reads local
// files itself; this one answers every request with nothing.
class InertDocument : public QTextDocument {
public:
    explicit InertDocument(QObject* parent) : QTextDocument(parent) {}

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Stands in for the default image handler, which loads an image by its file
// name when no resource supplies it. Images keep their declared size (within
// reason) and are drawn as an empty frame.
class InertImageHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit InertImageHandler(QObject* parent) : QObject(parent) {}

    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
        const QTextImageFormat image = format.toImageFormat();
        auto side = [](qreal declared) {
            return declared > 0 ? std::min<qreal>(declared, 1024) : qreal(16);
        };
        return {side(image.width()), side(image.height())};
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                    const QTextFormat&) override {
        painter->save();
        painter->setPen(QColor(160, 160, 160));
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

QString cssColour(const QColor& colour) {
    return colour.name(QColor::HexRgb);
}

QString cssFont(const QFont& font) {
    QString family = font.family();
    family.remove(QLatin1Char('\''));
    QString css = QStringLiteral("font-family: '%1';").arg(family);
    if (font.pointSizeF() > 0)
        css += QStringLiteral(" font-size: %1pt;").arg(font.pointSizeF());
    return css;
}

} // namespace

HtmlView::HtmlView(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    // Lines wrap at word boundaries only: breaking an overlong word anywhere
    // costs seconds of layout on a 100,000-character word; such a word
    // overflows and scrolls sideways instead.
    setWordWrapMode(QTextOption::WordWrap);

    auto* doc = new InertDocument(this);
    doc->setUndoRedoEnabled(false);
    setDocument(doc);
    keepImagesInert(doc);

    m_font = font();
    m_fixed = QFont(QStringLiteral("Courier New"));
    m_fixed.setStyleHint(QFont::TypeWriter);
    m_fixed.setPointSizeF(m_font.pointSizeF());

    // A click on a link (and Enter on a focused link) arrives here; openLinks
    // is off, so the browser does nothing else with it.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl&) { reportAnchor(); });
    applyDefaults();
}

void HtmlView::clearView() {
    clear();
    clearHistory();
}

void HtmlView::loadLines(const std::vector<std::string>& lines) {
    loadHtml(joinedLines(lines));
}

std::string HtmlView::joinedLines(const std::vector<std::string>& lines) {
    std::string html;
    size_t total = 0;
    for (const auto& line : lines)
        total += line.size() + 1;
    html.reserve(total);
    for (const auto& line : lines) {
        html += line;
        html += '\n';
    }
    return html;
}

void HtmlView::loadHtml(const std::string& html) {
    // The engine sees only what keeps it quick and on its feet; the bytes are
    // read as the page's own are.
    const std::string bounded = boundedhtml::bound(html);
    const QString text = shownText(bounded, isValidUtf8(html));
    applyDefaults();
    setHtml(text);
    showFromTheTop();
}

HtmlView::PageDefaults HtmlView::pageDefaults() const {
    return {document()->defaultFont(), document()->defaultStyleSheet()};
}

std::unique_ptr<QTextDocument> HtmlView::preparePage(const PageDefaults& defaults,
                                                     const std::string& html) {
    return prepareBoundedPage(defaults, boundedhtml::bound(html), isValidUtf8(html));
}

std::unique_ptr<QTextDocument> HtmlView::prepareBoundedPage(const PageDefaults& defaults,
                                                            const std::string& bounded, bool utf8) {
    const QString text = shownText(bounded, utf8);
    auto page = std::make_unique<InertDocument>(nullptr);
    page->setUndoRedoEnabled(false);
    page->setDefaultFont(defaults.font);
    page->setDefaultStyleSheet(defaults.styleSheet);
    page->setHtml(text);
    return page;
}

void HtmlView::showPage(std::unique_ptr<QTextDocument> page) {
    QTextDocument* previous = document();
    QTextDocument* shown = page.release();
    shown->setParent(this);
    keepImagesInert(shown);
    setDocument(shown);
    if (previous && previous->parent() == this)
        delete previous;
    showFromTheTop();
}

void HtmlView::keepImagesInert(QTextDocument* page) {
    page->documentLayout()->registerHandler(QTextFormat::ImageObject, new InertImageHandler(page));
}

void HtmlView::applyColours(QAbstractScrollArea* view, const QColor& background, const QColor& text,
                            const QColor& link) {
    QPalette pal = view->palette();
    pal.setColor(QPalette::Base, background);
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Link, link);
    pal.setColor(QPalette::LinkVisited, link);
    view->setPalette(pal);
    view->viewport()->setPalette(pal);
}

void HtmlView::showFromTheTop() {
    clearHistory();
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void HtmlView::setDefaultColours(const QColor& background, const QColor& text, const QColor& link) {
    m_background = background;
    m_text = text;
    m_link = link;
    applyDefaults();
}

void HtmlView::setDefaultFont(const QFont& font) {
    m_font = font;
    applyDefaults();
}

void HtmlView::setFixedFont(const QFont& font) {
    m_fixed = font;
    applyDefaults();
}

std::string HtmlView::linkAt(const QPoint& viewportPos) const {
    return anchorAt(viewportPos).toUtf8().toStdString();
}

QVariant HtmlView::loadResource(int, const QUrl&) {
    return {};
}

void HtmlView::mouseReleaseEvent(QMouseEvent* event) {
    m_releaseTarget = linkAt(event->position().toPoint());
    m_inRelease = true;
    QTextBrowser::mouseReleaseEvent(event);
    m_inRelease = false;
}

void HtmlView::reportAnchor() {
    std::string target;
    if (m_inRelease) {
        target = m_releaseTarget;
    } else {
        // From the keyboard: the focused link is the selection.
        QTextCursor cursor = textCursor();
        cursor.setPosition(cursor.selectionStart());
        cursor.movePosition(QTextCursor::NextCharacter);
        target = cursor.charFormat().anchorHref().toUtf8().toStdString();
    }
    bool handled = false;
    emit linkClicked(target, handled);
}

void HtmlView::applyDefaults() {
    applyColours(this, m_background, m_text, m_link);

    document()->setDefaultFont(m_font);
    document()->setDefaultStyleSheet(QStringLiteral("a { color: %1; }\npre, code, tt { %2 }\n")
                                         .arg(cssColour(m_link), cssFont(m_fixed)));
}

#include "htmlview.moc"
