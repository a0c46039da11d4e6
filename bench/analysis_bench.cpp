// Script analysis figures: the declaration scan of a large script with its
// include files against merely reading and splitting those files, and a jump
// to the last line of a large document against one caret move.
#include "arenascript.h"
#include "benchutil.h"

#include "features/analysis/scriptanalysis.h"
#include "features/dialogs/locatedialog.h"
#include "features/edit/gotolinedialog.h"
#include "logic/analysis/scanner.h"
#include "logic/settings/namevaluelist.h"
#include "logic/text/lines.h"
#include "platform/editorcontrol.h"
#include "platform/filesystem.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The main script names inc0.vgi to inc19.vgi, and scanBench writes files under the same names.
// Both take the count from here, so no include is missing.
constexpr int kIncludes = 20;

// About 40 bytes a line; a declaration every few lines.
std::string generateScript(int lines, const std::string& prefix, int includes) {
    std::string out;
    out.reserve(size_t(lines) * 44);
    bench::appendIncludes(out, includes);
    for (int n = 0; n < lines; n += 11)
        bench::appendArenaBlock(out, prefix + std::to_string(n), n % 97, std::to_string(n));
    return out;
}

// Gives the scanner its include files without any dialog: an unknown directory is answered with an
// empty string and a failed read is not reported.
class DiskFiles : public IncludeFileAccess {
public:
    std::string findFile(const std::string& directory, const std::string& name) override {
        return m_finder.find(directory, name);
    }
    bool readLines(const std::string& path, LineViews& lines, std::string& reason) override {
        QString why;
        if (!fsys::readWholeFile(path, m_bytes, &why)) {
            reason = why.toStdString();
            return false;
        }
        // The views refer to m_bytes, which is why it is a member. They hold until the next
        // readLines replaces its contents.
        lines = splitLineViews(m_bytes);
        return true;
    }
    std::string askDirectory(const std::string&) override { return {}; }
    void reportReadFailure(const std::string&, const std::string&) override {}

private:
    fsys::FixedNameFinder m_finder;
    std::string m_bytes;
};

void scanBench() {
    // The directory and the files in it are removed when this object is destroyed, so it has to
    // outlive both measurements.
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    std::vector<std::string> paths;
    size_t bytes = 0, lineTotal = 0;
    auto write = [&](const std::string& name, const std::string& text) {
        fsys::writeWholeFile(base + name, text);
        paths.push_back(base + name);
        bytes += text.size();
        lineTotal += splitLines(text).size();
    };
    // Written first, so that paths[0] is the main script, which both scans below rely on.
    write("main.vgs", generateScript(150000, "m", kIncludes));
    for (int i = 0; i < kIncludes; ++i)
        write("inc" + std::to_string(i) + ".vgi",
              generateScript(5000, "i" + std::to_string(i) + "_", 0));

    NameValueList cur;
    IncludeSearch search;
    search.documentDirectory = base;
    DeclarationLists lists;
    // The baseline reads and splits the same files but analyses nothing, so the difference from
    // the scan is the cost of finding declarations.
    const auto readAndSplit = [&] {
        for (const std::string& path : paths) {
            std::string text;
            fsys::readWholeFile(path, text);
            const std::vector<std::string> lines = splitLines(text);
            if (lines.empty())
                std::puts("");
        }
    };
    const auto [scan, readSplit] = bench::timeMediansInTurn(
        7,
        [&] {
            // The main script is read inside the timed part, as it is in the baseline.
            std::string text;
            fsys::readWholeFile(paths[0], text);
            // Made for each scan, as the window's are.
            DiskFiles files;
            // The search is passed as a copy, not moved, because the next run needs it again.
            DeclarationScanner scanner(lists, search, files);
            scanner.parseall(splitLineViews(text), false, false);
        },
        readAndSplit);
    const size_t declarations = lists.scripts.count() + lists.defines.count() +
                                lists.globals.count() + lists.constants.count();
    std::fprintf(stderr, "scan: %zu bytes, %zu lines, %zu declarations, %d includes\n", bytes,
                 lineTotal, declarations, lists.includes.count());
    bench::row("declaration scan vs read and split",
               std::to_string(bytes / 1000000) + " MB, " + std::to_string(kIncludes) + " includes",
               scan, readSplit, 3, 0);

    // F2 as the user meets it: the document comes from the editor, each
    // include is read from disk, and the information window is filled and
    // shown.
    QWidget window;
    EditorControl text(&window);
    {
        // The block ends the life of this copy of the main script before the timing starts.
        std::string bytesOfMain;
        fsys::readWholeFile(paths[0], bytesOfMain);
        text.loadText(bytesOfMain);
    }
    LocateDialog locateDialog(&window);
    ScriptAnalysis analysis(
        &window, text, [&base] { return base; }, cur, locateDialog);
    window.show();
    // Timed on its own: a baseline run right after it pays for freeing what
    // it left behind.
    const double f2 = bench::timeMedian(7, [&] {
        analysis.showScriptInfo();
        // Events are handled within the timed part, so pending work on the window counts towards
        // the figure.
        QApplication::processEvents();
    });
    // A check that the editor's way and the bare scan saw the same scripts. A difference is only
    // printed and the run goes on.
    if (analysis.lists().scripts.count() != lists.scripts.count())
        std::fprintf(stderr, "F2 found other scripts than the scan\n");
    bench::row("F2: scan, fill and show the information window",
               std::to_string(bytes / 1000000) + " MB, " + std::to_string(kIncludes) + " includes",
               f2, readSplit, 3, 0);
}

