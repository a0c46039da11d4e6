#include "features/compiler/errorconsole.h"

#include "logic/compiler/reportlinks.h"
#include "platform/filesystem.h"
#include "platform/htmlview.h"
#include "platform/longtask.h"
#include "platform/windowaccessible.h"

#include <QTextDocument>
#include <QThreadPool>

#include <QVBoxLayout>

#include <future>
#include <memory>
#include <mutex>

namespace {

const QColor grey(128, 128, 128);

// A report this long takes the view about a tenth of a second to read; a
// longer one is read on another thread.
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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(reportView);

    connect(
        reportView, &HtmlView::linkClicked, this,
        [this](const std::string& target, bool& handled) { reportLinkClicked(target, handled); });
}

bool ErrorConsole::showReport(const std::vector<std::string>& lines) {
    // Links read like the text around them, unless the report styles them.
    std::vector<std::string> withStyle;
    withStyle.reserve(lines.size() + 1);
    withStyle.push_back("<style>a { text-decoration: none; }</style>");
    withStyle.insert(withStyle.end(), lines.begin(), lines.end());
    std::string html = HtmlView::joinedLines(withStyle);
    std::vector<std::string>().swap(withStyle);
    if (html.size() < kReadAside) {
        reportView->loadHtml(html);
        return true;
    }
    // Owned by whichever side is last; the page is only ever deleted by the
    // thread it belongs to at the time.
    struct Job {
        std::mutex mutex;
        bool abandoned = false;
        std::unique_ptr<QTextDocument> page;
        std::promise<void> done;
    };
    auto job = std::make_shared<Job>();
    std::future<void> done = job->done.get_future();
    QThreadPool::globalInstance()->start(
        [job, html = std::move(html), defaults = reportView->pageDefaults(), owner = thread()] {
            std::unique_ptr<QTextDocument> page = HtmlView::preparePage(defaults, html);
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
    reportView->showPage(std::move(page));
    return true;
}

void ErrorConsole::reportLinkClicked(const std::string& src, bool& handled) {
    handled = true;
    const std::optional<ReportJump> jump = reportJump(src, documentDirectory, fsys::fileExists);
    if (jump && m_jumptoline)
        m_jumptoline(0, jump->line, jump->file, true);
}
