// Typing at the end of a huge script while a screen reader listens on the
// accessibility bus. The program runs itself again on a virtual display in a
// session bus of its own (as the reader test does), where Qt's bridge is on
// and a reader hears every caret and text event. A keystroke is timed with
// the events it sends; the reader's question for the caret's line after it is
// timed apart. `screenreader_bench 1000` types into 1 GB.
#include "app/mainwindow.h"
#include "benchapp.h"
#include "benchscript.h"
#include "benchutil.h"
#include "features/edit/findreplacedialog.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"
#include "support/atspireader.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr char kOnBus[] = "SCRIVLET_BENCH_ON_BUS";

// Runs this program again under xvfb-run and dbus-run-session; returns only
// when that cannot be done.
int runOnBus(int argc, char** argv) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (xvfb.isEmpty() || session.isEmpty()) {
        std::fprintf(stderr,
                     "needs xvfb-run and dbus-run-session (scripts/install-deps.sh test)\n");
        return 1;
    }
    const std::string xvfbPath = QFile::encodeName(xvfb).toStdString();
    const std::string sessionPath = QFile::encodeName(session).toStdString();
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::perror("/proc/self/exe");
        return 1;
    }
    self[n] = '\0';
    std::vector<std::string> args = {xvfbPath, "-a", sessionPath, "--", self};
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::vector<char*> raw;
    for (std::string& a : args)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    setenv(kOnBus, "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    ::execv(xvfbPath.c_str(), raw.data());
    std::perror("xvfb-run");
    return 1;
}

// A script of about `megabytes` MB with CR LF breaks and letters beyond
// ASCII on every few lines, so that offsets are not byte positions.
std::string writeScript(const QTemporaryDir& dir, int megabytes) {
    const std::string path = QFile::encodeName(dir.filePath("huge.vgs")).toStdString();
    std::string chunk;
    while (chunk.size() < (1u << 20))
        chunk += "  setvariable(st\xC3\xA4rke, luck + 5)   # gr\xC3\xB6\xC3\x9F"
                 "er\r\nbegin\r\nend\r\n";
    std::ofstream out(path, std::ios::binary);
    for (size_t written = 0; written < size_t(megabytes) * 1000 * 1000; written += chunk.size())
        out << chunk;
    return path;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

struct Keys {
    double keyMs = 0;
    double readLineMs = 0;
    int unheard = 0;
    int wrongLines = 0;
};

// `count` keys at the caret, each timed with the events it sends; then the
// reader hears the insert and asks for the caret's line.
Keys typeAt(EditorControl& editor, atspi::ScreenReader& reader, const atspi::Object& text,
            int count) {
    std::vector<double> keys, reads;
    Keys figures;
    for (int i = 0; i < count; ++i) {
        const double t0 = bench::nowMs();
        QTest::keyClick(editor.focusProxy(), Qt::Key_X);
        // What the key leaves for the event loop: the events for the change.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        keys.push_back(bench::nowMs() - t0);
        const auto heard = reader.await(
            text, QStringLiteral("TextChanged"),
            [](const atspi::Event& e) {
                return e.kind == QLatin1String("insert") && e.data.toString() == QLatin1String("x");
            },
            5000);
        if (!heard) {
            ++figures.unheard;
            continue;
        }
        const double r0 = bench::nowMs();
        const auto [line, start, end] = reader.textAt(text, heard->detail1, atspi::kLineStart);
        reads.push_back(bench::nowMs() - r0);
        if (!line.contains(QLatin1Char('x')) || end <= start)
            ++figures.wrongLines;
    }
    figures.keyMs = bench::median(keys);
    figures.readLineMs = bench::median(reads);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet(kOnBus))
        return runOnBus(argc, argv);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::prepareEditorRun(dir);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::string size = std::to_string(megabytes) + " MB";
    const std::string path = writeScript(dir, megabytes);

    atspi::ScreenReader reader;
    if (!reader.connectToBus() || !waitFor([] { return QAccessible::isActive(); }, 15000)) {
        std::fprintf(stderr, "the accessibility bus did not start\n");
        return 1;
    }
    MainWindow* main = createWindows({});
    main->show();
    main->openDialog()->setFileName(path);
    double t0 = bench::nowMs();
    main->openChosenFile();
    const double openListened = bench::nowMs() - t0;
    EditorControl& editor = *main->editor();
    editor.repaint();
    editor.setFocus();
    QCoreApplication::processEvents();

    // The reader finds the text, and the bridge learns that it listens.
    std::optional<atspi::Object> text;
    if (!waitFor(
            [&] {
                text = reader.findTextAnywhere(QStringLiteral("huge.vgs"));
                return bool(text);
            },
            15000)) {
        std::fprintf(stderr, "the reader found no text named huge.vgs\n");
        return 1;
    }
    if (!waitFor(
            [&] {
                editor.setSelStart(editor.selStart() == 0 ? 1 : 0);
                return bool(reader.await(
                    *text, QStringLiteral("TextCaretMoved"),
                    [](const atspi::Event&) { return true; }, 200));
            },
            15000)) {
        std::fprintf(stderr, "the bridge sent no events\n");
        return 1;
    }

    std::fprintf(stderr, "typing into %lld bytes\n", static_cast<long long>(editor.textLength()));
    editor.setSelStart(editor.textLength());
    const Keys atEnd = typeAt(editor, reader, *text, 21);
    editor.setSelStart(0);
    const Keys atStart = typeAt(editor, reader, *text, 21);
    if (atEnd.unheard + atStart.unheard > 0)
        std::fprintf(stderr, "%d keystrokes were not heard by the reader\n",
                     atEnd.unheard + atStart.unheard);
    if (atEnd.wrongLines + atStart.wrongLines > 0)
        std::fprintf(stderr, "%d lines read at the caret were wrong\n",
                     atEnd.wrongLines + atStart.wrongLines);
    main->setModified(false);
    delete main;

    // Replace all in a script of 10 MB, the reader listening, against the same
    // with the bridge silent.
    bench::EditingRig rig;
    FindReplaceDialog& finder = rig.tools->finder();
    finder.findEdit->setText(QStringLiteral("counter"));
    finder.replaceEdit->setText(QStringLiteral("tally"));
    const std::string script = bench::generateScript(10 * 1000 * 1000);
    const int matches = bench::countOf(script, "counter");
    std::string listened, silent;
    const std::vector<double> withReader = bench::timeReplaceAll(rig, script, 3, listened);
    QCoreApplication::processEvents();
    reader.dropEvents();
    QAccessible::setActive(false);
    const std::vector<double> withoutReader = bench::timeReplaceAll(rig, script, 3, silent);
    if (listened != silent)
        std::fprintf(stderr, "replace all: the results differ\n");

    // The same open with the bridge silent: the reader's offsets are made
    // at the end of a load only while one listens.
    main = createWindows({});
    main->show();
    main->openDialog()->setFileName(path);
    t0 = bench::nowMs();
    main->openChosenFile();
    const double openSilent = bench::nowMs() - t0;
    delete main;

    bench::row("keystroke at the end, a screen reader listening, vs at the start", size,
               atEnd.keyMs, atStart.keyMs, 0, 1.0);
    bench::row("the reader reads the caret's line at the end, vs at the start", size,
               atEnd.readLineMs, atStart.readLineMs, 0, 0);
    bench::row("open, a screen reader listening, vs none", size, openListened, openSilent, 1.25, 0);
    bench::row("replace all, a screen reader listening, vs none",
               "10 MB, " + std::to_string(matches) + " matches", bench::median(withReader),
               bench::median(withoutReader), 1.5, 1000);
    return 0;
}
