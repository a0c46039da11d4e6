// The editor on a huge script: opening it through the main window, typing and
// moving the caret at its end and at its start, and the memory it takes. Each
// figure is measured beside a baseline taken in the same run. An open is timed
// in a fresh process each time, as a user meets it: opening again in the same
// process reuses memory and takes half as long.
#include "app/mainwindow.h"
#include "benchutil.h"
#include "document/recoverystore.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"
#include "platform/filesystem.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes a script of about `megabytes` MB with CR LF breaks, a chunk at a time.
std::string generateScript(const QTemporaryDir& dir, int megabytes,
                           const QString& name = QStringLiteral("huge.vgs")) {
    const std::string path = QFile::encodeName(dir.filePath(name)).toStdString();
    std::ofstream out(path, std::ios::binary);
    const std::string lines[] = {"definescript 123, fight (who, how)\r\n",
                                 "variable strength, luck\r\n",
                                 "begin\r\n",
                                 "  setvariable(strength, luck + 5)   # keep going\r\n",
                                 "end\r\n",
                                 "globalvariable 17, score\r\n",
                                 "defineconstant maxlife = 100\r\n",
                                 "  if strength > 10 then say(\"strong\")\r\n"};
    const size_t target = size_t(megabytes) * 1000 * 1000;
    size_t written = 0;
    std::string chunk;
    for (size_t i = 0; written < target; ++i) {
        chunk += lines[i % 8];
        if (chunk.size() > (1 << 20)) {
            out << chunk;
            written += chunk.size();
            chunk.clear();
        }
    }
    out << chunk;
    return path;
}

// What a save must do at the least: the same bytes written to a new file,
// flushed to the disk, and renamed over the old one.
bool rawSave(const std::pair<std::string_view, std::string_view>& bytes, const std::string& path) {
    const std::string temporary = path + ".raw";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (const std::string_view piece : {bytes.first, bytes.second})
        for (size_t done = 0; ok && done < piece.size();) {
            const ssize_t put = ::write(fd, piece.data() + done, piece.size() - done);
            ok = put > 0;
            done += ok ? size_t(put) : 0;
        }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok && ::rename(temporary.c_str(), path.c_str()) == 0;
}

void paintNow(QWidget* w) {
    w->repaint();
    QCoreApplication::processEvents();
}

// Median time of `count` key presses in the editor, the status line updated each time.
double keyMedian(QWidget* target, int count, Qt::Key key) {
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        const double t0 = bench::nowMs();
        QTest::keyClick(target, key);
        samples.push_back(bench::nowMs() - t0);
    }
    return bench::median(samples);
}

// One open in this fresh process, printed in ms: through the main window with
// word wrap off ("editor") or on ("wrapped"), or one of two baselines. The
// component loaded as the editor loads it ("component"): a fresh document, no
// style bytes for a huge text, no undo, only the notifications the editor
// asks for, the file read once a chunk at a time. Or what any viewer needs at
// the least ("plain"): the bytes read and the start of every line indexed.
int openOnce(const std::string& mode, const std::string& path) {
    using B = QsciScintillaBase;
    if (mode == "component") {
        const double t0 = bench::nowMs();
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const size_t size = size_t(file.size());
        QsciScintilla bare;
        bare.resize(600, 400);
        const long options = size > (size_t(32) << 20) ? B::SC_DOCUMENTOPTION_STYLES_NONE
                                                       : B::SC_DOCUMENTOPTION_DEFAULT;
        const long doc = bare.SendScintilla(B::SCI_CREATEDOCUMENT,
                                            static_cast<unsigned long>(size + 64), options);
        bare.SendScintilla(B::SCI_SETDOCPOINTER, 0ul, doc);
        bare.SendScintilla(B::SCI_RELEASEDOCUMENT, 0ul, doc);
        bare.SendScintilla(B::SCI_SETMODEVENTMASK, B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE);
        bare.SendScintilla(B::SCI_SETCODEPAGE, static_cast<unsigned long>(B::SC_CP_UTF8));
        bare.SendScintilla(B::SCI_SETUNDOCOLLECTION, 0ul);
        std::vector<char> buffer(size_t(4) << 20);
        for (qint64 got; (got = file.read(buffer.data(), qint64(buffer.size()))) > 0;)
            bare.SendScintilla(B::SCI_APPENDTEXT, static_cast<unsigned long>(got), buffer.data());
        bare.SendScintilla(B::SCI_SETUNDOCOLLECTION, 1ul);
        bare.show();
        paintNow(&bare);
        std::printf("%.4f\n", bench::nowMs() - t0);
        return bare.SendScintilla(B::SCI_GETLENGTH) == long(size) ? 0 : 1;
    }
    if (mode == "plain") {
        const double t0 = bench::nowMs();
        std::string bytes;
        fsys::readWholeFile(path, bytes);
        std::vector<size_t> lineStarts{0};
        for (const char *at = bytes.data(), *end = at + bytes.size();
             (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at))));)
            lineStarts.push_back(size_t(++at - bytes.data()));
        std::printf("%.4f\n", bench::nowMs() - t0);
        return lineStarts.size() > 1 ? 0 : 1;
    }
    MainWindow* main = createWindows({});
    main->editor()->setWrapping(mode == "wrapped");
    main->show();
    QCoreApplication::processEvents();
    const double t0 = bench::nowMs();
    main->openDialog()->setFileName(path);
    main->openChosenFile();
    paintNow(main->editor());
    std::printf("%.4f\n", bench::nowMs() - t0);
    std::fflush(stdout);
    main->setModified(false);
    delete main;
    return 0;
}

