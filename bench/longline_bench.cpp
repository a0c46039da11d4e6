// A script that is one long line, opened in the main window: the first paint
// after the open, a keystroke at the end of the line with the paint it brings,
// and the processor time the window takes at rest with the caret there. Each
// figure stands beside the same one on a short line of the same window.
#include "app/desktopfeatures.h"
#include "app/mainwindow.h"
#include "benchapp.h"
#include "benchutil.h"
#include "features/edit/documentwords.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>

namespace {

// One line of about `bytes` bytes of script words and numbers, as a
// generated or joined script has them, then a short line.
std::string writeLongLine(const QTemporaryDir& dir, size_t bytes) {
    static const char* const words[] = {"definescript",
                                        "fight",
                                        "(who,",
                                        "how)",
                                        "variable",
                                        "strength,",
                                        "luck",
                                        "setvariable(strength,",
                                        "+",
                                        "5)",
                                        "#",
                                        "keep",
                                        "going",
                                        "globalvariable",
                                        "score",
                                        "if",
                                        "then",
                                        "say(\"strong\")",
                                        "begin",
                                        "end"};
    constexpr unsigned kWords = sizeof words / sizeof words[0];
    std::string text;
    text.reserve(bytes + 64);
    unsigned seed = 12345;
    while (text.size() < bytes) {
        seed = seed * 1103515245u + 12345u;
        text += words[(seed >> 16) % kWords];
        text += ' ';
        text += std::to_string((seed >> 8) % 1000);
        text += ' ';
    }
    text.resize(bytes);
    text += "\r\nshort\r\n";
    const std::string path =
        QFile::encodeName(dir.filePath(QStringLiteral("line%1.vgs").arg(bytes))).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void paintNow(QWidget* w) {
    w->repaint();
    QCoreApplication::processEvents();
}

// Median of `count` keys typed at `position`, each with the paint it brings.
double keyMedian(EditorControl* editor, int64_t position, int count) {
    editor->setSelStart(position);
    paintNow(editor);
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        const double t0 = bench::nowMs();
        QTest::keyClick(editor, Qt::Key_X);
        paintNow(editor);
        samples.push_back(bench::nowMs() - t0);
    }
    return bench::median(samples);
}

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Processor time a second while the window rests with the caret at `position`,
// once the work that the typing brought (the gathering of the document's
// words for completion, a pass over the whole text) is over.
double restingCpu(MainWindow* main, int64_t position) {
    main->editor()->setSelStart(position);
    QTest::qWait(1500);
    while (main->desktop()->documentWords()->isGathering())
        QTest::qWait(50);
    QTest::qWait(500);
    const double c0 = cpuMs(), t0 = bench::nowMs();
    QTest::qWait(3000);
    return (cpuMs() - c0) * 1000.0 / (bench::nowMs() - t0);
}

// Opens `path` in a new main window and returns the time until its first
// paint is over.
double openAndPaint(MainWindow* main, const std::string& path) {
    main->resize(1000, 700);
    main->show();
    // The window's own first paint is over before the open is timed.
    (void)QTest::qWaitForWindowExposed(main);
    paintNow(main);
    const double t0 = bench::nowMs();
    main->openDialog()->setFileName(path);
    main->openChosenFile();
    paintNow(main->editor());
    return bench::nowMs() - t0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::prepareEditorRun(dir);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {5, 20};
    // Recovery copies of the typed text are work of their own, timed by the
    // typing benchmarks: here they would be counted as the window at rest.
    const std::string ini = QFile::encodeName(dir.filePath("longline.ini")).toStdString();
    std::ofstream(ini, std::ios::binary) << "recovery=off\r\n";
    int failures = 0;
    for (const int megabytes : sizes) {
        const size_t bytes = size_t(megabytes) << 20;
        const std::string path = writeLongLine(dir, bytes);
        const std::string size = std::to_string(megabytes) + " MB";
        MainWindow* main = createWindows({});
        main->setSettingsPath(ini);
        const double firstPaint = openAndPaint(main, path);
        EditorControl* editor = main->editor();
        // A guard may show such a line read-only: the figures are for typing.
        editor->setReadOnly(false);
        const int keys = megabytes > 10 ? 3 : 5;
        const double longKey = keyMedian(editor, editor->lineEnd(0), keys);
        const double shortKey = keyMedian(editor, editor->lineEnd(1), keys);
        const double longRest = restingCpu(main, editor->lineEnd(0));
        const double shortRest = restingCpu(main, editor->lineEnd(1));
        // The keys went where they were typed, and nothing else changed.
        const bool right = editor->lineCount() == 2 &&
                           editor->lineEnd(0) == int64_t(bytes) + keys &&
                           editor->lineText(1) == "short" + std::string(size_t(keys), 'x');
        if (!right) {
            std::fprintf(stderr, "the text typed into the %s line is wrong\n", size.c_str());
            ++failures;
        }
        const double keyGoal = megabytes > 10 ? 200.0 : 50.0;
        bench::row("first paint of a file of one long line", size, firstPaint, 0, 0, 300.0);
        bench::row("keystroke at the end of a long line, painted", size, longKey, shortKey, 0,
                   keyGoal);
        // Milliseconds of processor time per second at rest: no more than
        // with the caret on the short line.
        bench::row("processor at rest, caret at the end of a long line (ms/s)", size, longRest,
                   shortRest, 1.5, 0);
        main->setModified(false);
        delete main;
        QFile::remove(QString::fromStdString(path));
    }
    // A file this large keeps no styles, so its long line is one run of one
    // style, which the component cuts into pieces itself. Shown read-only.
    if (argc == 1) {
        const std::string path = writeLongLine(dir, size_t(40) << 20);
        MainWindow* main = createWindows({});
        main->setSettingsPath(ini);
        bench::row("first paint of a file of one long line, too large for styles", "40 MB",
                   openAndPaint(main, path), 0, 0, 0);
        delete main;
        QFile::remove(QString::fromStdString(path));
    }
    return failures;
}
