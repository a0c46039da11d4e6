// The compile commands end to end: a test compiler (a shell script written
// here) records what it received and writes the report the test needs.
#include "features/compiler/compilerintegration.h"
#include "features/compiler/compileroptionsdialog.h"
#include "features/compiler/errorconsole.h"
#include "features/dialogs/locatedialog.h"
#include "logic/settings/namevaluelist.h"
#include "platform/editorcontrol.h"
#include "platform/filesystem.h"
#include "platform/htmlview.h"
#include "platform/processlauncher.h"
#include "support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Strings = std::vector<std::string>;
// QFETCH takes its values out of a QVariant, so std::string has to be a registered meta type
// before a data function can use it as a column.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(Strings)

namespace {

// The arguments of one jumpToLine call. The rig fills it with a braced list in the order of the
// callback's parameters, so the order of the fields matters.
struct Jump {
    int32_t column;
    int32_t line;
    std::string documentPath;
    bool selectLine;
};

// Everything the main window hands to the compile commands, with a save that
// writes the editor's text to the document path.
struct Rig {
    // Declared first and therefore destroyed last: the directory is removed after the integration
    // and the windows that may still use its files are gone.
    QTemporaryDir tmp;
    QMainWindow main;
    // Owned by the main window, as are the locate dialog and the options action below; the rig
    // never deletes them itself.
    EditorControl* text = new EditorControl(&main);
    NameValueList cur;
    CompilerSettings compiler;
    LocateDialog* locateDialog = new LocateDialog(&main);
    QAction* optionsItem = new QAction(QStringLiteral("&options"), &main);
    int saves = 0;
    int saveAses = 0;
    bool modified = false;
    // Makes save() return before it writes, which leaves the old file on disk and modified still
    // true.
    bool saveFails = false;
    std::vector<Jump> jumps;
    // Counts procCompleted signals. Tests compare it with an earlier value to learn that a
    // compiler has ended, whatever its exit status.
    int completions = 0;
    // Declared last so that it is destroyed first, while the members its callbacks reach through
    // the captured rig are still alive.
    std::unique_ptr<CompilerIntegration> ci;

    Rig() {
        // The closing slash is part of the setting: file names are appended to it directly, and
        // the "noseparator" launch failure comes from removing it.
        compiler.directory = tmp.filePath("vgc").toStdString() + "/";
        QDir().mkpath(QString::fromStdString(compiler.directory));
        CompiledDocument document;
        // The callbacks read the rig when they are called, not when they are built, so a test can
        // change the document or the settings after construction.
        document.directory = [this] { return cur.value("localdir"); };
        document.path = [this] { return documentPath(); };
        document.save = [this] { save(); };
        document.saveAs = [this] { ++saveAses; };
        document.modified = [this] { return modified; };
        document.jumpToLine = [this](int32_t column, int32_t line, const std::string& documentPath,
                                     bool select) {
            // The jump is recorded and not carried out; the editor's cursor stays where it was.
            jumps.push_back({column, line, documentPath, select});
        };
        CompilerSettingsAccess settings;
        settings.read = [this] { return compiler; };
        // The changed settings replace the rig's copy whole, so tests read the outcome of a dialog
        // from the compiler member.
        settings.write = [this](const CompilerSettings& changed) { compiler = changed; };
        ci = std::make_unique<CompilerIntegration>(&main, std::move(document), std::move(settings),
                                                   *locateDialog, optionsItem);
        QObject::connect(
            ci->launcher(), &ProcessLauncher::procCompleted,
            [this](const std::string&, const std::string&, int, bool) { ++completions; });
        main.show();
    }

    // The negative pid makes kill address the process group of that number rather than one
    // process, so commands started by the script can be ended with it.
    ~Rig() {
        // A test that failed half-way leaves no compiler behind.
        if (ci->launcher()->runningCount() > 0)
            kill(-ci->launcher()->lastPid(), SIGKILL);
    }

    std::string documentPath() const { return cur.value("localdir") + cur.value("filename"); }

    // The call is counted even when it fails. It returns nothing, so a caller can notice a failure
    // only by modified staying true.
    void save() {
        ++saves;
        if (saveFails)
            return;
        fsys::writeWholeFile(documentPath(), text->wholeText());
        modified = false;
    }

    // A document in a directory below the temporary one; created on disk
    // unless told otherwise.
    void setDocument(const std::string& dirname, const std::string& filename, bool onDisk = true) {
        // The directory ends in a slash because documentPath() joins it to the file name with
        // nothing in between.
        const std::string dir = tmp.path().toStdString() + "/" + dirname + "/";
        QDir().mkpath(QString::fromStdString(dir));
        cur.setValue("localdir", dir);
        cur.setValue("filename", filename);
        // The content on disk differs from the editor's text set below, so a test can tell whether
        // the save really replaced it.
        if (onDisk)
            fsys::writeWholeFile(documentPath(), "old\r\n");
        text->loadText("script main\r\nend\r\n");
        modified = true;
    }

    // Lies in the compiler's directory and follows the setting: once a test changes
    // compiler.directory, this path changes too.
    std::string record() const { return compiler.directory + "received.txt"; }