// The median of five opens, each in a fresh run of this program.
double medianOpen(const char* mode, const std::string& path) {
    std::vector<double> samples;
    for (int run = 0; run < 5; ++run) {
        QProcess child;
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--once"), QString::fromLatin1(mode), QString::fromStdString(path)});
        child.waitForFinished(-1);
        bool ok = false;
        const double ms = QString::fromUtf8(child.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok || child.exitCode() != 0)
            std::fprintf(stderr, "the %s open failed: %s\n", mode,
                         child.readAllStandardError().constData());
        samples.push_back(ms);
    }
    return bench::median(samples);
}

// The median of five saves of the shown text (with CR LF breaks, as it is
// held), against a raw save of the same bytes; the disk is synced before
// each, so that neither pays for the other's writes.
std::pair<double, double> medianSaves(MainWindow* main, const QTemporaryDir& dir) {
    std::vector<double> saves, rawSaves;
    const std::string savedPath = QFile::encodeName(dir.filePath("saved.vgs")).toStdString();
    const std::string rawPath = QFile::encodeName(dir.filePath("raw.vgs")).toStdString();
    for (int i = 0; i < 5; ++i) {
        main->saveDialog()->setFileName(savedPath);
        ::sync();
        double s0 = bench::nowMs();
        main->saveToChosenFile();
        saves.push_back(bench::nowMs() - s0);
        ::sync();
        s0 = bench::nowMs();
        if (!rawSave(main->editor()->textPieces(), rawPath))
            std::fprintf(stderr, "the raw save failed\n");
        rawSaves.push_back(bench::nowMs() - s0);
    }
    if (QFileInfo(QString::fromStdString(savedPath)).size() != main->editor()->textLength())
        std::fprintf(stderr, "saved file has the wrong size\n");
    return {bench::median(saves), bench::median(rawSaves)};
}

// The medians of opening and saving a script of `megabytes` MB, and of the raw save.
struct OpenAndSave {
    double open = 0, save = 0, rawSave = 0;
};

OpenAndSave openAndSave(const QTemporaryDir& dir, int megabytes) {
    const std::string path =
        generateScript(dir, megabytes, QStringLiteral("grown%1.vgs").arg(megabytes));
    const double open = medianOpen("editor", path);
    MainWindow* main = createWindows({});
    main->show();
    main->openDialog()->setFileName(path);
    main->openChosenFile();
    const auto [save, rawSave] = medianSaves(main, dir);
    main->setModified(false);
    delete main;
    QFile::remove(QString::fromStdString(path));
    return {open, save, rawSave};
}

// Typing at the end of the script with recovery copies due every 50 ms
// (`copies`) or off: the median keystroke with the events it brings, and the
// longest the event loop was busy at once in the pauses between keys, long
// enough for a copy to be started and its text handed over.
struct TypingFigures {
    double medianKey = 0, longestBusy = 0;
};

