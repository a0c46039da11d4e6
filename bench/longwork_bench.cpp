// Long work on a huge script: the longest the window waits for its event loop
// (goes without painting) while a script is opened, saved, scanned by F2 and
// replaced in, and how soon the progress window shows.
#include "app/mainwindow.h"
#include "bench/benchscript.h"
#include "bench/stallwatch.h"
#include "features/analysis/scriptanalysis.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"
#include "platform/filesystem.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A script of about `bytes` bytes: a declaration for F2 to collect, then
// three lines with the word "counter", over and over.
std::string scriptWithDeclarations(size_t bytes) {
    std::string out;
    out.reserve(bytes + 200);
    for (int i = 0; out.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        out += "global variable (" + n + ", g" + n + ")\r\n  set counter to limit_max + " + n +
               "\r\n  if counter > " + n + " then call reset\r\n  # counter of visits, " + n +
               " so far\r\n";
    }
    return out;
}

void fail(const char* what) {
    std::fprintf(stderr, "long work: %s\n", what);
    std::exit(1);
}

// The rows of one kind of work, from the medians of its runs.
void rows(const std::string& operation, const std::string& size,
          const std::vector<bench::Stalls>& runs, double stallGoalMs) {
    std::vector<double> longest, shown, total;
    for (const bench::Stalls& run : runs) {
        longest.push_back(run.longest);
        total.push_back(run.total);
        // A run that showed none went that long without it.
        shown.push_back(run.progressAfter >= 0 ? run.progressAfter : run.total);
    }
    bench::row(operation + ": longest stall", size, bench::median(longest), 0, 0, stallGoalMs);
    // Quick work shows no progress window at all.
    if (bench::median(total) > 700)
        bench::row(operation + ": progress shows (or the work ends) after", size,
                   bench::median(shown), 0, 0, 600);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scrivlet"));
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("state")));
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::string size = std::to_string(megabytes) + " MB";
    const std::string script = scriptWithDeclarations(size_t(megabytes) * 1000 * 1000);
    const std::string path = QFile::encodeName(dir.filePath("huge.vgs")).toStdString();
    const std::string savedPath = QFile::encodeName(dir.filePath("saved.vgs")).toStdString();
    if (!fsys::writeWholeFile(path, script))
        fail("cannot write the script");
    const int runs = 3;

    MainWindow* main = createWindows({});
    main->resize(900, 700);
    main->show();
    std::vector<bench::Stalls> opens, saves, scans;
    for (int i = 0; i < runs; ++i) {
        main->openDialog()->setFileName(path);
        opens.push_back(bench::watchStalls([&] { main->openChosenFile(); }));
        if (main->editor()->textLength() != int64_t(script.size()))
            fail("the opened text has the wrong length");
    }
    rows("open through the main window", size, opens, 50);
    for (int i = 0; i < runs; ++i) {
        main->saveDialog()->setFileName(savedPath);
        saves.push_back(bench::watchStalls([&] { main->saveToChosenFile(); }));
        if (QFileInfo(QString::fromStdString(savedPath)).size() != int64_t(script.size()))
            fail("the saved file has the wrong size");
    }
    rows("save", size, saves, 50);
    for (int i = 0; i < runs; ++i) {
        scans.push_back(bench::watchStalls([&] { main->analysis()->showScriptInfo(); }));
        if (main->analysis()->lists().globals.count() != bench::countOf(script, "global variable"))
            fail("F2 found other globals than the script declares");
    }
    rows("F2", size, scans, 50);
    main->setModified(false);
    delete main;

    bench::EditingRig rig;
    FindReplaceDialog& finder = rig.tools->finder();
    finder.findEdit->setText(QStringLiteral("counter"));
    finder.replaceEdit->setText(QStringLiteral("counted"));
    std::vector<bench::Stalls> replaces;
    for (int i = 0; i < runs; ++i) {
        rig.text->loadText(script);
        replaces.push_back(bench::watchStalls([&] { finder.replaceAllButton->click(); }));
        if (rig.text->textLength() != int64_t(script.size()) ||
            rig.text->wholeText().find("counter") != std::string::npos)
            fail("replace all left a match");
    }
    rows("replace all", size, replaces, 50);
    return 0;
}