    // The compiler records its working directory and arguments, then runs body.
    void writeCompiler(const std::string& body, const std::string& name = "VGCOMP.EXE",
                       mode_t mode = 0755) {
        // The record is written under a .part name and then renamed, so a test that polls for it
        // finds either nothing or the whole. For the arguments -zc and /d/a.vgs the lines are the
        // working directory, 2, -zc and /d/a.vgs. The body runs after the rename, so even a
        // compiler that hangs or crashes has left its record. Paths stand in single quotes and
        // must not contain one.
        const std::string script =
            "#!/bin/sh\n{ pwd -P; printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' "
            "\"$a\"; done; } > '" +
            record() + ".part'\nmv '" + record() + ".part' '" + record() + "'\n" + body + "\n";
        const std::string path = compiler.directory + name;
        fsys::writeWholeFile(path, script);
        // Writing the file does not make it executable. The mode is set explicitly, which also
        // lets a test pass 0644 to get a compiler that cannot be started.
        chmod(path.c_str(), mode);
    }

    // A compiler body that leaves the given report behind.
    std::string writesReport(const std::string& html, const std::string& name = "vg_error.htm") {
        // The HTML goes into a file now and the returned command merely copies it when the
        // compiler runs, so a report can hold quotes and dollar signs without shell quoting. The
        // command takes effect only if it is put into the body given to writeCompiler.
        fsys::writeWholeFile(compiler.directory + "report.source", html);
        return "cp '" + compiler.directory + "report.source' '" + compiler.directory + name + "'";
    }

    // Returns true when a compiler ended within the time limit and false when none started or it
    // ran too long. The exit status plays no part.
    bool compileAndWait(int timeoutMs = 10000) {
        // Taken before compile(), so a compiler that ends before compile() returns is still
        // noticed: the count has then risen although nothing is running.
        const int before = completions;
        ci->compile();
        if (ci->launcher()->runningCount() == 0 && completions == before)
            return false;
        QElapsedTimer t;
        t.start();
        // qWait runs the event loop, which lets the completion signal arrive; a plain sleep would
        // hold it back until the time ran out.
        while (completions == before && t.elapsed() < timeoutMs)
            QTest::qWait(5);
        return completions > before;
    }

    // Gives the recorded lines, or an empty list when no compiler has written a record in the
    // current compiler directory. Tests use the empty list as the sign that nothing ran.
    Strings received() const {
        if (!fsys::fileExists(record()))
            return {};
        std::string bytes;
        fsys::readWholeFile(record(), bytes);
        Strings lines;
        size_t from = 0;
        // The loop relies on a newline at the end of each line, which the script's printf and pwd
        // supply. For "a\nb\n" the start moves from 0 to 2 to 4 and stops there, so no empty last
        // line appears.
        while (from < bytes.size()) {
            const size_t at = bytes.find('\n', from);
            lines.push_back(bytes.substr(from, at - from));
            from = at + 1;
        }
        return lines;
    }

    QString consoleText() const { return ci->errorConsole()->shownText(); }
};

// Resolves symbolic links and drops the closing slash, which gives the form that pwd -P prints.
// Without it the comparison would fail wherever the temporary directory is reached through a link.
// The directory must exist, or the result is empty.
std::string canonicalDir(const std::string& dir) {
    return QFileInfo(QString::fromStdString(dir)).canonicalFilePath().toStdString();
}

// Answers the next modal message box and keeps its text and caption.
void answerMessage(QString* text, QString* caption) {
    // Has to be set up before the call that opens the box, because that call does not return until
    // the box is answered. Both strings are written at that moment and must still exist then.
    testsupport::whenModalAppears([text, caption](QWidget* modal) {
        // A modal of another kind leaves the strings untouched, so the caller's comparison with
        // the expected message fails instead of passing by chance.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            *text = box->text();
            *caption = box->windowTitle();
        }
        testsupport::clickButton(modal, "OK");
    });
}

// Answers the locating dialog: types the answer and accepts, or closes it.
void answerFindloc(QString* title, const std::string& answer, bool accept) {
    // The answer is captured by value, since the parameter is gone by the time the dialog appears;
    // the title is a pointer and must outlive the wait.
    testsupport::whenModalAppears([=](QWidget* modal) {
        *title = modal->windowTitle();
        // The text is typed even when the dialog is going to be closed, so a cancelled run also
        // shows that the typed directory is dropped.
        if (auto* loc = modal->findChild<QLineEdit*>(QStringLiteral("loc")))
            loc->setText(QString::fromStdString(answer));
        if (accept)
            testsupport::clickButton(modal, "okaybutton");
        else
            testsupport::closeWindow(modal);
    });
}

// Clicks the link whose text is shown, with the mouse, as the user does.
bool clickLink(HtmlView* view, const QString& shownText) {
    // A null cursor means the text is not in the document. A true result says that the click was
    // sent, not that the link led anywhere.
    const QTextCursor found = view->document()->find(shownText);
    if (found.isNull())
        return false;
    QTextCursor at(view->document());
    // One character past the start puts the cursor between the first two letters, so the click
    // falls inside the link and not on its edge.
    at.setPosition(found.selectionStart() + 1);
    // cursorRect answers in viewport coordinates, which is why the click goes to the viewport and
    // not to the view itself.
    const QRect r = view->cursorRect(at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    return true;
}

// For text placed inside an href attribute: an ampersand or a double quote in a path would
// otherwise change the markup.
QString htmlEscaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

} // namespace

