// Real file faults under the real main window: a full file system, a
// read-only one, read-only files and directories, symlinks, files that change
// under an open document. After every failure the disk holds what it held,
// the document is still modified and the user was told.
#include "app/mainwindow.h"
#include "document/diskwatch.h"
#include "document/document.h"
#include "document/recoverystore.h"
#include "features/dialogs/messagedialog.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

std::string str(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

// Every file below a directory with its bytes: what "the disk" holds.
std::map<QString, QByteArray> snapshot(const QString& dir) {
    std::map<QString, QByteArray> files;
    QDir d(dir);
    for (const QFileInfo& info :
         d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (info.isDir()) {
            files[info.fileName() + "/"] = QByteArray();
            for (const auto& [name, bytes] : snapshot(info.filePath()))
                files[info.fileName() + "/" + name] = bytes;
            continue;
        }
        QFile f(info.filePath());
        files[info.fileName()] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
    }
    return files;
}

// Bumped after every test, so that a report helper still waiting from an
// earlier test (whose report never came) stops instead of taking this one's.
int g_generation = 0;

// Acknowledges the next standard error report, keeping its text.
void acknowledgeReport(QString* text) {
    const int generation = g_generation;
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        *elapsed += 10;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        const bool stale = generation != g_generation || *elapsed > 5000;
        if (!stale && !(box && box->isVisible()))
            return;
        timer->stop();
        timer->deleteLater();
        if (stale)
            return;
        *text = box->text();
        if (box->icon() != QMessageBox::Critical)
            *text += " (not shown as an error)";
        box->accept();
    });
    timer->start();
}

// Types a path into a file dialog and accepts it. A user typing into the
// name field unselects the file the list shows selected (the document's own
// name); setting the text alone does not, so the selection is cleared first.
void choosePath(QWidget* dialog, const QString& path) {
    auto* fd = qobject_cast<QFileDialog*>(dialog);
    QVERIFY(fd);
    auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    for (QAbstractItemView* view : fd->findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            view->selectionModel()->clearSelection();
    edit->setText(path);
    QMetaObject::invokeMethod(fd, "accept", Qt::DirectConnection);
}

// Chooses a path in the file dialog that comes up, then acknowledges the
// error report that follows.
void choosePathThenAcknowledge(const QString& path, QString* report) {
    whenModalAppears([path, report](QWidget* dialog) {
        acknowledgeReport(report);
        choosePath(dialog, path);
    });
}

// Fills a file system to the last byte.
void fill(const QString& dir) {
    const QByteArray path = QFile::encodeName(dir + "/filler");
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    const std::string chunk(512, 'f');
    errno = 0;
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    const int why = errno;
    ::close(fd);
    QCOMPARE(why, ENOSPC);
    // Not even one byte more fits.
    const int probe =
        ::open(QFile::encodeName(dir + "/probe").constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(probe >= 0);
    QVERIFY(::write(probe, "x", 1) < 0);
    ::close(probe);
    QFile::remove(dir + "/probe");
}

// Answers every question and notice of the editor's message dialog as it
// comes, by the first rule whose text the message contains: a button's name,
// "Return" (the key, on the button that has the focus) or "close" (the close
// box). Without a rule the dialog is closed. Records every message.
using Rules = QList<QPair<QString, QString>>;
class Responder : public QObject {
public:
    explicit Responder(Rules rules) : m_rules(std::move(rules)) {
        connect(&m_timer, &QTimer::timeout, this, &Responder::poll);
        m_timer.start(5);
    }
    QStringList messages;

private:
    void poll() {
        auto* dialog = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        const QString text = dialog->messageText->toPlainText();
        messages << text;
        QString action = QStringLiteral("close");
        for (const auto& [contains, answer] : m_rules)
            if (text.contains(contains)) {
                action = answer;
                break;
            }
        if (action == "Return")
            QTest::keyClick(dialog, Qt::Key_Return);
        else if (action == "close")
            rejectDialog(dialog);
        else
            QVERIFY(clickButton(dialog, action));
    }
    Rules m_rules;
    QTimer m_timer;
};

// The recovery copies in the state directory with their texts.
std::map<QString, std::string> copiesIn(const QString& state) {
    std::map<QString, std::string> found;
    const QDir dir(state + "/scrivlet");
    for (const QString& name : dir.entryList({"*.recovery"}, QDir::Files)) {
        std::string path, bytes;
        QString error;
        found[name] = RecoveryStore::read(dir.filePath(name), path, bytes, error) ? bytes : "?";
    }
    return found;
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

} // namespace

class FileFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void failedSaveKeepsTheDisk_data();
    void failedSaveKeepsTheDisk();
    void settingsAtExitCannotBeWritten_data();
    void settingsAtExitCannotBeWritten();
    void settingsFileIsAPipe_data();
    void settingsFileIsAPipe();
    void unreadableSettingsAreKept_data();
    void unreadableSettingsAreKept();
    void recoveryAnswers_data();
    void recoveryAnswers();
    void restoredTextIsProtected_data();
    void restoredTextIsProtected();
    void unwritableStateFolderIsToldOnce();
    void blockWriteOutOntoAFullDisk();
    void saveAsOntoADirectory();
    void readOnlyFileAndDirectory();
    void symlinkIsSavedThrough_data();
    void symlinkIsSavedThrough();
    void fileChangedWhileOpen_data();
    void fileChangedWhileOpen();
    void fileModeIsKept_data();
    void fileModeIsKept();

private:
    MainWindow* start(const QStringList& args = {});
    // A tiny tmpfs below the temporary directory; skips the test when it
    // cannot be mounted (not root, or no mount permission here).
    QString mountTiny(const QString& name);
    void remountReadOnly(const QString& dir);
    // Writes `bytes` to `file` on such a disk, then fills the disk or makes it read-only.
    void breakDisk(const QString& disk, const QString& file, const QByteArray& bytes,
                   bool readOnly);
    void typeInto(MainWindow* w, const char* keys);
    // A state directory of this test's own, holding what a killed editor
    // left: a copy of `bytes` for `original`, with the file's state then as
    // its base when `withBase`.
    QString crashedCopy(const std::string& original, const std::string& bytes, bool withBase);

    // Recovery copies of this run only, whatever other runs left behind.
    QTemporaryDir m_state;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_mounts;
    MainWindowFixture m_main;
};

void FileFaultsTest::initTestCase() {
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
}

void FileFaultsTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

void FileFaultsTest::cleanup() {
    ++g_generation;
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    m_main.reset();
    for (const QString& mount : m_mounts)
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mount});
    m_mounts.clear();
    if (m_dir) {
        // Permissions taken away by a test would keep the directory.
        QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), "u+rwx", m_dir->path()});
        m_dir.reset();
    }
}

