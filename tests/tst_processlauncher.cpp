// The process launcher: detached starts, synchronous launch failures and
// completions on the UI thread, with real programs (small shell scripts).
#include "platform/processlauncher.h"
#include "support/testsupport.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Starts real shell scripts through ProcessLauncher and checks what it reports through its
// signals, its running count and the process table. A test sets the launcher's public fields,
// calls start, and then spins the event loop until the expected number of completions has arrived.
// Where the order of events matters, the scripts wait for a release file, so the test decides when
// they end. Scripts and their output live in a temporary directory that is renewed before each
// test.
Q_DECLARE_METATYPE(std::string)

namespace {

// A gone process: reaped, so not even a zombie is left.
bool processGone(pid_t pid) {
    // Signal 0 delivers nothing and only asks whether the process exists. A zombie still answers
    // with success, so ESRCH also proves the reaping.
    return kill(pid, 0) == -1 && errno == ESRCH;
}

// The connected lambdas hold this, so a recorder has to stay where it is once attached.
struct Recorder {
    int failures = 0;
    int completions = 0;
    // A value that no test expects, so a completion that was not recorded cannot pass for a real
    // exit code.
    int lastExitCode = -999;
    std::string failedProgram;
    bool offUiThread = false;

    void attach(ProcessLauncher& launcher) {
        QObject::connect(
            &launcher, &ProcessLauncher::launchFailed,
            [this](const std::string& program, const std::string&, int, const std::string&) {
                ++failures;
                failedProgram = program;
            });
        QObject::connect(&launcher, &ProcessLauncher::procCompleted,
                         [this](const std::string&, const std::string&, int exitCode, bool) {
                             ++completions;
                             lastExitCode = exitCode;
                             // The connection has no context object, so the lambda runs in
                             // whichever thread emits the signal, and a completion from a worker
                             // thread shows up here.
                             if (QThread::currentThread() != qApp->thread())
                                 offUiThread = true;
                         });
    }
};

} // namespace

class TestProcessLauncher : public QObject {
    Q_OBJECT
private slots:
    void init();
    void argumentsAndDirectory();
    void exitCodes_data();
    void exitCodes();
    void launchFailures_data();
    void launchFailures();
    void sameProgramStillRunning();
    void hangingProgramLeavesEventLoopFree();
    void megabytesOfOutput();
    void completionsOneAtATime();
    void destroyedLauncherLeavesProgramRunning();

private:
    std::string script(const QString& name, const std::string& body, bool executable = true);
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and each data row. Replacing the pointer destroys
// the previous QTemporaryDir, which removes its directory.
void TestProcessLauncher::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

std::string TestProcessLauncher::script(const QString& name, const std::string& body,
                                        bool executable) {
    const std::string path = testsupport::writeFile(*m_dir, name, "#!/bin/sh\n" + body + "\n");
    // Without the execute bits the file stays readable, so a failed launch comes from the
    // permission alone.
    chmod(path.c_str(), executable ? 0755 : 0644);
    return path;
}

void TestProcessLauncher::argumentsAndDirectory() {
    const std::string out = m_dir->filePath("out.txt").toStdString();
    // The script writes its physical directory, the argument count and each argument in brackets,
    // then whatever standard input holds. Because pwd -P resolves symbolic links, the expected
    // text uses the canonical path.
    const std::string prog = script(
        "prog", "{ pwd -P; printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; "
                "done; cat; } > '" +
                    out + "'");
    // The directory name carries shell syntax. If any shell expanded it, a file named pwned would
    // appear, which the last two checks look for.
    const QString work = m_dir->filePath("work dir; $(touch pwned)");
    QVERIFY(QDir().mkpath(work));

    ProcessLauncher launcher;
    Recorder rec;
    rec.attach(launcher);
    launcher.procFileName = prog;
    launcher.procCurrentDir = work.toStdString() + "/";
    // Quotes, a semicolon, $HOME and backticks have to arrive as plain text, and the empty last
    // argument has to survive as one: the script must count 3 and print [] at the end.
    launcher.procArguments = {"-zcw", "/a b/it's \"q\"; rm -rf / ; $HOME `id`.vgs", ""};
    QVERIFY(launcher.start());
    QTRY_COMPARE(rec.completions, 1);
    QVERIFY(!rec.offUiThread);
    QCOMPARE(rec.lastExitCode, 0);
    QCOMPARE(launcher.runningCount(), 0);
    // Standard input is the null device: cat ended at once, reading nothing.
    QCOMPARE(testsupport::readFile(out),
             QFileInfo(work).canonicalFilePath().toStdString() +
                 "\n3\n[-zcw]\n[/a b/it's \"q\"; rm -rf / ; $HOME `id`.vgs]\n[]\n");
    QVERIFY(!QFile::exists(m_dir->filePath("pwned")));
    QVERIFY(!QFile::exists(work + "/pwned"));
}

void TestProcessLauncher::exitCodes_data() {
    QTest::addColumn<std::string>("body");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("success") << std::string("exit 0") << 0;
    QTest::newRow("non-zero exit") << std::string("exit 3") << 3;
    // The script kills itself with a signal, so there is no ordinary exit code; the launcher
    // reports 128 plus the signal number, which is 139 where SIGSEGV is 11.
    QTest::newRow("crash") << std::string("kill -SEGV $$") << 128 + SIGSEGV;
}

void TestProcessLauncher::exitCodes() {
    QFETCH(std::string, body);
    QFETCH(int, exitCode);
    ProcessLauncher launcher;
    Recorder rec;
    rec.attach(launcher);
    launcher.procFileName = script("prog", body);
    QVERIFY(launcher.start());
    QTRY_COMPARE(rec.completions, 1);
    QCOMPARE(rec.lastExitCode, exitCode);
    QCOMPARE(rec.failures, 0);
    // Polled, so that the test does not depend on the reaping being over when the completion
    // arrives.
    QTRY_VERIFY(processGone(launcher.lastPid()));
}

void TestProcessLauncher::launchFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing program") << "missing";
    QTest::newRow("not executable") << "noexec";
    QTest::newRow("a directory") << "directory";
    QTest::newRow("missing working directory") << "nowork";
    QTest::newRow("bare name not on the search path") << "bare";
}