// QtTest runs the private slots in turn, and a slot ending in _data supplies the rows for the one
// it is named after. Apart from hostileReportsShow, which needs only a console, each test builds
// its own Rig, so settings, files and counters do not carry over.
class TestCompileRun : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void fixedNamesInOtherCase();
    void nameThatIsNotUtf8ReachesTheCompiler();
    void unsavedDocument();
    void failedSaveStartsNothing();
    void invalidVersion_data();
    void invalidVersion();
    void launchFailure_data();
    void launchFailure();
    void secondCompileWhileRunning();
    void locateCompiler_data();
    void locateCompiler();
    void optionsMenu();
    void reportShownAndDeleted();
    void compilerBehaviour_data();
    void compilerBehaviour();
    void hangingCompiler();
    void links_data();
    void links();
    void consoleToggles();
    void hostileReportsShow_data();
    void hostileReportsShow();
};

// The quoted column follows the version: version 2 puts the path in double quotes, version 1
// leaves it bare. The rows with shell characters would create a file named pwned if a shell ever
// interpreted the path.
void TestCompileRun::commandLine_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<std::string>("letters");
    QTest::addColumn<std::string>("dirname");
    QTest::addColumn<std::string>("filename");
    QTest::addColumn<bool>("quoted");
    QTest::newRow("version 2 with letters")
        << 2 << std::string("cwy") << std::string("scripts") << std::string("game.vgs") << true;
    QTest::newRow("version 1 with letters")
        << 1 << std::string("kv") << std::string("scripts") << std::string("game.vgs") << false;
    QTest::newRow("version 2, no letters")
        << 2 << std::string() << std::string("scripts") << std::string("game.vgs") << true;
    QTest::newRow("version 1, no letters")
        << 1 << std::string() << std::string("scripts") << std::string("game.vgs") << false;
    QTest::newRow("blanks and shell characters, version 2")
        << 2 << std::string("c") << std::string("My Scripts; $(touch pwned) 'q'")
        << std::string("it's \"x\" `touch pwned` $HOME;.vgs") << true;
    QTest::newRow("blanks and shell characters, version 1")
        << 1 << std::string("k") << std::string("My Scripts; $(touch pwned) 'q'")
        << std::string("a b;touch pwned;.vgs") << false;
}

void TestCompileRun::commandLine() {
    QFETCH(int, version);
    QFETCH(std::string, letters);
    QFETCH(std::string, dirname);
    QFETCH(std::string, filename);
    QFETCH(bool, quoted);
    Rig rig;
    rig.setDocument(dirname, filename);
    rig.modified = false; // an unchanged document is saved all the same
    rig.compiler.version = version;
    rig.compiler.letters = letters;
    rig.writeCompiler("");
    QVERIFY(rig.compileAndWait());

    const std::string path = rig.documentPath();
    QCOMPARE(rig.saves, 1);
    // The file held "old" before, so this shows that the editor's text was written although the
    // document counted as unchanged.
    QCOMPARE(testsupport::readFile(path), std::string("script main\r\nend\r\n"));
    QCOMPARE(rig.ci->launcher()->procFileName, rig.compiler.directory + "VGCOMP.EXE");
    QCOMPARE(rig.ci->launcher()->procCurrentDir, rig.cur.value("localdir"));
    // Compares the command line as text; received() below compares what arrived. With version 2
    // and cwy the text is -zcwy and the path in quotes, while the script sees two arguments and no
    // added quotes. The bare path of version 1 arrives as one argument too, even with blanks in
    // it.
    QCOMPARE(rig.ci->launcher()->procParameters,
             "-z" + letters + " " + (quoted ? "\"" + path + "\"" : path));
    QCOMPARE(rig.received(),
             (Strings{canonicalDir(rig.cur.value("localdir")), "2", "-z" + letters, path}));
    // A stray touch could have run in the temporary directory, in the compiler's working directory
    // or in the test's own, so all three are searched.
    QVERIFY(!QFile::exists(rig.tmp.filePath("pwned")));
    QVERIFY(!QFile::exists(QString::fromStdString(rig.cur.value("localdir") + "pwned")));
    QVERIFY(!QFile::exists("pwned"));
}

// Both the compiler and its report carry names in another case than the usual one. They must be
// found on a file system that distinguishes case, and the path launched must be the name as it
// stands on disk.
void TestCompileRun::fixedNamesInOtherCase() {
    Rig rig;
    rig.setDocument("d", "game.vgs");
    rig.writeCompiler(rig.writesReport("<p>compiled</p>", "VG_Error.HTM"), "vgcomp.exe");
    QVERIFY(rig.compileAndWait());
    QCOMPARE(rig.ci->launcher()->procFileName, rig.compiler.directory + "vgcomp.exe");
    QVERIFY(rig.ci->errorConsole()->isVisible());
    QVERIFY(rig.consoleText().contains("compiled"));
    // The report has to be deleted under the name it was found by; deleting the usual spelling
    // would leave this file behind.
    QVERIFY(!QFile::exists(QString::fromStdString(rig.compiler.directory + "VG_Error.HTM")));
}