MainWindow* FileFaultsTest::start(const QStringList& args) {
    return m_main.start(args, str(m_dir->filePath("scrivlet.ini")));
}

QString FileFaultsTest::mountTiny(const QString& name) {
    const QString dir = m_dir->filePath(name);
    QDir().mkpath(dir);
    if (geteuid() != 0)
        return {};
    QProcess mount;
    mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k,mode=0777", "tmpfs", dir});
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit ||
        mount.exitCode() != 0)
        return {};
    m_mounts << dir;
    return dir;
}

void FileFaultsTest::breakDisk(const QString& disk, const QString& file, const QByteArray& bytes,
                               bool readOnly) {
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    if (readOnly)
        remountReadOnly(disk);
    else
        fill(disk);
}

void FileFaultsTest::remountReadOnly(const QString& dir) {
    QCOMPARE(QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", dir}), 0);
    QFile probe(dir + "/probe");
    QVERIFY(!probe.open(QIODevice::WriteOnly));
}

void FileFaultsTest::typeInto(MainWindow* w, const char* keys) {
    w->editor()->setFocus();
    w->editor()->setSelStart(0);
    QTest::keyClicks(w->editor(), keys);
    QCOMPARE(w->isModified(), true);
}

void FileFaultsTest::failedSaveKeepsTheDisk_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("existing");
    QTest::newRow("full disk, save over the file") << false << true;
    QTest::newRow("full disk, save as a new file") << false << false;
    QTest::newRow("read-only file system, save over the file") << true << true;
    QTest::newRow("read-only file system, save as a new file") << true << false;
}