TypingFigures typeWithCopies(const QTemporaryDir& dir, const std::string& path, bool copies) {
    const std::string ini = QFile::encodeName(dir.filePath("typing.ini")).toStdString();
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << (copies ? "" : "recovery=off\r\n");
    MainWindow* main = createWindows({});
    main->setSettingsPath(ini);
    main->setRecoveryInterval(50);
    main->show();
    main->openDialog()->setFileName(path);
    main->openChosenFile();
    paintNow(main->editor());
    main->editor()->setFocus();
    main->editor()->setSelStart(main->editor()->textLength());
    TypingFigures figures;
    std::vector<double> keys;
    for (int i = 0; i < 40; ++i) {
        const double t0 = bench::nowMs();
        QTest::keyClick(main->editor(), Qt::Key_X);
        QCoreApplication::processEvents();
        keys.push_back(bench::nowMs() - t0);
        const double until = bench::nowMs() + 120;
        while (bench::nowMs() < until) {
            const double b0 = bench::nowMs();
            QCoreApplication::processEvents();
            figures.longestBusy = std::max(figures.longestBusy, bench::nowMs() - b0);
            QTest::qSleep(1);
        }
    }
    figures.medianKey = bench::median(keys);
    main->setModified(false);
    delete main;
    return figures;
}