void TestCompileRun::nameThatIsNotUtf8ReachesTheCompiler() {
    // A Latin-1 name: the argument carries its bytes, as the file system has them.
    Rig rig;
    // The byte E9 followed by a dot is not valid UTF-8, so any step that decodes the name as UTF-8
    // and encodes it again would change it.
    rig.setDocument("d", "caf\xe9.vgs", false);
    const std::string path = rig.documentPath();
    // Creates the file from the raw bytes. One comparison covers both calls: if open fails it
    // gives -1, and closing -1 fails as well.
    QCOMPARE(::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644)), 0);
    rig.writeCompiler("");
    // Were the file not found, "Must save file before compiling" would come
    // at once; the watch for it ends with the first look.
    auto noticed = std::make_shared<bool>(false);
    // The flag is shared with the callback, which keeps it alive however long the watch lasts.
    testsupport::whenModalAppears(
        [noticed](QWidget* modal) {
            *noticed = true;
            testsupport::clickButton(modal, "OK");
        },
        1);
    // The result is kept and checked after the wait below, because a failing QVERIFY would leave
    // the function with the watch still pending.
    const bool compiled = rig.compileAndWait();
    // The watch ends at its first look, which must come before the next test's
    // messages do.
    QTest::qWait(50);
    QVERIFY(compiled);
    QVERIFY(!*noticed);
    QCOMPARE(rig.ci->launcher()->procParameters, "-z \"" + path + "\"");
    QCOMPARE(rig.received(), (Strings{canonicalDir(rig.cur.value("localdir")), "2", "-z", path}));
    QCOMPARE(::unlink(path.c_str()), 0);
}

// A document whose file is not on disk counts as unsaved: the message comes first, then Save As is
// called once and the compile ends there.
void TestCompileRun::unsavedDocument() {
    Rig rig;
    rig.setDocument("d", "untitled.vgs", false);
    rig.writeCompiler("");
    QString text, caption;
    answerMessage(&text, &caption);
    // Returns only after the message has been answered, so both strings are filled in by the next
    // line.
    rig.ci->compile();
    QCOMPARE(text, QString("Must save file before compiling"));
    QCOMPARE(caption, QString("unsaved file"));
    QCOMPARE(rig.saveAses, 1);
    QCOMPARE(rig.saves, 0);
    QCOMPARE(rig.ci->launcher()->runningCount(), 0);
    // Gives a compiler started by mistake time to write its record; without the wait an empty
    // record would prove little.
    QTest::qWait(100);
    QVERIFY(rig.received().empty());
}

// After the failed save modified is still true and the old text is still on disk, so compiling
// would work on an outdated file. No compiler may start.
void TestCompileRun::failedSaveStartsNothing() {
    Rig rig;
    rig.setDocument("d", "game.vgs");
    rig.saveFails = true;
    rig.writeCompiler("");
    rig.ci->compile();
    QCOMPARE(rig.saves, 1);
    QCOMPARE(rig.ci->launcher()->runningCount(), 0);
    QTest::qWait(100);
    QVERIFY(rig.received().empty());
}

// Both stored values, 0 and 3, lie outside the valid versions 1 and 2. A chooseVersion of 0 leaves
// the dialog's selection as it is shown.
void TestCompileRun::invalidVersion_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("acceptOptions");
    QTest::addColumn<int>("chooseVersion");
    QTest::addColumn<bool>("compiles");
    QTest::addColumn<int>("versionAfter");
    QTest::newRow("accepted as shown: version 2") << 0 << true << 0 << true << 2;
    QTest::newRow("version 1 chosen") << 3 << true << 1 << true << 1;
    QTest::newRow("options closed: no compile") << 0 << false << 0 << false << 0;
}