void FileFaultsTest::failedSaveKeepsTheDisk() {
    QFETCH(bool, readOnly);
    QFETCH(bool, existing);
    const QString disk = mountTiny("disk");
    if (disk.isEmpty())
        QSKIP("cannot mount a tmpfs here (needs root)");
    const QByteArray original("original text\r\nsecond line\r\n");
    const QString path = disk + "/doc.vgs";
    breakDisk(disk, path, original, readOnly);
    if (QTest::currentTestFailed())
        return;
    const auto before = snapshot(disk);

    QString report;
    MainWindow* w;
    if (existing) {
        w = start({path});
        QCOMPARE(w->editor()->wholeText(), original.toStdString());
        typeInto(w, "edited ");
        acknowledgeReport(&report);
        w->action(Command::Save)->trigger();
        QCOMPARE(report, "Cannot create file " + path + ".");
    } else {
        w = start();
        typeInto(w, "new document ");
        choosePathThenAcknowledge(disk + "/new.vgs", &report);
        w->action(Command::SaveAs)->trigger();
        QCOMPARE(report, "Cannot create file " + disk + "/new.vgs.");
    }
    // Nothing on the disk changed: no half-written file, no temporary left.
    QCOMPARE(snapshot(disk), before);
    QCOMPARE(w->isModified(), true);
    QVERIFY(w->editor()->wholeText().find("edited ") == 0 ||
            w->editor()->wholeText().find("new document ") == 0);
    QCOMPARE(w->settings().value("recent0"), existing ? str(path) : std::string());
}

void FileFaultsTest::settingsAtExitCannotBeWritten_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("full disk") << false;
    QTest::newRow("read-only file system") << true;
}

void FileFaultsTest::settingsAtExitCannotBeWritten() {
    QFETCH(bool, readOnly);
    const QString disk = mountTiny("config");
    if (disk.isEmpty())
        QSKIP("cannot mount a tmpfs here (needs root)");
    const QString ini = disk + "/scrivlet.ini";
    const QByteArray settings("mystery=1\r\nfontsize=11\r\n");
    breakDisk(disk, ini, settings, readOnly);
    if (QTest::currentTestFailed())
        return;
    const auto before = snapshot(disk);

    m_main.start(std::vector<std::string>{}, str(ini));
    QCOMPARE(m_main->editor()->editorFont().size, 11);
    QString report;
    acknowledgeReport(&report);
    QVERIFY(m_main->close());
    QCOMPARE(report, "Cannot create file " + ini + ".");
    // The editor still closes, and the old settings file is whole.
    QVERIFY(!m_main->isVisible());
    QCOMPARE(snapshot(disk), before);
}

void FileFaultsTest::settingsFileIsAPipe_data() {
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("pipe") << false;
    QTest::newRow("symlink to a pipe") << true;
}

void FileFaultsTest::settingsFileIsAPipe() {
    QFETCH(bool, throughLink);
    // A device takes the same path as a pipe; /dev/null itself is tried
    // where the whole-file write is tested.
    const QString special = m_dir->filePath("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(special).constData(), 0666), 0);
    QString ini = special;
    if (throughLink) {
        ini = m_dir->filePath("scrivlet.ini");
        QCOMPARE(
            ::symlink(QFile::encodeName(special).constData(), QFile::encodeName(ini).constData()),
            0);
    }
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(special).constData(), &before), 0);

    m_main.start(std::vector<std::string>{}, str(ini));
    // Pointed there to keep no settings: the editor closes without a word.
    QString report;
    acknowledgeReport(&report);
    QVERIFY(m_main->close());
    QCOMPARE(report, QString());
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(special).constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_rdev, before.st_rdev);
}

void FileFaultsTest::unreadableSettingsAreKept_data() {
    QTest::addColumn<QString>("what");
    // Root reads a file of mode 000; a directory fails for root too. A FIFO
    // means no settings (see settingsFileIsAPipe).
    QTest::newRow("no read permission") << "mode000";
    QTest::newRow("a directory in its place") << "directory";
}