// A copy of the modified script taken while the user does nothing: the time
// until it is on disk, and the memory the process took beyond what it held.
std::pair<double, double> idleCopy(const std::string& path) {
    MainWindow* main = createWindows({});
    main->setRecoveryInterval(50);
    main->show();
    main->openDialog()->setFileName(path);
    main->openChosenFile();
    main->editor()->setFocus();
    main->editor()->setSelStart(main->editor()->textLength());
    const long rss = bench::statusKb("VmRSS:");
    // The peak so far is forgotten: from here on, VmHWM is this copy's.
    std::ofstream("/proc/self/clear_refs") << "5";
    const QDir state(RecoveryStore::defaultDirectory());
    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    const double t0 = bench::nowMs();
    QTest::keyClick(main->editor(), Qt::Key_X);
    auto written = [&] {
        for (const QFileInfo& copy : state.entryInfoList({"*.recovery"}, QDir::Files))
            if (copy.lastModified() > since && copy.size() > main->editor()->textLength())
                return true;
        return false;
    };
    // A real event loop: the hand-over runs at its own pace, with no test sleeps.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (written() || bench::nowMs() - t0 > 60000)
            loop.quit();
    });
    poll.start(2);
    loop.exec();
    const double ms = bench::nowMs() - t0;
    const double extraMb = double(bench::statusKb("VmHWM:") - rss) / 1024.0 * 1.048576;
    main->setModified(false);
    delete main;
    return {ms, extraMb};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scrivlet"));
    EditorControl::installPlainAccessibility();
    if (argc == 4 && std::strcmp(argv[1], "--once") == 0)
        return openOnce(argv[2], argv[3]);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("state")));
    // The size of the script, and optionally a larger one for the growth rows.
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
    // A run of make bench takes the larger size from SCRIVLET_BENCH_LARGEST
    // (1000 for the 1 GB row, which takes minutes).
    const int largest =
        argc > 2 ? std::atoi(argv[2]) : qEnvironmentVariableIntValue("SCRIVLET_BENCH_LARGEST");
    const std::string path = generateScript(dir, megabytes);
    const double fileMb = double(QFileInfo(QString::fromStdString(path)).size()) / 1e6;
    const std::string size = std::to_string(megabytes) + " MB";

    const double openMs = medianOpen("editor", path);
    const double wrappedOpenMs = medianOpen("wrapped", path);
    const double componentMs = medianOpen("component", path);
    const double plainMs = medianOpen("plain", path);

    // The editor: open through the main window, first paint.
    const long rssBefore = bench::statusKb("VmRSS:");
    MainWindow* main = createWindows({});
    main->show();
    QCoreApplication::processEvents();
    main->openDialog()->setFileName(path);
    main->openChosenFile();
    paintNow(main->editor());
    const double peakMb = double(bench::statusKb("VmHWM:") - rssBefore) / 1024.0 * 1.048576;
    const double rssMb = double(bench::statusKb("VmRSS:") - rssBefore) / 1024.0 * 1.048576;

    main->editor()->setFocus();
    main->editor()->setSelStart(main->editor()->textLength());
    const double keyEnd = keyMedian(main->editor(), 21, Qt::Key_X);
    const double moveEnd = keyMedian(main->editor(), 21, Qt::Key_Left);
    main->editor()->setSelStart(0);
    const double keyStart = keyMedian(main->editor(), 21, Qt::Key_X);
    const double moveStart = keyMedian(main->editor(), 21, Qt::Key_Right);

    // Saving it (after the edits above).
    const auto [saveMs, rawSaveMs] = medianSaves(main, dir);
    const std::string savedPath = QFile::encodeName(dir.filePath("saved.vgs")).toStdString();

    // Saving it with LF breaks: converted on the way out, a megabyte at a time;
    // the peak memory the conversion adds beside the text.
    main->editor()->setLineBreakStyle(LineBreakStyle::Lf);
    if (FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", reset); // the peak starts again from what is resident now
        std::fclose(reset);
    }
    const long peakBeforeLf = bench::statusKb("VmRSS:");
    std::vector<double> lfSaves;
    for (int i = 0; i < 5; ++i) {
        main->saveDialog()->setFileName(savedPath);
        const double s0 = bench::nowMs();
        main->saveToChosenFile();
        lfSaves.push_back(bench::nowMs() - s0);
    }
    const double lfPeakMb = double(bench::statusKb("VmHWM:") - peakBeforeLf) / 1024.0 * 1.048576;
    main->editor()->setLineBreakStyle(LineBreakStyle::CrLf);

    // One line of 5 MB, against a short line, in the same window. Such a text
    // is shown read-only; typing in it anyway costs what the component needs.
    main->editor()->loadText(std::string(5u << 20, 'x') + "\r\nshort\r\n");
    paintNow(main->editor());
    main->editor()->setSelStart(main->editor()->lineStart(1) - 2);
    const double refused = keyMedian(main->editor(), 5, Qt::Key_X);
    main->editor()->setReadOnly(false);
    const double longLine = keyMedian(main->editor(), 5, Qt::Key_X);
    main->editor()->setSelStart(main->editor()->textLength() - 2);
    const double shortLine = keyMedian(main->editor(), 5, Qt::Key_X);
    main->setModified(false);
    delete main;

    const TypingFigures withCopies = typeWithCopies(dir, path, true);
    const TypingFigures withoutCopies = typeWithCopies(dir, path, false);
    const auto [copyMs, copyMb] = idleCopy(path);

    // How opening and saving grow with the size: each against ten times the
    // figure of a script a tenth the size (linear growth gives 1).
    std::vector<std::pair<int, OpenAndSave>> growth;
    for (const int mb : {10, 100, largest})
        if (mb > 0 && (growth.empty() || mb > growth.back().first))
            growth.push_back({mb, mb == megabytes ? OpenAndSave{openMs, saveMs, rawSaveMs}
                                                  : openAndSave(dir, mb)});

    bench::row("open (openlocal, first paint) vs the component loaded alike", size, openMs,
               componentMs, 1.1, 0);
    bench::row("open vs a plain read and line index", size, openMs, plainMs, 0, 0);
    bench::row("open with word wrap on vs the component", size, wrappedOpenMs, componentMs, 1.1, 0);
    bench::row("peak memory with it open (MB)", size, peakMb, fileMb, 1.5, 0);
    bench::row("resident memory with it open (MB)", size, rssMb, fileMb, 2.5, 0);
    bench::row("keystroke at the end, status updated", size, keyEnd, keyStart, 1.5, 1.0);
    bench::row("caret move at the end, status updated", size, moveEnd, moveStart, 1.5, 1.0);
    bench::row("saving it vs write, fsync, rename", size, saveMs, rawSaveMs, 1.1, 0);
    for (size_t i = 1; i < growth.size(); ++i) {
        const auto& [mb, figures] = growth[i];
        const auto& [fromMb, from] = growth[i - 1];
        const double scale = double(mb) / fromMb;
        const std::string sizes = std::to_string(fromMb) + " to " + std::to_string(mb) + " MB";
        bench::row("open grown vs linear", sizes, figures.open, from.open * scale, 1.1, 0);
        bench::row("save grown vs linear", sizes, figures.save, from.save * scale, 1.1, 0);
        if (mb > megabytes)
            bench::row("saving it vs write, fsync, rename", std::to_string(mb) + " MB",
                       figures.save, figures.rawSave, 1.1, 0);
    }
    bench::row("saving it with LF breaks vs with CR LF", size, bench::median(lfSaves), saveMs, 2.0,
               0);
    bench::row("peak memory the LF save adds (MB)", size, lfPeakMb, fileMb, 1.0, 0);
    bench::row("keystroke at the end of a 5 MB line", "5 MB", longLine, shortLine, 0, 50.0);
    bench::row("the same key, the line shown read-only", "5 MB", refused, shortLine, 0, 50.0);
    bench::row("keystroke, recovery copies due vs off", size, withCopies.medianKey,
               withoutCopies.medianKey, 1.5, 1.0);
    bench::row("longest busy event loop, copies due vs off", size, withCopies.longestBusy,
               withoutCopies.longestBusy, 0, 20.0);
    bench::row("recovery copy while idle, vs saving it", size, copyMs, saveMs, 0, 0);
    bench::row("memory taken while it is written (MB)", size, copyMb, fileMb, 0.75, 0);
    return 0;
}