void TestCompileRun::invalidVersion() {
    QFETCH(int, stored);
    QFETCH(bool, acceptOptions);
    QFETCH(int, chooseVersion);
    QFETCH(bool, compiles);
    QFETCH(int, versionAfter);
    Rig rig;
    rig.setDocument("d", "game.vgs");
    rig.compiler.version = stored;
    rig.compiler.letters = "cky";
    rig.writeCompiler("");
    QString text, caption;
    // Two modals follow each other. The watch for the options dialog is set up before OK is
    // clicked, so it is already waiting when the dialog opens. Capturing by reference works
    // because compile() returns only after both have been answered.
    testsupport::whenModalAppears([&](QWidget* box) {
        text = qobject_cast<QMessageBox*>(box) ? qobject_cast<QMessageBox*>(box)->text() : "";
        caption = box->windowTitle();
        testsupport::whenModalAppears([&](QWidget* modal) {
            auto* form = qobject_cast<CompilerOptionsDialog*>(modal);
            // The box lists version 1 at index 0, hence the minus one.
            if (form && chooseVersion)
                form->versionBox->setCurrentIndex(chooseVersion - 1);
            if (acceptOptions)
                testsupport::clickButton(modal, "ok");
            else
                testsupport::closeWindow(modal);
        });
        testsupport::clickButton(box, "OK");
    });
    rig.ci->compile();
    QCOMPARE(text, QString("Must choose compiler version"));
    QCOMPARE(caption, QString("invalid compiler version"));
    QCOMPARE(rig.compiler.version, versionAfter);
    if (compiles) {
        QTRY_COMPARE(rig.completions, 1);
        // The stored letters are cky. Version 1 drops the c and version 2 drops the k, which
        // leaves ky or cy for the command line and for the menu caption.
        const std::string letters = versionAfter == 1 ? "ky" : "cy";
        QCOMPARE(rig.received(), (Strings{canonicalDir(rig.cur.value("localdir")), "2",
                                          "-z" + letters, rig.documentPath()}));
        QCOMPARE(rig.optionsItem->text(), QString::fromStdString("&options " + letters));
    } else {
        // Closing the dialog keeps everything as stored: the version stays invalid and the letters
        // are not filtered.
        QCOMPARE(rig.ci->launcher()->runningCount(), 0);
        QTest::qWait(100);
        QVERIFY(rig.received().empty());
        QCOMPARE(rig.compiler.letters, std::string("cky"));
    }
}

// The kind column names the way the launch is made to fail; accept says whether the locate dialog
// is confirmed or closed.
void TestCompileRun::launchFailure_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accept");
    QTest::newRow("no such directory") << "nodir" << true;
    QTest::newRow("directory without trailing separator") << "noseparator" << true;
    QTest::newRow("compiler not executable") << "noexec" << true;
    QTest::newRow("compiler is a directory") << "directory" << true;
    QTest::newRow("no compiler, locate cancelled") << "missing" << false;
}

void TestCompileRun::launchFailure() {
    QFETCH(QString, kind);
    QFETCH(bool, accept);
    Rig rig;
    rig.setDocument("d", "game.vgs");
    if (kind == "noexec")
        rig.writeCompiler("", "VGCOMP.EXE", 0644);
    else
        rig.writeCompiler("");
    // Without its closing slash the directory runs into the file name: .../vgc and VGCOMP.EXE
    // become .../vgcVGCOMP.EXE, which does not exist.
    if (kind == "nodir")
        rig.compiler.directory = rig.tmp.filePath("nowhere/").toStdString();
    else if (kind == "noseparator")
        rig.compiler.directory.pop_back();
    else if (kind == "directory") {
        // The script must go first, since a directory cannot be created where a file of that name
        // stands.
        QFile::remove(QString::fromStdString(rig.compiler.directory + "VGCOMP.EXE"));
        QDir().mkpath(QString::fromStdString(rig.compiler.directory + "VGCOMP.EXE"));
    } else if (kind == "missing")
        QFile::remove(QString::fromStdString(rig.compiler.directory + "VGCOMP.EXE"));
    // Taken after the changes above, so the cancelled case is compared with the setting compile()
    // actually saw.
    const std::string before = rig.compiler.directory;
    // Shown beforehand so that the later check proves compile() hides the console even when the
    // launch fails.
    rig.ci->errorConsole()->show();

    QString title;
    answerFindloc(&title, "/chosen/dir/", accept);
    rig.ci->compile();
    QCOMPARE(title, QString("Cant find the Compiler! Where is it?"));
    // The confirmed directory is stored but not tried at once: no compiler runs and no completion
    // is counted until the user compiles again.
    QCOMPARE(rig.compiler.directory, accept ? std::string("/chosen/dir/") : before);
    QVERIFY(!rig.ci->errorConsole()->isVisible());
    QCOMPARE(rig.ci->launcher()->runningCount(), 0);
    QTest::qWait(100);
    QCOMPARE(rig.completions, 0);
    QVERIFY(rig.received().empty());
}

void TestCompileRun::secondCompileWhileRunning() {
    Rig rig;
    rig.setDocument("d", "game.vgs");
    // exec replaces the shell with sleep, so the launcher's pid is that of sleep itself and
    // killing this one process ends everything.
    rig.writeCompiler("exec sleep 600");
    rig.ci->compile();
    QCOMPARE(rig.ci->launcher()->runningCount(), 1);
    const pid_t pid = rig.ci->launcher()->lastPid();
    const std::string before = rig.compiler.directory;

    QString title;
    answerFindloc(&title, "/elsewhere/", false);
    // While the first compiler runs, a second launch is refused, and that shows up as the same
    // locate dialog as a missing compiler.
    rig.ci->compile();
    QCOMPARE(title, QString("Cant find the Compiler! Where is it?"));
    QCOMPARE(rig.compiler.directory, before);
    // Two saves, because the document is written before the launch is attempted, even when the
    // launch is then refused.
    QCOMPARE(rig.saves, 2);

    kill(pid, SIGKILL);
    QTRY_COMPARE(rig.completions, 1);
    // Once it has ended the next compile starts.
    rig.ci->compile();
    QCOMPARE(rig.ci->launcher()->runningCount(), 1);
    // The second compiler would sleep for ten minutes as well, so it is ended and its completion
    // awaited.
    kill(rig.ci->launcher()->lastPid(), SIGKILL);
    QTRY_COMPARE(rig.completions, 2);
}

