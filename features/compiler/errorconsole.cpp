#include "features/compiler/errorconsole.h"

#include "logic/compiler/reportlinks.h"
#include "platform/filesystem.h"
#include "platform/freeaside.h"
#include "platform/htmlview.h"
#include "platform/longpageview.h"
#include "platform/longtask.h"
#include "platform/windowaccessible.h"

#include <QTextDocument>
#include <QThreadPool>

#include <QVBoxLayout>

#include <future>
#include <memory>
#include <mutex>
#include <utility>

namespace {

const QColor grey(128, 128, 128);

// A report this long takes the HTML view about a tenth of a second to read,
// and its layout of the whole page as much again; a longer one is read on
// another thread and shown by the view that lays out only what is on screen.
constexpr size_t kReadAside = size_t(1) << 20;

} // namespace

ErrorConsole::ErrorConsole(QWidget* mainWindow, JumpToLine jumpToLine)
    : QWidget(mainWindow, Qt::Tool), m_jumptoline(std::move(jumpToLine)) {
    announceAsWindow(this);
    setObjectName(QStringLiteral("errorform"));
    setWindowTitle(QStringLiteral("Errors and Warnings"));
    QFont font(QStringLiteral("Fixedsys"));
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);
    resize(631, 154);

    reportView = new HtmlView(this);
    reportView->setObjectName(QStringLiteral("errorlist"));
    reportView->setAccessibleName(QStringLiteral("Compiler report"));
    reportView->setDefaultColours(Qt::black, grey, grey);
    QFont viewFont(QStringLiteral("Fixedsys"), 8);
    viewFont.setStyleHint(QFont::TypeWriter);
    reportView->setDefaultFont(viewFont);
    reportView->setFixedFont(viewFont);
    reportView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reportView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    reportView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);

    longReportView = new LongPageView(this);
    longReportView->setObjectName(QStringLiteral("errorlistlong"));
    longReportView->setAccessibleName(reportView->accessibleName());
    longReportView->setDefaultColours(Qt::black, grey, grey);
    longReportView->setFont(viewFont);
    longReportView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    longReportView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    longReportView->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(reportView);
    layout->addWidget(longReportView);

    auto onClick = [this](const std::string& target, bool& handled) {
        reportLinkClicked(target, handled);
    };
    connect(reportView, &HtmlView::linkClicked, this, onClick);
    connect(longReportView, &LongPageView::linkClicked, this, onClick);
}

void ErrorConsole::showView(bool longReport) {
    reportView->setVisible(!longReport);
    longReportView->setVisible(longReport);
    if (longReport)
        reportView->clearView();
    else
        longReportView->clearView();
}

void ErrorConsole::keepLines(std::vector<std::string> lines) {
    // The lines of a long report take a tenth of a second to free: another
    // thread frees them.
    freeAside(std::exchange(reportLines, std::move(lines)));
}

void ErrorConsole::clearReport() {
    reportView->clearView();
    longReportView->clearView();
}

QTextDocument* ErrorConsole::shownPage() const {
    return longReportView->isHidden() ? reportView->document() : longReportView->document();
}

QString ErrorConsole::shownText() const {
    return shownPage()->toPlainText();
}

bool ErrorConsole::showReport(std::vector<std::string> lines) {
    // Links read like the text around them, unless the report styles them.
    const std::string style = "<style>a { text-decoration: none; }</style>\n";
    size_t length = style.size();
    for (const std::string& line : lines)
        length += line.size() + 1;
    if (length < kReadAside) {
        reportView->loadHtml(style + HtmlView::joinedLines(lines));
        showView(false);
        keepLines(std::move(lines));
        return true;
    }
    // Owned by whichever side is last; the page is only ever deleted by the
    // thread it belongs to at the time.
    struct Job {
        std::mutex mutex;
        bool abandoned = false;
        std::unique_ptr<QTextDocument> page;
        std::vector<std::string> lines; // handed back with the page
        std::promise<void> done;
    };
    auto job = std::make_shared<Job>();
    job->lines = std::move(lines);
    std::future<void> done = job->done.get_future();
    QThreadPool::globalInstance()->start(
        [job, style, defaults = reportView->pageDefaults(), owner = thread()] {
            std::unique_ptr<QTextDocument> page =
                LongPageView::preparePage(defaults, style + HtmlView::joinedLines(job->lines));
            {
                const std::lock_guard<std::mutex> lock(job->mutex);
                if (!job->abandoned) {
                    page->moveToThread(owner);
                    job->page = std::move(page);
                }
            }
            page.reset();
            job->done.set_value();
        });
    LongTask task(parentWidget(), QStringLiteral("Loading the compiler report"), true);
    const bool ready = task.wait(done);
    std::unique_ptr<QTextDocument> page;
    {
        const std::lock_guard<std::mutex> lock(job->mutex);
        job->abandoned = true;
        page = std::move(job->page);
    }
    if (!ready)
        return false;
    longReportView->showPage(std::move(page));
    showView(true);
    keepLines(std::move(job->lines));
    return true;
}

void ErrorConsole::reportLinkClicked(const std::string& src, bool& handled) {
    // Set before the target is examined, so even a link that leads nowhere does not make the view
    // navigate away from the report.
    handled = true;
    const std::optional<ReportJump> jump = reportJump(src, documentDirectory, fsys::fileExists);
    if (jump && m_jumptoline)
        m_jumptoline(0, jump->line, jump->file, true);
}
