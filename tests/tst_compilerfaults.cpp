// Compilers that misbehave, run from the real main window: one still running
// when F5 comes again, one outliving the editor window, one flooding its
// standard output, one that is done before the editor looks. Each is a small
// shell script written here; it waits for a "go" file where the test needs
// it to be still running.
#include "app/mainwindow.h"
#include "features/compiler/compilerintegration.h"
#include "features/compiler/compileroptionsdialog.h"
#include "features/compiler/errorconsole.h"
#include "platform/editorcontrol.h"
#include "platform/htmlview.h"
#include "platform/processlauncher.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

std::string str(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

// A process that exists and is not a zombie.
bool running(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line[close + 2] != 'Z';
}

// Closes the next locating dialog as its close box would, keeping its title.
void cancelLocate(QString* title) {
    whenModalAppears([title](QWidget* dialog) {
        *title = dialog->windowTitle();
        closeWindow(dialog);
    });
}

const char kReport[] = "<html><body><a href=\"doc.vgs#2\">line two is wrong</a></body></html>";

} // namespace

class CompilerFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void f5AgainWhileItRuns();
    void editorDeletedWhileItRuns();
    void compilerFloodsStandardOutput();
    void compilerDoneAtOnce_data();
    void compilerDoneAtOnce();

private:
    MainWindow* start();
    // The compiler: runs body (with $D the tools directory); "waitforgo"
    // in body waits until the test creates the go file.
    void writeCompiler(const std::string& body);
    void pressF5();
    pid_t lastPid() const { return m_main->compiler()->launcher()->lastPid(); }
    QString toolsPath(const QString& name) const { return m_dir->filePath("tools/" + name); }
    QString consoleText() const { return m_main->compiler()->errorConsole()->shownText(); }

    // Recovery copies of this run only, whatever other runs left behind.
    QTemporaryDir m_state;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::string m_doc;
    MainWindowFixture m_main;
    std::vector<pid_t> m_started;
};

void CompilerFaultsTest::initTestCase() {
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
}

void CompilerFaultsTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(m_dir->filePath("tools"));
    m_doc = writeFile(*m_dir, "doc.vgs", "line one\r\nline two\r\nline three\r\n");
}

void CompilerFaultsTest::cleanup() {
    m_main.reset();
    // No compiler outlives its test; each runs in a process group of its own.
    for (pid_t pid : m_started)
        if (pid > 0)
            kill(-pid, SIGKILL);
    m_started.clear();
    m_dir.reset();
}

MainWindow* CompilerFaultsTest::start() {
    m_main.start({m_doc}, str(m_dir->filePath("scrivlet.ini")), true);
    m_main->compilerSettings().directory = str(m_dir->filePath("tools")) + "/";
    return m_main.get();
}

void CompilerFaultsTest::writeCompiler(const std::string& body) {
    const std::string script =
        "#!/bin/sh\nD='" + str(m_dir->filePath("tools")) +
        "'\nwaitforgo() { while [ ! -e \"$D/go\" ]; do sleep 0.02; done; }\n" + body + "\n";
    const std::string path = writeFile(*m_dir, "tools/VGCOMP.EXE", script);
    chmod(path.c_str(), 0755);
    writeFile(*m_dir, "tools/report.source", kReport);
}

void CompilerFaultsTest::pressF5() {
    // A dialog closed before leaves no window active; the shortcut needs one.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    m_main->editor()->setFocus();
    QTest::keyClick(m_main->editor(), Qt::Key_F5);
    const pid_t pid = lastPid();
    if (std::find(m_started.begin(), m_started.end(), pid) == m_started.end())
        m_started.push_back(pid);
}

void CompilerFaultsTest::f5AgainWhileItRuns() {
    // It hangs until it is killed.
    writeCompiler("echo $$ > \"$D/pid\"\nexec sleep 600");
    MainWindow* w = start();
    const std::string compilerDirectory = w->compilerSettings().directory;
    pressF5();
    QCOMPARE(w->compiler()->launcher()->runningCount(), 1);
    const pid_t first = lastPid();
    QTRY_VERIFY(QFileInfo::exists(toolsPath("pid")));
    QVERIFY(running(first));

    // Typing goes on while it runs, and the next F5 saves that text, then
    // finds the same program still running and asks where the compiler is.
    QTest::keyClicks(w->editor(), "more ");
    QString title;
    cancelLocate(&title);
    pressF5();
    QCOMPARE(title, QStringLiteral("Cant find the Compiler! Where is it?"));
    QCOMPARE(w->compilerSettings().directory, compilerDirectory);
    QCOMPARE(readFile(m_doc), std::string("more line one\r\nline two\r\nline three\r\n"));
    QCOMPARE(w->isModified(), false);
    QCOMPARE(w->compiler()->launcher()->runningCount(), 1);
    QCOMPARE(lastPid(), first);
    QVERIFY(running(first));
    QVERIFY(!w->compiler()->errorConsole()->isVisible());

    // Killed, it is seen to end; the next F5 starts a new one.
    QCOMPARE(kill(first, SIGKILL), 0);
    QTRY_COMPARE(w->compiler()->launcher()->runningCount(), 0);
    QVERIFY(!w->compiler()->errorConsole()->isVisible());
    QFile::remove(toolsPath("pid"));
    pressF5();
    QCOMPARE(w->compiler()->launcher()->runningCount(), 1);
    QVERIFY(lastPid() != first);
    QTRY_VERIFY(QFileInfo::exists(toolsPath("pid")));
    kill(lastPid(), SIGKILL);
    QTRY_COMPARE(w->compiler()->launcher()->runningCount(), 0);
}