void jumpBench() {
    std::string doc;
    // The spare 100 bytes cover the overshoot: the loop can pass the limit by one line of about 51
    // bytes, and the last line adds 13.
    doc.reserve(100u * 1000 * 1000 + 100);
    int lines = 0;
    while (doc.size() < 100u * 1000 * 1000) {
        doc += "    setvariable (score, score + " + std::to_string(lines) + ") # a line\r\n";
        ++lines;
    }
    // It has no line end, so lineCount() - 1 is this line and not an empty one after it.
    doc += "the last line";
    EditorControl text;
    text.resize(800, 600);
    text.show();
    text.loadText(doc);
    doc.clear();
    // clear alone keeps the capacity, so this asks for the roughly 100 MB back before the timing.
    doc.shrink_to_fit();
    // Work left over from showing and loading is done now, so that it does not fall into the first
    // run.
    QApplication::processEvents();

    const std::string openDocumentPath = "/doc/a.vgs";
    const int last = text.lineCount() - 1;
    const int64_t lastStart = text.lineStart(last);
    std::vector<double> jump, move;
    for (int run = 0; run < 21; ++run) {
        // The caret returns to the start outside the timed stretch, so each run crosses the whole
        // document.
        text.setSelStart(0);
        double t0 = bench::nowMs();
        // Column 0 of the last line, with an empty path and no selection of the line, so the caret
        // should land on lastStart.
        jumpToLine(text, openDocumentPath, 0, last, {}, false);
        jump.push_back(bench::nowMs() - t0);
        if (text.selStart() != lastStart)
            std::fprintf(stderr, "jump went to %lld\n", static_cast<long long>(text.selStart()));
        text.setSelStart(0);
        t0 = bench::nowMs();
        text.setSelStart(lastStart);
        move.push_back(bench::nowMs() - t0);
    }
    // The jump costs what the component's own scroll costs: a bound of its own
    // rather than a ratio, with the caret move shown beside it.
    bench::row("jumptoline to the last line vs one caret move",
               std::to_string(text.textLength() / 1000000) + " MB, " + std::to_string(last + 1) +
                   " lines",
               bench::median(jump), bench::median(move), 0, 1.0);
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A value set
    // by the user is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    scanBench();
    jumpBench();
    return 0;
}