void TestProcessLauncher::launchFailures() {
    QFETCH(QString, kind);
    ProcessLauncher launcher;
    Recorder rec;
    rec.attach(launcher);
    // Begins with a launch that would work; each kind below then spoils one thing. For "nowork"
    // the program stays valid and only its directory is missing.
    launcher.procFileName = script("prog", "exit 0");
    if (kind == "missing")
        launcher.procFileName = m_dir->filePath("nothere").toStdString();
    else if (kind == "noexec")
        launcher.procFileName = script("prog", "exit 0", false);
    else if (kind == "directory")
        launcher.procFileName = m_dir->path().toStdString();
    else if (kind == "nowork")
        launcher.procCurrentDir = m_dir->filePath("gone/").toStdString();
    else if (kind == "bare")
        launcher.procFileName = "VGCOMP.EXE-not-anywhere";
    const std::string program = launcher.procFileName;

    QVERIFY(!launcher.start());
    // Reported inside the start call, before it returned.
    QCOMPARE(rec.failures, 1);
    QCOMPARE(rec.failedProgram, program);
    QCOMPARE(launcher.runningCount(), 0);
    // Gives a completion wrongly queued for the failed launch time to arrive before the count is
    // checked.
    QTest::qWait(50);
    QCOMPARE(rec.completions, 0);
}

void TestProcessLauncher::sameProgramStillRunning() {
    const std::string release = m_dir->filePath("release").toStdString();
    // The loop keeps the program running until the test creates the release file, so the overlap
    // does not hang on timing.
    const std::string prog =
        script("prog", "while [ ! -f '" + release + "' ]; do sleep 0.02; done");
    const std::string upper = m_dir->filePath("PROG").toStdString();
    // The link makes the upper-case path a real, startable program, so its refusal below cannot
    // come from a missing file.
    QVERIFY(QFile::link(QString::fromStdString(prog), QString::fromStdString(upper)));

    ProcessLauncher launcher;
    Recorder rec;
    rec.attach(launcher);
    launcher.procFileName = prog;
    QVERIFY(launcher.start());
    QCOMPARE(launcher.runningCount(), 1);

    // The same path, also in other letter case, fails while the first runs.
    QVERIFY(!launcher.start());
    launcher.procFileName = upper;
    QVERIFY(!launcher.start());
    QCOMPARE(rec.failures, 2);
    // Another identifier is another program.
    launcher.procIdentifier = "second";
    QVERIFY(launcher.start());
    QCOMPARE(launcher.runningCount(), 2);

    // One file releases both running scripts, as they are the same program.
    testsupport::writeFile(*m_dir, "release", "");
    QTRY_COMPARE(rec.completions, 2);
    launcher.procIdentifier.clear();
    launcher.procFileName = prog;
    // Once the earlier runs are over, the path can be started again. The release file still
    // exists, so this run ends at once.
    QVERIFY(launcher.start());
    QTRY_COMPARE(rec.completions, 3);
}