void FileFaultsTest::unreadableSettingsAreKept() {
    QFETCH(QString, what);
    if (what == "mode000" && geteuid() == 0)
        QSKIP("root reads a file of mode 000");
    const QString ini = m_dir->filePath("scrivlet.ini");
    const QByteArray settings("mystery=1\r\nfontsize=11\r\nrecent0=/home/user/a.vgs\r\n");
    if (what == "mode000") {
        writeFile(*m_dir, "scrivlet.ini", settings.toStdString());
        QVERIFY(QFile::setPermissions(ini, {}));
    } else {
        QVERIFY(QDir().mkdir(ini));
    }

    // Told once, at start, naming the file and why.
    QString report;
    acknowledgeReport(&report);
    MainWindow* w = start();
    QTRY_VERIFY(!report.isEmpty());
    QVERIFY2(report.startsWith("Cannot open file " + ini + " ("), qPrintable(report));
    QVERIFY(report.contains("kept as it is"));

    // Neither opening it in the editor nor the exit writes over it.
    w->compilerSettings().letters = "cwy";
    QString later;
    acknowledgeReport(&later);
    w->openDialog()->setFileName(str(ini));
    w->openChosenFile();
    QTRY_VERIFY(!later.isEmpty());
    QVERIFY(later.startsWith("Cannot open file "));
    later.clear();
    acknowledgeReport(&later);
    QVERIFY(w->close());
    QTest::qWait(50);
    QVERIFY2(later.isEmpty(), qPrintable(later));
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(ini).constData(), &st), 0);
    if (what == "mode000") {
        QVERIFY(S_ISREG(st.st_mode));
        QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(readFile(str(ini)), settings.toStdString());
    } else {
        QVERIFY(S_ISDIR(st.st_mode));
    }
}

QString FileFaultsTest::crashedCopy(const std::string& original, const std::string& bytes,
                                    bool withBase) {
    const QString state = m_dir->filePath("state");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    RecoveryStore crashed;
    RecoveryHeader header{original, {}};
    if (withBase)
        header.base = DiskFingerprint::of(original).toText();
    [&] { QVERIFY(crashed.write(header, bytes)); }();
    return state;
}

void FileFaultsTest::recoveryAnswers_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("kept");
    QTest::newRow("Enter restores") << "Return" << true << true;
    QTest::newRow("cancel keeps it for later") << "cancel" << false << true;
    QTest::newRow("the close box keeps it for later") << "close" << false << true;
    QTest::newRow("nope deletes it") << "no" << false << false;
}

void FileFaultsTest::recoveryAnswers() {
    QFETCH(QString, action);
    QFETCH(bool, restored);
    QFETCH(bool, kept);
    const std::string doc = writeFile(*m_dir, "doc.vgs", "saved\r\n");
    const std::string other = writeFile(*m_dir, "other.vgs", "other\r\n");
    const QString state = crashedCopy(doc, "unsaved\r\n", false);
    const auto crashed = copiesIn(state);
    QCOMPARE(crashed.size(), size_t(1));

    Responder responder(Rules{{"not closed properly", action}, {"before you quit", "no"}});
    MainWindow* w = start({QString::fromStdString(other)});
    QTRY_VERIFY(!responder.messages.isEmpty());
    QVERIFY(responder.messages[0].contains(QString::fromStdString(doc)));
    if (restored) {
        QCOMPARE(w->editor()->wholeText(), std::string("unsaved\r\n"));
        QCOMPARE(w->document()->name(), std::string("doc.vgs"));
        // The command line's file was not opened, and the user was told which.
        QTRY_COMPARE(responder.messages.size(), 2);
        QVERIFY(responder.messages[1].contains(QString::fromStdString(other)));
    } else {
        QCOMPARE(w->editor()->wholeText(), std::string("other\r\n"));
        QCOMPARE(responder.messages.size(), 1);
    }
    // Restored, it is still on disk (as a copy of this editor's own); kept,
    // it is there for the next start.
    const auto now = copiesIn(state);
    QCOMPARE(now.size(), size_t(kept ? 1 : 0));
    if (kept)
        QCOMPARE(now.begin()->second, std::string("unsaved\r\n"));
    if (restored)
        QVERIFY(now != crashed);

    // A clean exit; when restored, the save question answered "nope" discards it.
    QVERIFY(w->close());
    m_main.destroy();
    QCOMPARE(copiesIn(state).size(), size_t(kept && !restored ? 1 : 0));
    QCOMPARE(readFile(doc), std::string("saved\r\n"));
}

