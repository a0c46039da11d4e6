// Showing a compiler report in the error console: a report of the usual kind
// (one link per message) at 1 MB and at 20 MB, against loading the same HTML
// straight into the console's view (the cost of the console's own work on top),
// and how long the window waits for its event loop meanwhile at 20 MB (a long
// report is read on another thread while the window paints).
#include "bench/benchutil.h"
#include "bench/stallwatch.h"
#include "features/compiler/errorconsole.h"
#include "logic/text/lines.h"
#include "platform/htmlview.h"

#include <QApplication>

#include <algorithm>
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

// The report's last link is what the view shows at its end.
void check(const ErrorConsole& console, size_t lineCount) {
    const QString text = console.reportView->toPlainText();
    const QString last = QStringLiteral("game.vgs(%1)").arg(lineCount - 2);
    if (!text.contains(last)) {
        std::fprintf(stderr, "error console: the report does not end in %s\n", qPrintable(last));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget main;
    ErrorConsole console(&main, nullptr);
    for (size_t size : {size_t(1) << 20, size_t(20) << 20}) {
        const std::vector<std::string> lines = report(size);
        const int runs = size > (size_t(1) << 20) ? 3 : 7;
        const double base = bench::timeMedian(runs, [&] { console.reportView->loadLines(lines); });
        const double ms = bench::timeMedian(runs, [&] { console.showReport(lines); });
        check(console, lines.size());
        bench::row("error console: show report", std::to_string(size >> 20) + " MB", ms, base, 1.5,
                   -1);
        if (size > (size_t(1) << 20)) {
            std::vector<double> stalls;
            for (int i = 0; i < runs; ++i)
                stalls.push_back(bench::watchStalls([&] { console.showReport(lines); }).longest);
            check(console, lines.size());
            bench::row("error console: longest stall showing a report",
                       std::to_string(size >> 20) + " MB", bench::median(stalls), 0, 0, 50);
        }
    }
    return 0;
}