void TestCompileRun::locateCompiler_data() {
    // The accepted text is expected exactly as typed, without a slash being added.
    QTest::addColumn<bool>("accept");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("typed and accepted") << true << std::string("/typed/dir");
    QTest::newRow("closed") << false << std::string("/old/dir/");
}

void TestCompileRun::locateCompiler() {
    QFETCH(bool, accept);
    QFETCH(std::string, expected);
    Rig rig;
    rig.compiler.directory = "/old/dir/";
    QString title;
    answerFindloc(&title, "/typed/dir", accept);
    rig.ci->locateCompiler();
    QCOMPARE(title, QString("Where is the Compiler?"));
    QCOMPARE(rig.compiler.directory, expected);
}

void TestCompileRun::optionsMenu() {
    Rig rig;
    rig.compiler.version = 3;
    rig.compiler.letters = "cw";
    rig.optionsItem->setText("stale");
    // Closed: neither field changes, but the caption is set all the same.
    testsupport::whenModalAppears([](QWidget* modal) { testsupport::closeWindow(modal); });
    rig.ci->editOptions();
    QCOMPARE(rig.compiler.version, 3);
    QCOMPARE(rig.compiler.letters, std::string("cw"));
    QCOMPARE(rig.optionsItem->text(), QString("&options cw"));

    testsupport::whenModalAppears([](QWidget* modal) {
        auto* form = qobject_cast<CompilerOptionsDialog*>(modal);
        // Ticking this box adds the letter y to cw. The stored version 3 is invalid, and accepting
        // the dialog as shown turns it into 2.
        if (form)
            form->overwriteOutputBox->setChecked(true);
        testsupport::clickButton(modal, "ok");
    });
    rig.ci->editOptions();
    QCOMPARE(rig.compiler.version, 2);
    QCOMPARE(rig.compiler.letters, std::string("cwy"));
    QCOMPARE(rig.optionsItem->text(), QString("&options cwy"));

    // The letters are changed behind the dialog's back, so the caption needs an explicit refresh.
    // Without letters there is no blank after the name either.
    rig.compiler.letters.clear();
    rig.ci->showOptionsInMenu();
    QCOMPARE(rig.optionsItem->text(), QString("&options"));
}

void TestCompileRun::reportShownAndDeleted() {
    Rig rig;
    rig.setDocument("d", "game.vgs");
    // Four lines, each ended by a carriage return and newline; reportLines must hold exactly four,
    // with no empty one after the last. The image, the script and the web link are there to show
    // that the console displays the text without following them.
    const std::string report =
        "<html><body>\r\n<p>game.vgs(2): <a href=\"game.vgs#2\">error: missing end</a></p>\r\n"
        "<img src=\"file:///etc/passwd\"><script>alert(1)</script>\r\n"
        "<p>warning: <a href=\"http://example.com/\">web</a></p></body></html>\r\n";
    rig.writeCompiler(rig.writesReport(report));
    QVERIFY(rig.compileAndWait());
    ErrorConsole* console = rig.ci->errorConsole();
    QVERIFY(console->isVisible());
    QCOMPARE(console->windowTitle(), QString("Errors and Warnings"));
    QVERIFY(console->windowFlags() & Qt::Tool);
    QCOMPARE(console->parentWidget(), &rig.main);
    QVERIFY(rig.consoleText().contains("error: missing end"));
    QVERIFY(!fsys::fileExists(rig.compiler.directory + "vg_error.htm"));
    // The directory is remembered with the report, because its relative links must still work
    // after another document has been opened.
    QCOMPARE(console->documentDirectory, rig.cur.value("localdir"));
    QCOMPARE(console->reportLines.size(), size_t(4));

    // Links read like the text: no underline.
    const QTextCursor link = console->reportView->document()->find("missing end");
    QVERIFY(!link.charFormat().fontUnderline());
    QVERIFY(link.charFormat().isAnchor());

    QVERIFY(clickLink(console->reportView, "missing end"));
    QCOMPARE(rig.jumps.size(), size_t(1));
    QCOMPARE(rig.jumps[0].line, 1);
    QCOMPARE(rig.jumps[0].documentPath, rig.documentPath());
    // The web link gives no further jump, and the text and empty source checked below show that
    // the view has not left the report either.
    QVERIFY(clickLink(console->reportView, "web"));
    QCOMPARE(rig.jumps.size(), size_t(1));
    QVERIFY(rig.consoleText().contains("error: missing end"));
    QVERIFY(console->reportView->source().isEmpty());
}