void TestProcessLauncher::hangingProgramLeavesEventLoopFree() {
    ProcessLauncher launcher;
    Recorder rec;
    rec.attach(launcher);
    // With exec, sleep takes over the shell's process, so the signal sent to the pid below hits
    // sleep itself and leaves no child behind.
    launcher.procFileName = script("prog", "exec sleep 600");
    QVERIFY(launcher.start());
    const pid_t pid = launcher.lastPid();

    bool timerRan = false;
    // The timer can fire only if start has returned and the event loop is turning while the
    // program still runs.
    QTimer::singleShot(20, [&timerRan] { timerRan = true; });
    QTRY_VERIFY(timerRan);
    QCOMPARE(rec.completions, 0);
    QCOMPARE(kill(pid, 0), 0);

    QCOMPARE(kill(pid, SIGKILL), 0);
    QTRY_COMPARE(rec.completions, 1);
    // SIGKILL is 9, so the expected code is 137.
    QCOMPARE(rec.lastExitCode, 128 + SIGKILL);
    QTRY_VERIFY(processGone(pid));
}

void TestProcessLauncher::megabytesOfOutput() {
    ProcessLauncher launcher;
    Recorder rec;
    rec.attach(launcher);
    // Each stream gets 8,000,000 bytes. Into a pipe that nobody drained, the script would block
    // once the buffer was full and would not complete.
    launcher.procFileName =
        script("prog", "head -c 8000000 /dev/zero | tr '\\0' x; head -c 8000000 /dev/zero >&2");
    // The program writes to the editor's own output; keep it out of the test log.
    const int savedOut = dup(STDOUT_FILENO);
    const int savedErr = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    const bool started = launcher.start();
    // The program inherited its descriptors at the start, so restoring them here changes only the
    // test's own output.
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(null);
    close(savedOut);
    close(savedErr);
    // Checked only after the restore, because a failing QVERIFY returns at once and would leave
    // the test's output on the null device.
    QVERIFY(started);
    QTRY_COMPARE_WITH_TIMEOUT(rec.completions, 1, 20000);
    QCOMPARE(rec.lastExitCode, 0);
}

void TestProcessLauncher::completionsOneAtATime() {
    ProcessLauncher launcher;
    int depth = 0;
    int maxDepth = 0;
    int delivered = 0;
    int deliveredDuringWait = 0;
    connect(&launcher, &ProcessLauncher::procCompleted,
            [&](const std::string&, const std::string&, int, bool) {
                // The depth rises above 1 only if a completion is delivered while an earlier
                // handler is still running.
                ++depth;
                maxDepth = std::max(maxDepth, depth);
                ++delivered;
                if (delivered == 1) {
                    // A handler that waits (as a dialog does) while the others end.
                    QEventLoop loop;
                    // The nested loop runs for 400 ms, ample for the other two scripts to exit.
                    // Their completions have to be held back until this handler returns, so the
                    // count is still 1 afterwards.
                    QTimer::singleShot(400, &loop, &QEventLoop::quit);
                    loop.exec();
                    QCOMPARE(delivered, 1);
                }
                --depth;
            });
    // Each run gets its own script name, since a path that is still running would be refused.
    for (int i = 0; i < 3; ++i) {
        launcher.procFileName = script(QStringLiteral("prog%1").arg(i), "exit 0");
        QVERIFY(launcher.start());
    }
    QTRY_COMPARE(delivered, 3);
    QCOMPARE(maxDepth, 1);
    QCOMPARE(deliveredDuringWait, 0);
}

void TestProcessLauncher::destroyedLauncherLeavesProgramRunning() {
    const std::string release = m_dir->filePath("release").toStdString();
    const std::string done = m_dir->filePath("done").toStdString();
    // Declared outside the inner block, so the counter outlives the launcher whose handler refers
    // to it.
    int completions = 0;
    pid_t pid = 0;
    {
        ProcessLauncher launcher;
        connect(
            &launcher, &ProcessLauncher::procCompleted,
            [&completions](const std::string&, const std::string&, int, bool) { ++completions; });
        // After the release the script creates the file "done", which proves that it ran on to its
        // last command and was not cut short.
        launcher.procFileName = script("prog", "while [ ! -f '" + release +
                                                   "' ]; do sleep 0.02; done; : > '" + done + "'");
        QVERIFY(launcher.start());
        pid = launcher.lastPid();
    }
    QTest::qWait(100);
    // The launcher has been destroyed by now, and signal 0 shows that its program still exists.
    QCOMPARE(kill(pid, 0), 0);
    testsupport::writeFile(*m_dir, "release", "");
    // It ran to its end after the launcher was gone, was reaped, and its end
    // was handled by nobody.
    QTRY_VERIFY(QFile::exists(QString::fromStdString(done)));
    QTRY_VERIFY(processGone(pid));
    // Leaves time for a stray completion to arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(completions, 0);
}

// Supplies the application object that the recorder takes the UI thread from and that the event
// loops need.
QTEST_MAIN(TestProcessLauncher)
#include "tst_processlauncher.moc"
