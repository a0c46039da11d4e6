// Showing a compiler report in the error console: a report of the usual kind
// (one link per message) at 1 MB, against loading the same HTML straight into
// the console's HTML view, and at 20 MB, against reading the page alone (a
// report that long is read on another thread and shown by the view that lays
// out only what is on screen); and how long the window waits for its event
// loop meanwhile and in the half second after, one report replacing another.
#include "bench/benchutil.h"
#include "bench/stallwatch.h"
#include "features/compiler/errorconsole.h"
#include "platform/htmlview.h"

#include <QApplication>
#include <QTest>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

namespace {

std::vector<std::string> report(size_t bytes) {
    std::vector<std::string> lines{"<html><body>"};
    size_t total = 0;
    for (int i = 1; total < bytes; ++i) {
        std::string line = "<p>C:\\scripts\\game.vgs(" + std::to_string(i) +
                           "): <a href=\"C:\\scripts\\game.vgs#" + std::to_string(i) +
                           "\">error: unknown word 'frobnicate' in expression</a></p>";
        total += line.size() + 2;
        lines.push_back(std::move(line));
    }
    lines.push_back("</body></html>");
    return lines;
}

// The report's last link is what the console shows at its end.
void check(const ErrorConsole& console, size_t lineCount) {
    const QString text = console.shownText();
    const QString last = QStringLiteral("game.vgs(%1)").arg(lineCount - 2);
    if (!text.contains(last)) {
        std::fprintf(stderr, "error console: the report does not end in %s\n", qPrintable(last));
        std::exit(1);
    }
}

void settle(int ms) {
    const double end = bench::nowMs() + ms;
    while (bench::nowMs() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget main;
    ErrorConsole console(&main, nullptr);
    console.show();
    if (!QTest::qWaitForWindowExposed(&console))
        return 1;

    const std::vector<std::string> small = report(size_t(1) << 20);
    const double smallBase = bench::timeMedian(7, [&] { console.reportView->loadLines(small); });
    const double smallMs = bench::timeMedian(7, [&] { console.showReport(small); });
    check(console, small.size());
    bench::row("error console: show report vs the HTML view's own load", "1 MB", smallMs, smallBase,
               1.5, -1);

    const std::vector<std::string> large = report(size_t(20) << 20);
    const std::string html = HtmlView::joinedLines(large);
    const HtmlView::PageDefaults defaults = console.reportView->pageDefaults();
    const auto [largeMs, largeBase] = bench::timeMediansInTurn(
        3, [&] { console.showReport(large); },
        [&] { HtmlView::preparePage(defaults, html).reset(); });
    check(console, large.size());
    bench::row("error console: show report vs reading the page alone", "20 MB", largeMs, largeBase,
               1.5, -1);

    std::vector<double> stalls;
    for (bool shown : {true, false, true}) {
        console.setVisible(shown);
        std::vector<std::string> lines = large; // the console is given them
        stalls.push_back(bench::watchStalls([&] {
                             console.showReport(std::move(lines));
                             settle(500);
                         }).longest);
        check(console, large.size());
    }
    bench::row("error console: longest stall showing a report, shown or hidden", "20 MB",
               bench::median(stalls), 0, 0, 50);
    return 0;
}
