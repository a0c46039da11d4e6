// Typing into a huge script as a user does, five keys a second for 20 s, with
// recovery copies at their usual interval: the longest the window could not
// paint (the longest gap between turns of a 1 ms timer, keystrokes included),
// the peak memory against the file, and a save while a copy is being taken
// against a save with none pending. `typing_bench 1000` types into 1 GB.
#include "app/mainwindow.h"
#include "benchapp.h"
#include "benchutil.h"
#include "document/recoverystore.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

std::string writeScript(const QTemporaryDir& dir, int megabytes) {
    const std::string path = QFile::encodeName(dir.filePath("huge.vgs")).toStdString();
    std::string chunk;
    while (chunk.size() < (1u << 20))
        chunk += "  setvariable(strength, luck + 5)   # keep going\r\nbegin\r\nend\r\n";
    std::ofstream out(path, std::ios::binary);
    for (size_t written = 0; written < size_t(megabytes) * 1000 * 1000; written += chunk.size())
        out << chunk;
    return path;
}

double mb(long kb) {
    return double(kb) * 1024.0 / 1e6;
}

MainWindow* openWindow(const std::string& path, int recoveryIntervalMs) {
    MainWindow* main = createWindows({});
    if (recoveryIntervalMs > 0)
        main->setRecoveryInterval(recoveryIntervalMs);
    main->show();
    main->openDialog()->setFileName(path);
    main->openChosenFile();
    main->editor()->repaint();
    QCoreApplication::processEvents();
    main->editor()->setFocus();
    return main;
}

QFileInfo ownCopy() {
    const QFileInfoList copies =
        QDir(RecoveryStore::defaultDirectory()).entryInfoList({"*.recovery"}, QDir::Files);
    return copies.isEmpty() ? QFileInfo() : copies.first();
}

struct Typing {
    double longestStall = 0;
    double firstKey = 0;
    int copiesWritten = 0;
};

// Types `keys` keys `everyMs` apart at the middle of the text; the event loop
// runs freely meanwhile, as in the application. The first key is timed on
// its own: the component moves its gap there, a copy of half the text.
Typing type(MainWindow* main, int keys, int everyMs) {
    main->editor()->setSelStart(main->editor()->textLength() / 2);
    Typing figures;
    const double t0 = bench::nowMs();
    QTest::keyClick(main->editor(), Qt::Key_X);
    QCoreApplication::processEvents();
    figures.firstKey = bench::nowMs() - t0;
    std::set<qint64> copyTimes;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    int typed = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        figures.longestStall = std::max(figures.longestStall, double(now - last) / 1e6 - 1.0);
        last = now;
    });
    QTimer keyTimer;
    QObject::connect(&keyTimer, &QTimer::timeout, [&] {
        if (++typed == keys) {
            loop.quit();
            return;
        }
        QTest::keyClick(main->editor(), Qt::Key_X);
    });
    // The copies are counted on a thread of their own, off the timed one.
    std::atomic<bool> typing{true};
    std::thread counter([&] {
        while (typing) {
            const QFileInfo copy = ownCopy();
            if (copy.exists())
                copyTimes.insert(copy.lastModified().toMSecsSinceEpoch());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    beat.start(1);
    keyTimer.start(everyMs);
    loop.exec();
    typing = false;
    counter.join();
    figures.copiesWritten = int(copyTimes.size());
    return figures;
}

// Runs the event loop for `ms`.
void runFor(int ms) {
    const double until = bench::nowMs() + ms;
    while (bench::nowMs() < until) {
        QCoreApplication::processEvents();
        QTest::qSleep(1);
    }
}

double saveMs(MainWindow* main, const std::string& path) {
    main->saveDialog()->setFileName(path);
    const double t0 = bench::nowMs();
    main->saveToChosenFile();
    return bench::nowMs() - t0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::prepareEditorRun(dir);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::string path = writeScript(dir, megabytes);
    const double fileMb = double(QFileInfo(QString::fromStdString(path)).size()) / 1e6;
    const std::string size = std::to_string(megabytes) + " MB";
    const long before = bench::statusKb("VmRSS:");

    // Typing for 20 s with copies every 5 s, as the application has them.
    MainWindow* main = openWindow(path, 0);
    const Typing typing = type(main, 100, 200);
    const double peakMb = mb(bench::statusKb("VmHWM:") - before);
    std::fprintf(stderr, "%d recovery copies written while typing\n", typing.copiesWritten);
    main->setModified(false);
    delete main;

    // A save while a copy is being taken, against the same save again at
    // once, with no copy pending.
    main = openWindow(path, 50);
    const std::string saved = QFile::encodeName(dir.filePath("saved.vgs")).toStdString();
    std::vector<double> pendingSaves, cleanSaves;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(main->editor(), Qt::Key_X);
        runFor(70); // the copy has started
        pendingSaves.push_back(saveMs(main, saved));
        cleanSaves.push_back(saveMs(main, saved));
    }
    if (QFileInfo(QString::fromStdString(saved)).size() != main->editor()->textLength())
        std::fprintf(stderr, "the saved file has the wrong size\n");
    delete main;

    bench::row("longest stall typing 5 keys/s for 20 s", size, typing.longestStall, 0, 0, 16.0);
    bench::row("first key in the middle (the gap moves)", size, typing.firstKey, 0, 0, 0);
    bench::row("peak memory typing, vs the file (MB)", size, peakMb, fileMb, 1.5, 0);
    bench::row("save while a copy is taken, vs none pending", size, bench::median(pendingSaves),
               bench::median(cleanSaves), 1.1, 0);
    return 0;
}
