// Showing a compiler report in the error console: a report of the usual kind
// (one link per message) at 1 MB and at 20 MB, against loading the same HTML
// straight into the console's view (the cost of the console's own work on top).
#include "bench/benchutil.h"
#include "features/compiler/errorconsole.h"
#include "logic/text/lines.h"
#include "platform/htmlview.h"

#include <QApplication>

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
        bench::row("error console: show report", std::to_string(size >> 20) + " MB", ms, base, 1.5,
                   -1);
    }
    return 0;
}