void FileFaultsTest::restoredTextIsProtected_data() {
    QTest::addColumn<bool>("changedBeforeRestore");
    QTest::newRow("changed between the crash and the restore") << true;
    QTest::newRow("changed after the restore") << false;
}

void FileFaultsTest::restoredTextIsProtected() {
    QFETCH(bool, changedBeforeRestore);
    const std::string doc = writeFile(*m_dir, "doc.vgs", "saved\r\n");
    const QString state = crashedCopy(doc, "unsaved\r\n", changedBeforeRestore);
    if (changedBeforeRestore)
        writeFile(*m_dir, "doc.vgs", "another program's text\r\n");

    Responder responder(Rules{{"not closed properly", "yes"}, {"Save over it?", "no"}});
    MainWindow* w = start();
    QCOMPARE(w->editor()->wholeText(), std::string("unsaved\r\n"));
    // Before any timer: were the editor killed now, a copy would be offered.
    const auto copies = copiesIn(state);
    QCOMPARE(copies.size(), size_t(1));
    QCOMPARE(copies.begin()->second, std::string("unsaved\r\n"));

    if (!changedBeforeRestore)
        writeFile(*m_dir, "doc.vgs", "another program's text\r\n");
    w->save();
    QVERIFY(responder.messages.last().contains("Save over it?"));
    QCOMPARE(readFile(doc), std::string("another program's text\r\n"));
    QCOMPARE(w->isModified(), true);
    QCOMPARE(copiesIn(state).size(), size_t(1));
}

void FileFaultsTest::unwritableStateFolderIsToldOnce() {
    // Below a regular file no directory can be made, not even by root.
    writeFile(*m_dir, "plain", "x");
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir->filePath("plain/state")));
    Responder responder(Rules{});
    m_main.create(std::vector<std::string>{}, str(m_dir->filePath("scrivlet.ini")));
    m_main->setRecoveryInterval(10);
    m_main->show();
    typeInto(m_main.get(), "unsaved");
    QTRY_COMPARE(responder.messages.size(), 1);
    QVERIFY(responder.messages[0].contains(m_dir->filePath("plain/state")));
    // Every later attempt fails as well, and is not told again.
    QTest::keyClicks(m_main->editor(), " more");
    QTest::qWait(300);
    QCOMPARE(responder.messages.size(), 1);
}

void FileFaultsTest::blockWriteOutOntoAFullDisk() {
    const QString disk = mountTiny("blocks");
    if (disk.isEmpty())
        QSKIP("cannot mount a tmpfs here (needs root)");
    const QString blockFile = disk + "/block.txt";
    breakDisk(disk, blockFile, "old block\r\n", false);
    if (QTest::currentTestFailed())
        return;
    const auto before = snapshot(disk);

    const std::string doc = writeFile(*m_dir, "doc.vgs", "one\r\ntwo\r\nthree\r\n");
    MainWindow* w = start({QString::fromStdString(doc)});
    typeInto(w, "x");
    w->editor()->selectRange(0, 9); // "xone\r\ntwo"
    QString report;
    choosePathThenAcknowledge(blockFile, &report);
    w->action(Command::WriteBlock)->trigger();
    QCOMPARE(report, "Cannot create file " + blockFile + ".");
    QCOMPARE(snapshot(disk), before);
    // The editor is as it was: text, selection, modified.
    QCOMPARE(w->editor()->wholeText(), std::string("xone\r\ntwo\r\nthree\r\n"));
    QCOMPARE(w->editor()->selStart(), int64_t(0));
    QCOMPARE(w->editor()->selLength(), int64_t(9));
    QCOMPARE(w->isModified(), true);
    QCOMPARE(testsupport::readFile(doc), std::string("one\r\ntwo\r\nthree\r\n"));
}