void CompilerFaultsTest::editorDeletedWhileItRuns() {
    writeCompiler("echo started > \"$D/started\"\nwaitforgo\ncp \"$D/report.source\" "
                  "\"$D/vg_error.htm\"\necho done > \"$D/done\"");
    start();
    pressF5();
    const pid_t pid = lastPid();
    QTRY_VERIFY(QFileInfo::exists(toolsPath("started")));

    // The window goes while the compiler runs: the compiler is left running.
    m_main.destroy();
    QVERIFY(running(pid));

    // It ends after the editor: its end and its report are handled by no one.
    writeFile(*m_dir, "tools/go", "");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(toolsPath("done")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!running(pid), 10000);
    QTest::qWait(200);
    QVERIFY(QFileInfo::exists(toolsPath("vg_error.htm")));
    QVERIFY(!QApplication::activeModalWidget());
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY2(!top->isVisible(), top->metaObject()->className());
    kill(-pid, SIGKILL);
}

void CompilerFaultsTest::compilerFloodsStandardOutput() {
    // 50 MB on its standard output, then it waits for the go file.
    writeCompiler("head -c 52428800 /dev/zero | tr '\\000' 'x'\necho written > \"$D/written\"\n"
                  "waitforgo\ncp \"$D/report.source\" \"$D/vg_error.htm\"");
    MainWindow* w = start();

    // The compiler writes to the editor's own standard output: send that to
    // a file while the compiler starts, so the test log stays readable.
    const QString sink = m_dir->filePath("stdout.txt");
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int file =
        ::open(QFile::encodeName(sink).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(saved >= 0 && file >= 0);
    dup2(file, STDOUT_FILENO);
    ::close(file);
    pressF5();
    dup2(saved, STDOUT_FILENO);
    ::close(saved);

    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(toolsPath("written")), 60000);
    QCOMPARE(QFileInfo(sink).size(), qint64(52428800));
    // Nothing of the output reached the editor, which stays usable.
    w->editor()->setFocus();
    w->editor()->setSelStart(0);
    QTest::keyClicks(w->editor(), "typed ");
    QCOMPARE(w->editor()->wholeText(), std::string("typed line one\r\nline two\r\nline three\r\n"));
    QCOMPARE(w->compiler()->launcher()->runningCount(), 1);

    writeFile(*m_dir, "tools/go", "");
    QTRY_VERIFY_WITH_TIMEOUT(w->compiler()->errorConsole()->isVisible(), 10000);
    QVERIFY(consoleText().contains("line two is wrong"));
    QVERIFY(!QFileInfo::exists(toolsPath("vg_error.htm")));
}

void CompilerFaultsTest::compilerDoneAtOnce_data() {
    QTest::addColumn<QString>("ending");
    QTest::newRow("exits 0") << "exit 0";
    QTest::newRow("exits with an error") << "exit 3";
    QTest::newRow("crashes") << "kill -SEGV $$";
}

void CompilerFaultsTest::compilerDoneAtOnce() {
    QFETCH(QString, ending);
    writeCompiler("cp \"$D/report.source\" \"$D/vg_error.htm\"\n" + ending.toStdString());
    MainWindow* w = start();
    ErrorConsole* console = w->compiler()->errorConsole();
    // Twice in a row: the first end frees the program for the second F5.
    for (int run = 0; run < 2; ++run) {
        pressF5();
        QTRY_VERIFY_WITH_TIMEOUT(console->isVisible(), 10000);
        QTRY_COMPARE(w->compiler()->launcher()->runningCount(), 0);
        QVERIFY(consoleText().contains("line two is wrong"));
        QVERIFY(!QFileInfo::exists(toolsPath("vg_error.htm")));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(w->isModified(), false);
        QCOMPARE(readFile(m_doc), std::string("line one\r\nline two\r\nline three\r\n"));
    }
    // The report's link leads to the document's second line.
    bool handled = false;
    console->reportLinkClicked("doc.vgs#2", handled);
    QVERIFY(handled);
    QCOMPARE(w->editor()->selectedText(), std::string("line two"));
}

QTEST_MAIN(CompilerFaultsTest)
#include "tst_compilerfaults.moc"
