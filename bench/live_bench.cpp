// Live diagnostics in the main window: a keystroke at the end of a huge
// script with them on against off, and on a 1 MB script the longest the
// event loop was busy at once from a keystroke until its problems were drawn
// (the copy of the text in slices, the analysis's hand-over and the drawing),
// and on a script just under the largest analysed while typing.
#include "app/mainwindow.h"
#include "benchapp.h"
#include "benchutil.h"
#include "features/analysis/livescript.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A script of about `megabytes` MB: scripts with their globals, constants and
// uses, every hundredth global sharing its ID with the one before.
std::string writeScript(const QTemporaryDir& dir, int megabytes, const QString& name) {
    const std::string path = QFile::encodeName(dir.filePath(name)).toStdString();
    std::ofstream out(path, std::ios::binary);
    const size_t target = size_t(megabytes) * 1000 * 1000;
    std::string chunk;
    size_t written = 0;
    for (int i = 0; written < target; ++i) {
        const int id = i % 100 == 99 ? i - 1 : i;
        chunk += "global variable (" + std::to_string(id) + ", score " + std::to_string(i) +
                 ")\r\ndefine constant (" + std::to_string(i) + ", limit " + std::to_string(i) +
                 ")\r\nscript, fight " + std::to_string(i) +
                 ", who, begin\r\n  setvariable (score " + std::to_string(i) + ", limit " +
                 std::to_string(i) + " + who)   # keep going\r\nend\r\n";
        if (chunk.size() > (1u << 20)) {
            out << chunk;
            written += chunk.size();
            chunk.clear();
        }
    }
    out << chunk;
    return path;
}

MainWindow* openWindow(const std::string& path) {
    MainWindow* main = createWindows({});
    main->show();
    main->openDialog()->setFileName(path);
    main->openChosenFile();
    main->editor()->repaint();
    QCoreApplication::processEvents();
    main->editor()->setFocus();
    main->editor()->setSelStart(main->editor()->textLength());
    return main;
}

// The median of `count` keystrokes at the caret, with the events each brings.
double keyMedian(MainWindow* main, int count) {
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        const double t0 = bench::nowMs();
        QTest::keyClick(main->editor(), Qt::Key_X);
        QCoreApplication::processEvents();
        samples.push_back(bench::nowMs() - t0);
    }
    return bench::median(samples);
}

struct Slices {
    double longest = 0; // the longest busy event loop at once
    double untilDrawn = 0;
};

// A keystroke, then the event loop until the problems of the new text are drawn.
Slices afterKeystroke(MainWindow* main) {
    QSignalSpy analysed(main->live(), &LiveScript::analysed);
    QTest::keyClick(main->editor(), Qt::Key_X);
    QCoreApplication::processEvents();
    Slices figures;
    const double t0 = bench::nowMs();
    while (analysed.isEmpty() && bench::nowMs() - t0 < 60000) {
        const double b0 = bench::nowMs();
        QCoreApplication::processEvents();
        figures.longest = std::max(figures.longest, bench::nowMs() - b0);
        QTest::qSleep(1);
    }
    figures.untilDrawn = bench::nowMs() - t0;
    return figures;
}

struct LiveFigures {
    double longest = 0;    // the longest of all runs
    double untilDrawn = 0; // the median
};

// `runs` keystrokes at the end of a script of `megabytes` MB, each followed
// by the event loop until its problems are drawn.
LiveFigures diagnosticsAfterKeystrokes(const QTemporaryDir& dir, int megabytes, int runs) {
    const std::string path = writeScript(dir, megabytes, QStringLiteral("live.vgs"));
    MainWindow* main = openWindow(path);
    main->live()->setPause(50);
    afterKeystroke(main); // the first analysis, of the text as opened
    LiveFigures figures;
    std::vector<double> untilDrawn;
    for (int i = 0; i < runs; ++i) {
        const Slices slices = afterKeystroke(main);
        figures.longest = std::max(figures.longest, slices.longest);
        untilDrawn.push_back(slices.untilDrawn);
    }
    figures.untilDrawn = bench::median(untilDrawn);
    std::fprintf(stderr, "%zu problems drawn on %d MB\n", main->live()->problems().size(),
                 megabytes);
    main->setModified(false);
    delete main;
    QFile::remove(QString::fromStdString(path));
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::prepareEditorRun(dir);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::string size = std::to_string(megabytes) + " MB";

    // A keystroke at the end of the huge script, live diagnostics on and off.
    const std::string huge = writeScript(dir, megabytes, QStringLiteral("huge.vgs"));
    MainWindow* main = openWindow(huge);
    const double keyOn = keyMedian(main, 21);
    main->live()->setDiagnosticsOn(false);
    main->live()->setHoverOn(false);
    const double keyOff = keyMedian(main, 21);
    main->setModified(false);
    delete main;
    QFile::remove(QString::fromStdString(huge));

    // Diagnostics after a keystroke on 1 MB, and on 30 MB (just under the
    // largest script analysed while typing).
    const LiveFigures small = diagnosticsAfterKeystrokes(dir, 1, 9);
    const LiveFigures large = diagnosticsAfterKeystrokes(dir, 30, 2);

    bench::row("keystroke at the end, live diagnostics on vs off", size, keyOn, keyOff, 0, 1.0);
    for (const auto& [figures, sizeText] : {std::pair(small, "1 MB"), std::pair(large, "30 MB")}) {
        bench::row("longest busy event loop, diagnostics after a keystroke", sizeText,
                   figures.longest, 0, 0, 10.0);
        bench::row("keystroke until its problems are drawn (50 ms pause)", sizeText,
                   figures.untilDrawn, 0, 0, 0);
    }
    return 0;
}