void FileFaultsTest::saveAsOntoADirectory() {
    const QString sub = m_dir->filePath("sub");
    QDir().mkpath(sub);
    writeFile(*m_dir, "sub/inside.vgs", "inside\r\n");
    const auto before = snapshot(m_dir->path());
    MainWindow* w = start();
    w->document()->setDirectory(str(m_dir->path()) + "/");
    typeInto(w, "unsaved");

    // The save dialog does not take a directory for a file: it opens it.
    bool stayedOpen = false;
    QString shownDirectory;
    whenModalAppears([&](QWidget* dialog) {
        choosePath(dialog, sub);
        stayedOpen = dialog->isVisible();
        shownDirectory = qobject_cast<QFileDialog*>(dialog)->directory().absolutePath();
        rejectDialog(dialog);
    });
    w->action(Command::SaveAs)->trigger();
    QVERIFY(stayedOpen);
    QCOMPARE(shownDirectory, QDir(sub).absolutePath());

    // A path that names a directory is refused with the message.
    QString report;
    acknowledgeReport(&report);
    w->saveDialog()->setFileName(str(sub));
    w->saveToChosenFile();
    QCOMPARE(report, "Cannot create file " + sub + ".");
    QVERIFY(QFileInfo(sub).isDir());
    QCOMPARE(snapshot(m_dir->path()), before);
    QCOMPARE(w->isModified(), true);
    QCOMPARE(w->editor()->wholeText(), std::string("unsaved"));
}

void FileFaultsTest::readOnlyFileAndDirectory() {
    if (geteuid() == 0)
        QSKIP("permissions do not stop root");
    // A read-only file in a writable directory.
    const std::string locked = writeFile(*m_dir, "locked.vgs", "locked\r\n");
    QFile::setPermissions(QString::fromStdString(locked), QFileDevice::ReadOwner);
    // A writable file in a read-only directory, and room for a new one there.
    const QString ro = m_dir->filePath("ro");
    QDir().mkpath(ro);
    const std::string inside = writeFile(*m_dir, "ro/inside.vgs", "inside\r\n");
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto before = snapshot(m_dir->path());

    MainWindow* w = start({QString::fromStdString(locked)});
    typeInto(w, "edit ");
    QString report;
    acknowledgeReport(&report);
    w->action(Command::Save)->trigger();
    QCOMPARE(report, QString::fromStdString("Cannot create file " + locked + "."));
    QCOMPARE(w->isModified(), true);

    report.clear();
    choosePathThenAcknowledge(ro + "/new.vgs", &report);
    w->action(Command::SaveAs)->trigger();
    QCOMPARE(report, "Cannot create file " + ro + "/new.vgs.");
    QCOMPARE(w->isModified(), true);
    QCOMPARE(snapshot(m_dir->path()), before);

    // The writable file in the read-only directory is written in place.
    w = start({QString::fromStdString(inside)});
    typeInto(w, "edit ");
    w->action(Command::Save)->trigger();
    QCOMPARE(testsupport::readFile(inside), std::string("edit inside\r\n"));
    QCOMPARE(w->isModified(), false);
}

void FileFaultsTest::symlinkIsSavedThrough_data() {
    QTest::addColumn<bool>("relative");
    QTest::newRow("absolute link") << false;
    QTest::newRow("relative link") << true;
}

void FileFaultsTest::symlinkIsSavedThrough() {
    QFETCH(bool, relative);
    const std::string target = writeFile(*m_dir, "real/target.vgs", "target\r\n");
    QDir().mkpath(m_dir->filePath("links"));
    const QString link = m_dir->filePath("links/link.vgs");
    const QByteArray pointsTo =
        relative ? QByteArray("../real/target.vgs") : QByteArray::fromStdString(target);
    QCOMPARE(::symlink(pointsTo.constData(), QFile::encodeName(link).constData()), 0);

    MainWindow* w = start({link});
    QCOMPARE(w->document()->name(), std::string("link.vgs"));
    typeInto(w, "through ");
    w->action(Command::Save)->trigger();
    QCOMPARE(w->isModified(), false);
    // The target holds the text; the link is still the same link.
    QCOMPARE(testsupport::readFile(target), std::string("through target\r\n"));
    QVERIFY(QFileInfo(link).isSymLink());
    char buffer[4096] = {};
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), buffer, sizeof buffer - 1);
    QCOMPARE(QByteArray(buffer, int(n)), pointsTo);
    QCOMPARE(QDir(m_dir->filePath("links"))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{"link.vgs"});
}