void TestCompileRun::compilerBehaviour_data() {
    QTest::addColumn<std::string>("body");
    QTest::addColumn<bool>("report");
    QTest::newRow("exits non-zero after a report") << std::string("exit 3") << true;
    QTest::newRow("exits non-zero, no report") << std::string("exit 3") << false;
    // $$ is the pid of the script's own shell, so the process the launcher watches is the one that
    // dies, not a child of it.
    QTest::newRow("crashes after a report") << std::string("kill -SEGV $$") << true;
    QTest::newRow("crashes, no report") << std::string("kill -SEGV $$") << false;
    // Six million zero bytes, turned into the letter e, go to standard error. That is far more
    // than a pipe holds, so a compiler whose output went into an unread pipe would block and never
    // complete.
    QTest::newRow("prints megabytes")
        << std::string("head -c 6000000 /dev/zero | tr '\\0' e >&2") << true;
    QTest::newRow("writes nothing at all") << std::string(":") << false;
}

void TestCompileRun::compilerBehaviour() {
    QFETCH(std::string, body);
    QFETCH(bool, report);
    Rig rig;
    rig.setDocument("d", "game.vgs");
    // The copy of the report comes before the body, so the report is already in place when the
    // body exits with an error or crashes.
    rig.writeCompiler((report ? rig.writesReport("<p>the report</p>") + "\n" : std::string()) +
                      body);
    // An earlier report stays out of view and is cleared at the end.
    rig.ci->errorConsole()->showReport({"<p>earlier</p>"});
    rig.ci->errorConsole()->show();

    // Standard error is turned aside only while compile() starts the process, which can inherit
    // it; it is restored straight afterwards so that the test's own messages still appear.
    const int savedErr = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    rig.ci->compile();
    dup2(savedErr, STDERR_FILENO);
    close(null);
    close(savedErr);
    QVERIFY(!rig.ci->errorConsole()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(rig.completions, 1, 20000);

    QCOMPARE(rig.ci->errorConsole()->isVisible(), report);
    // The outcome depends on the report alone: a non-zero exit or a crash neither hides a report
    // that was written nor opens the console without one.
    QCOMPARE(rig.consoleText().contains("the report"), report);
    QVERIFY(!rig.consoleText().contains("earlier"));
    // F6 then shows the console, empty when there was no report.
    if (!report) {
        rig.ci->toggleErrorConsole();
        QVERIFY(rig.ci->errorConsole()->isVisible());
        QVERIFY(rig.consoleText().trimmed().isEmpty());
    }
}

void TestCompileRun::hangingCompiler() {
    Rig rig;
    rig.setDocument("d", "game.vgs");
    rig.writeCompiler("exec sleep 600");
    rig.ci->compile();
    const pid_t pid = rig.ci->launcher()->lastPid();
    // The record is complete before sleep begins, so from here on the script is known to have
    // really run.
    QTRY_VERIFY(!rig.received().empty());

    // The editor goes on: its commands work while the compiler runs.
    rig.ci->toggleErrorConsole();
    QVERIFY(rig.ci->errorConsole()->isVisible());
    // The first six characters of the loaded text are the word script.
    rig.text->selectRange(0, 6);
    QCOMPARE(rig.text->selectedText(), std::string("script"));
    QCOMPARE(rig.completions, 0);

    // A result of 0 shows that the process still existed, so the commands above did run beside a
    // live compiler.
    QCOMPARE(kill(pid, SIGKILL), 0);
    QTRY_COMPARE(rig.completions, 1);
    QVERIFY(rig.ci->errorConsole()->isVisible()); // shown by the user meanwhile, now empty
    QVERIFY(rig.consoleText().trimmed().isEmpty());
}

// Line is counted from 0, so #12 gives 11, and it is -1 when the target has no usable number. In
// rows that do not jump, line and file are not looked at.
void TestCompileRun::links_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("jumps");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("file"); // in the document's directory, or empty
    QTest::newRow("full path") << "full" << true << 11 << "game.vgs";
    QTest::newRow("relative to the document's directory") << "relative" << true << 2 << "game.vgs";
    QTest::newRow("no hash") << "nohash" << true << -1 << "game.vgs";
    QTest::newRow("line not a number") << "nonumber" << true << -1 << "game.vgs";
    // The target game.vgs#5#9 splits at its first hash, while C# docs/g.vgs#2 in a later row
    // splits at its last. A rule that always takes the first or always the last hash would fail
    // one of the two.
    QTest::newRow("second hash") << "twohash" << true << 4 << "game.vgs";
    QTest::newRow("include file") << "include" << true << 6 << "lib.vgi";
    QTest::newRow("hash in a relative path") << "hashpath" << true << 1 << "C# docs/g.vgs";
    QTest::newRow("hash in a full path") << "hashfull" << true << 8 << "C# docs/g.vgs";
    QTest::newRow("begins with hash") << "hashfirst" << false << 0 << "";
    QTest::newRow("missing file") << "missing" << false << 0 << "";
    QTest::newRow("file url") << "fileurl" << false << 0 << "";
    QTest::newRow("web link") << "web" << false << 0 << "";
}

