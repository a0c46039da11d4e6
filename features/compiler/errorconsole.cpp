/*
 * Shows a compiler report as HTML in a tool window and turns clicks on its links into jumps in the
 * editor. showReport() loads the lines into the view; a click comes back through linkClicked to
 * reportLinkClicked(), which resolves the target against documentDirectory. That field must
 * therefore be set by whoever loads the report.
 */
#include "features/compiler/errorconsole.h"

#include "logic/compiler/reportlinks.h"
#include "platform/filesystem.h"
#include "platform/htmlview.h"

#include <QVBoxLayout>

namespace {

const QColor grey(128, 128, 128);

} // namespace

ErrorConsole::ErrorConsole(QWidget* mainWindow, JumpToLine jumpToLine)
    : QWidget(mainWindow, Qt::Tool), m_jumptoline(std::move(jumpToLine)) {
    setObjectName(QStringLiteral("errorform"));
    setWindowTitle(QStringLiteral("Errors and Warnings"));
    QFont font(QStringLiteral("Fixedsys"));
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);
    resize(631, 154);

    reportView = new HtmlView(this);
    reportView->setObjectName(QStringLiteral("errorlist"));
    reportView->setDefaultColours(Qt::black, grey, grey);
    QFont viewFont(QStringLiteral("Fixedsys"), 8);
    viewFont.setStyleHint(QFont::TypeWriter);
    reportView->setDefaultFont(viewFont);
    reportView->setFixedFont(viewFont);
    reportView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reportView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    reportView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(reportView);

    // `handled` is a reference the view reads after emitting, so this connection has to stay
    // direct.
    connect(
        reportView, &HtmlView::linkClicked, this,
        [this](const std::string& target, bool& handled) { reportLinkClicked(target, handled); });
}

void ErrorConsole::showReport(const std::vector<std::string>& lines) {
    // Links read like the text around them, unless the report styles them.
    std::vector<std::string> html;
    // One extra place for the style line, which goes first so that styles in the report can
    // override it.
    html.reserve(lines.size() + 1);
    html.push_back("<style>a { text-decoration: none; }</style>");
    html.insert(html.end(), lines.begin(), lines.end());
    reportView->loadLines(html);
}

void ErrorConsole::reportLinkClicked(const std::string& src, bool& handled) {
    // Set before the target is examined, so even a link that leads nowhere does not make the view
    // navigate away from the report.
    handled = true;
    const std::optional<ReportJump> jump = reportJump(src, documentDirectory, fsys::fileExists);
    if (jump && m_jumptoline)
        m_jumptoline(0, jump->line, jump->file, true);
}
