// The help viewer on a large command reference: one lookup (the whole walk
// over the reference that a lookup makes, the index names included) beside
// reading and splitting the same file, measured in the same run; and the
// viewer's showing, which also fills and sorts its index list.
#include "benchutil.h"
#include "features/help/helpviewer.h"
#include "logic/help/helpsections.h"
#include "logic/text/lines.h"
#include "platform/filesystem.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kItems = 20000;
constexpr size_t kTargetBytes = 10u * 1000 * 1000;

// About 10 MB: 20,000 items, a rule between them, cross references, some
// repeated and capitalised names, and a 100,000-character line every 1,000 items.
std::string generateReference(const QTemporaryDir& dir) {
    const std::string path = QFile::encodeName(dir.filePath("cmdreference.html")).toStdString();
    std::string text = "<html><body>\r\n<h1>Reference</h1>\r\n<hr>\r\n";
    const size_t longLines = kItems / 1000;
    const size_t perItem = (kTargetBytes - longLines * 100000) / kItems;
    for (int i = 0; i < kItems; ++i) {
        const std::string name = (i % 97 == 0 ? "Word" : "word") + std::to_string(i % 19000);
        const size_t start = text.size();
        text += "<a name=\"about-" + name + "\"></a>\r\n<h3>" + name + "</h3>\r\n";
        text += "<p>See <a href=\"#about-word" + std::to_string((i + 7) % kItems) +
                "\">the next</a> and <a href=\"http://example.com/\">the web</a>.</p>\r\n";
        if (i % 1000 == 500)
            text += "<p>" + std::string(100000, 'x') + "</p>\r\n";
        while (text.size() - start < perItem)
            text += "<p>Text of the item, with <b>markup</b> and a value=\"1\" here.</p>\r\n";
        text += "<hr>\r\n";
    }
    text += "</body></html>\r\n";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string path = generateReference(dir);
    std::string bytes;
    fsys::readWholeFile(path, bytes);
    char size[64];
    std::snprintf(size, sizeof size, "%.1f MB, %d items", double(bytes.size()) / 1e6, kItems);

    const int runs = 15;
    std::vector<std::string> lines;
    const double baseline = bench::timeMedian(runs, [&] {
        std::string read;
        fsys::readWholeFile(path, read);
        lines = splitLines(read);
    });

    std::vector<std::string> holder, names;
    const double lookup = bench::timeMedian(runs, [&] {
        names.clear();
        // word9500 is one of the items that hold a 100,000-character line.
        helpsections::walk(lines, "word9500", holder, &names);
    });
    if (holder.empty() || names.size() != size_t(kItems))
        std::fprintf(stderr, "lookup found nothing\n");
    bench::row("help lookup with index names", size, lookup, baseline, 2, 0);

    // The window: show from hidden (index list filled and sorted, item shown).
    QWidget main;
    auto* view = new HelpViewer(&main, [] { return std::string("word9500"); });
    view->referenceLines = lines;
    const double showing = bench::timeMedian(5, [&] {
        view->hide();
        view->lookupTimer->stop();
        view->requestWaiting = false;
        view->show();
    });
    bench::row("help viewer showing (index filled, sorted)", size, showing, baseline, 0, 0);
    return 0;
}