void FileFaultsTest::fileChangedWhileOpen_data() {
    QTest::addColumn<QString>("change");
    // The answer to "Save over it?", asked when the file on disk is another
    // one than the document's; empty when that is not asked.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("saves");
    QTest::newRow("file removed") << "removed"
                                  << "" << true;
    QTest::newRow("file replaced by another, saved over") << "replaced"
                                                          << "yesh" << true;
    QTest::newRow("file replaced by another, kept") << "replaced"
                                                    << "nope" << false;
    QTest::newRow("file replaced by a directory") << "directory"
                                                  << "" << false;
    QTest::newRow("its directory removed") << "parent"
                                           << "" << false;
}

void FileFaultsTest::fileChangedWhileOpen() {
    QFETCH(QString, change);
    QFETCH(QString, answer);
    QFETCH(bool, saves);
    const std::string doc = writeFile(*m_dir, "work/doc.vgs", "on disk\r\n");
    const QString path = QString::fromStdString(doc);
    MainWindow* w = start({path});
    typeInto(w, "mine ");

    if (change == "removed") {
        QVERIFY(QFile::remove(path));
    } else if (change == "replaced") {
        // Another program writes a new file and renames it over the old one.
        writeFile(*m_dir, "work/doc.vgs.new", "theirs\r\n");
        QVERIFY(::rename(QFile::encodeName(path + ".new").constData(),
                         QFile::encodeName(path).constData()) == 0);
    } else if (change == "directory") {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
    } else {
        QVERIFY(QDir(m_dir->filePath("work")).removeRecursively());
    }
    const auto before = snapshot(m_dir->path());

    // The editor may tell of the change as soon as it sees it; it is never
    // reloaded here. Then the save asks before it writes over another file.
    QStringList told;
    QString report;
    const bool fails = !saves && answer.isEmpty();
    const int generation = g_generation;
    QTimer answerer;
    answerer.setInterval(10);
    connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (generation != g_generation || !modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            report = box->text();
            box->accept();
            return;
        }
        MessageDialog* msg = w->message();
        if (modal != msg)
            return;
        const QString text = msg->messageText->toPlainText();
        told << text;
        if (text.endsWith("Save over it?"))
            clickButton(msg, answer);
        else if (text.contains("Reload it"))
            msg->noButton->click();
        else
            (msg->whateverButton->isVisible() ? msg->whateverButton : msg->yesButton)->click();
    });
    answerer.start();
    QTest::qWait(50);
    w->action(Command::Save)->trigger();
    answerer.stop();

    const QString question = "The file " + path +
                             " was changed by another program since it was opened here. "
                             "Save over it?";
    QCOMPARE(told.contains(question), !answer.isEmpty());
    if (saves) {
        QCOMPARE(testsupport::readFile(doc), std::string("mine on disk\r\n"));
        QCOMPARE(w->isModified(), false);
        QCOMPARE(w->settings().value("recent0"), doc);
        QVERIFY(report.isEmpty());
        return;
    }
    QCOMPARE(report, fails ? "Cannot create file " + path + "." : QString());
    QCOMPARE(snapshot(m_dir->path()), before);
    QCOMPARE(w->isModified(), true);
    QCOMPARE(w->editor()->wholeText(), std::string("mine on disk\r\n"));
}

void FileFaultsTest::fileModeIsKept_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("owner only") << 0600;
    QTest::newRow("executable") << 0755;
    QTest::newRow("group writable") << 0664;
    QTest::newRow("read-only for all") << 0444;
}

void FileFaultsTest::fileModeIsKept() {
    QFETCH(int, mode);
    if (mode == 0444 && geteuid() != 0)
        QSKIP("a read-only file is not saved unless by root");
    const std::string doc = writeFile(*m_dir, "doc.vgs", "text\r\n");
    const QString path = QString::fromStdString(doc);
    QCOMPARE(::chmod(doc.c_str(), 0640), 0);
    MainWindow* w = start({path});
    // The mode changes while the document is open; the save keeps the new one.
    QCOMPARE(::chmod(doc.c_str(), mode_t(mode)), 0);
    typeInto(w, "more ");
    w->action(Command::Save)->trigger();
    QCOMPARE(w->isModified(), false);
    QCOMPARE(testsupport::readFile(doc), std::string("more text\r\n"));
    QCOMPARE(int(modeOf(path)), mode);
}

QTEST_MAIN(FileFaultsTest)
#include "tst_filefaults.moc"