void TestCompileRun::links() {
    QFETCH(QString, kind);
    QFETCH(bool, jumps);
    QFETCH(int, line);
    QFETCH(QString, file);
    Rig rig;
    // The blank in the directory name checks that full paths survive inside a link.
    rig.setDocument("doc dir", "game.vgs");
    const std::string documentDirectory = rig.cur.value("localdir");
    fsys::writeWholeFile(documentDirectory + "lib.vgi", "x\r\n");
    QVERIFY(QDir().mkpath(QString::fromStdString(documentDirectory + "C# docs")));
    fsys::writeWholeFile(documentDirectory + "C# docs/g.vgs", "x\r\n");
    // The working directory holds files of the same names, which never win.
    const QString cwd = rig.tmp.filePath("cwd");
    QVERIFY(QDir().mkpath(cwd + "/C# docs"));
    for (const char* name : {"game.vgs", "lib.vgi", "C# docs/g.vgs"})
        fsys::writeWholeFile(cwd.toStdString() + "/" + name, "x\r\n");
    // The working directory belongs to the whole process, so the old one is kept and put back
    // after the click.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd));
    // Keyed by the kind column. A row without an entry here would make at() throw, so both lists
    // have to be extended together.
    const std::map<QString, std::string> targets{
        {"full", rig.documentPath() + "#12"},
        {"relative", "game.vgs#3"},
        {"nohash", "game.vgs"},
        {"nonumber", "game.vgs#x"},
        {"twohash", "game.vgs#5#9"},
        {"include", "lib.vgi#7"},
        {"hashpath", "C# docs/g.vgs#2"},
        {"hashfull", documentDirectory + "C# docs/g.vgs#9"},
        {"hashfirst", "#5"},
        {"missing", "gone.vgs#5"},
        {"fileurl", "file://" + rig.documentPath() + "#5"},
        {"web", "http://example.com/game.vgs#5"},
    };
    // The report is written by hand and compilerFinished() called directly, so this test needs no
    // compiler process.
    fsys::writeWholeFile(rig.compiler.directory + "vg_error.htm",
                         "<p>before</p><p><a href=\"" +
                             htmlEscaped(targets.at(kind)).toStdString() +
                             "\">the message</a></p>");
    rig.ci->compilerFinished();
    // The document moves on; links still resolve against the directory of the report.
    rig.cur.setValue("localdir", "/elsewhere/");
    ErrorConsole* console = rig.ci->errorConsole();
    QVERIFY(console->isVisible());
    QVERIFY(clickLink(console->reportView, "the message"));
    QDir::setCurrent(before);
    QCOMPARE(!rig.jumps.empty(), jumps);
    if (jumps) {
        QCOMPARE(rig.jumps.size(), size_t(1));
        QCOMPARE(rig.jumps[0].column, 0);
        QCOMPARE(rig.jumps[0].line, line);
        QCOMPARE(rig.jumps[0].selectLine, true);
        // The full path must come out for relative links as well, built from the directory kept
        // with the report and not from the changed localdir or the working directory.
        QCOMPARE(rig.jumps[0].documentPath, console->documentDirectory + file.toStdString());
    }
    QVERIFY(rig.consoleText().contains("before"));
    QVERIFY(console->reportView->source().isEmpty());
}

void TestCompileRun::consoleToggles() {
    Rig rig;
    rig.setDocument("d", "game.vgs");
    ErrorConsole* console = rig.ci->errorConsole();
    QVERIFY(!console->isVisible());
    rig.ci->toggleErrorConsole();
    QVERIFY(console->isVisible());
    rig.ci->toggleErrorConsole();
    QVERIFY(!console->isVisible());

    // Only the file is written here; it reaches the console when compilerFinished() reads it.
    fsys::writeWholeFile(rig.compiler.directory + "vg_error.htm", "<p>kept</p>");
    rig.ci->compilerFinished();
    QVERIFY(console->isVisible());
    rig.ci->toggleErrorConsole();
    QVERIFY(!console->isVisible());
    rig.ci->toggleErrorConsole();
    QVERIFY(console->isVisible());
    // Hiding and showing keeps the loaded text. It cannot have been read again, since the file is
    // checked to be gone below.
    QVERIFY(rig.consoleText().contains("kept"));
    QVERIFY(!fsys::fileExists(rig.compiler.directory + "vg_error.htm"));
}

void TestCompileRun::hostileReportsShow_data() {
    QTest::addColumn<int>("page");
    const auto& pages = testsupport::hostilePages();
    // The row stores just the index; the test looks the page up again in the same list.
    for (size_t i = 0; i < pages.size(); ++i)
        QTest::newRow(pages[i].name) << int(i);
}

// A report the engine cannot lay out whole still shows, its links with it.
void TestCompileRun::hostileReportsShow() {
    QFETCH(int, page);
    const testsupport::HostilePage& hostile = testsupport::hostilePages()[size_t(page)];
    QWidget main;
    ErrorConsole console(&main, nullptr);
    console.show();
    // Waits until the window is really on screen, so that the report is laid out in a shown window
    // and not in one still being opened.
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    console.showReport(hostile.lines);
    const QString text = console.shownText();
    QVERIFY(text.contains(QString::fromStdString(hostile.shownText)));
    // A link with the text "after" must keep its target, which shows that the links were not lost
    // along with the layout.
    QCOMPARE(testsupport::linkTarget(console.shownPage(), "after"), std::string("#about-after"));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCompileRun)
#include "tst_compilerun.moc"
