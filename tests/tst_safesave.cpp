// The whole-file write on the paths where a temporary file and a rename are
// not enough: devices and pipes, folders where no new file can be made, full
// disks, a kill in the middle, other owners and hard links. Whatever happens,
// the file holds its old bytes or its new ones, or a whole copy of the old
// ones is kept.
#include "platform/filesystem.h"
#include "platform/inplacewrite.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

std::string str(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

std::string contents(const std::string& path) {
    QFile f(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!f.open(QIODevice::ReadOnly))
        return "(unreadable)";
    return f.readAll().toStdString();
}

void put(const std::string& path, const std::string& bytes) {
    QFile f(QFile::decodeName(QByteArray::fromStdString(path)));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

// The names and bytes of a folder's entries; a non-regular entry by its type.
std::map<std::string, std::string> entries(const std::string& folder) {
    std::map<std::string, std::string> found;
    const QDir dir(QFile::decodeName(QByteArray::fromStdString(folder)));
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const std::string path = folder + '/' + str(name);
        const mode_t type = statOf(path).st_mode & S_IFMT;
        found[str(name)] = type == S_IFREG ? contents(path) : "type " + std::to_string(type);
    }
    return found;
}

struct Outcome {
    bool saved = false;
    QString reason;
};

// Saves in a child process: as another user when `uid` is given (so that the
// folder's permissions hold even when the test runs as root), under a file
// size limit when `sizeLimit` is given (so that a write fails halfway).
Outcome saveInChild(const std::string& path, const std::string& text, uid_t uid = uid_t(-1),
                    rlim_t sizeLimit = 0) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {false, "no pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (sizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{sizeLimit, sizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (uid != uid_t(-1) &&
            (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(3);
        QString reason;
        const bool saved = fsys::writeWholeFile(path, text, &reason);
        const QByteArray bytes = reason.toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], bytes.constData(), bytes.size());
        ::_exit(saved ? 0 : 1);
    }
    ::close(pipeFds[1]);
    QByteArray reason;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        reason.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return {false, "the child did not save: status " + QString::number(status)};
    return {WEXITSTATUS(status) == 0, QString::fromUtf8(reason)};
}

} // namespace

class SafeSaveTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void specialFileIsRefused_data();
    void specialFileIsRefused();
    void inPlaceSave_data();
    void inPlaceSave();
    void failedInPlaceWriteRestoresTheOldBytes();
    void killDuringInPlaceSave();
    void ownerAndGroupAreKept_data();
    void ownerAndGroupAreKept();
    void hardLinksStayOneFile();

private:
    std::string path(const char* name) const { return str(m_dir->filePath(name)); }
    std::string copyFolder() const { return fsys::inPlaceCopyFolder(); }
    QStringList copyNames() const {
        return QDir(QFile::decodeName(QByteArray::fromStdString(copyFolder())))
            .entryList(QDir::Files | QDir::Hidden);
    }
    // A tiny tmpfs below the temporary directory, or empty when it cannot be
    // mounted (not root, or no mount permission here).
    std::string mountTiny(const char* name);
    // Lets another user reach the temporary directory and keep copies there.
    void openToOthers();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::string> m_mounts;
};

void SafeSaveTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir->filePath("state")));
}

void SafeSaveTest::cleanup() {
    for (const std::string& mount : m_mounts)
        ::umount2(mount.c_str(), MNT_DETACH);
    m_mounts.clear();
    // A folder a test made read-only would keep the temporary directory.
    ::chmod(path("work").c_str(), 0755);
    m_dir.reset();
}

std::string SafeSaveTest::mountTiny(const char* name) {
    const std::string dir = path(name);
    QDir().mkpath(m_dir->filePath(name));
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
        return {};
    m_mounts.push_back(dir);
    return dir;
}

void SafeSaveTest::openToOthers() {
    QCOMPARE(::chmod(str(m_dir->path()).c_str(), 0777), 0);
    QVERIFY(QDir().mkpath(m_dir->filePath("state")));
    QCOMPARE(::chmod(path("state").c_str(), 0777), 0);
}

void SafeSaveTest::specialFileIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("pipe") << "pipe" << false;
    QTest::newRow("symlink to a pipe") << "pipe" << true;
    QTest::newRow("socket") << "socket" << false;
    QTest::newRow("device node (root)") << "device" << false;
    QTest::newRow("symlink to /dev/null (root)") << "devnull" << true;
}

void SafeSaveTest::specialFileIsRefused() {
    QFETCH(QString, kind);
    QFETCH(bool, throughLink);
    if ((kind == "device" || kind == "devnull") && geteuid() != 0)
        QSKIP("only root makes and writes device nodes");
    std::string special = path("special");
    if (kind == "pipe") {
        QCOMPARE(::mkfifo(special.c_str(), 0666), 0);
    } else if (kind == "socket") {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(special.size() < sizeof address.sun_path);
        std::strcpy(address.sun_path, special.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::close(fd);
        QCOMPARE(bound, 0);
    } else if (kind == "device") {
        QCOMPARE(::mknod(special.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    } else {
        special = "/dev/null";
    }
    const struct stat before = statOf(special);
    // Should /dev/null be replaced after all, the machine gets it back.
    auto restoreDevNull = qScopeGuard([&] {
        if (kind == "devnull" && !S_ISCHR(statOf("/dev/null").st_mode)) {
            ::unlink("/dev/null");
            ::mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3));
            ::chmod("/dev/null", 0666);
        }
    });
    std::string target = special;
    if (throughLink) {
        target = path("link");
        QCOMPARE(::symlink(special.c_str(), target.c_str()), 0);
    }
    const auto folderBefore = entries(str(m_dir->path()));

    QString reason;
    QVERIFY(!fsys::writeWholeFile(target, "text\n", &reason));
    QCOMPARE(reason, QStringLiteral("Not a regular file"));
    const struct stat after = statOf(special);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(entries(str(m_dir->path())), folderBefore);
    QVERIFY(fsys::isSpecialFile(target));
}

void SafeSaveTest::inPlaceSave_data() {
    // How a temporary file beside the target is ruled out.
    QTest::addColumn<QString>("because");
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("read-only folder") << "read-only folder" << false;
    QTest::newRow("read-only folder, full disk") << "read-only folder" << true;
    QTest::newRow("hard link, full disk") << "hard link" << true;
}

void SafeSaveTest::inPlaceSave() {
    QFETCH(QString, because);
    QFETCH(bool, fullDisk);
    const bool root = geteuid() == 0;
    // The new text needs more room than the old one took.
    const std::string old = "old text\nsecond line\n";
    const std::string text = "new text\n" + std::string(12000, 'n') + "\n";
    std::string folder = path("work");
    if (fullDisk) {
        folder = mountTiny("disk");
        if (folder.empty())
            QSKIP("cannot mount a tmpfs here (needs root)");
    } else {
        QVERIFY(QDir().mkpath(m_dir->filePath("work")));
    }
    const std::string file = folder + "/doc.vgs";
    put(file, old);
    if (because == "hard link")
        QCOMPARE(::link(file.c_str(), (folder + "/other name").c_str()), 0);
    // As root the save runs as another user, whom the folder's mode stops.
    const bool asNobody = root && because == "read-only folder";
    if (asNobody) {
        openToOthers();
        QCOMPARE(::chown(file.c_str(), kNobody, kNobody), 0);
        QCOMPARE(::chmod(folder.c_str(), 0755), 0);
    } else if (because == "read-only folder") {
        QCOMPARE(::chmod(folder.c_str(), 0555), 0);
    }
    if (fullDisk) {
        const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        const std::string chunk(512, 'f');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        ::close(fd);
    }
    const auto before = entries(folder);
    const ino_t inode = statOf(file).st_ino;

    const Outcome outcome = asNobody ? saveInChild(file, text, kNobody) : [&] {
        Outcome o;
        o.saved = fsys::writeWholeFile(file, text, &o.reason);
        return o;
    }();
    if (fullDisk) {
        QVERIFY(!outcome.saved);
        QCOMPARE(outcome.reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QCOMPARE(entries(folder), before);
    } else {
        QVERIFY2(outcome.saved, qPrintable(outcome.reason));
        QCOMPARE(contents(file), text);
    }
    QCOMPARE(statOf(file).st_ino, inode);
    // The copy of the old bytes went with the save.
    QCOMPARE(entries(copyFolder()), (std::map<std::string, std::string>{}));
}

void SafeSaveTest::failedInPlaceWriteRestoresTheOldBytes() {
    // A hard link sends the save in place; a file size limit lets the copy of
    // the old bytes be written and stops the new ones halfway.
    const std::string file = path("doc.vgs");
    const std::string old(1000, 'o');
    put(file, old);
    QCOMPARE(::link(file.c_str(), path("other").c_str()), 0);
    const Outcome outcome = saveInChild(file, std::string(5000, 'n'), uid_t(-1), 2000);
    QVERIFY(!outcome.saved);
    QCOMPARE(outcome.reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(contents(file), old);
    QCOMPARE(contents(path("other")), old);
    QCOMPARE(entries(copyFolder()), (std::map<std::string, std::string>{}));
}

void SafeSaveTest::killDuringInPlaceSave() {
    // What is promised after a kill at any point of an in-place save: the
    // file holds the old bytes or the new ones, whole, or the copy folder
    // keeps a whole copy of the old ones. A copy under a name without ".part"
    // is always whole.
    const std::string file = path("doc.vgs");
    const std::string other = path("other");
    const std::string old = std::string(24 << 20, 'o') + "old end\n";
    const std::string text = std::string(32 << 20, 'n') + "new end\n";
    struct KillPoint {
        bool afterWholeCopy; // else as soon as the copy is started
        int delayMs;
    };
    bool caughtHalfway = false;
    for (const KillPoint point : {KillPoint{false, 0}, KillPoint{false, 2}, KillPoint{true, 0},
                                  KillPoint{true, 1}, KillPoint{true, 2}, KillPoint{true, 4},
                                  KillPoint{true, 8}, KillPoint{true, 16}, KillPoint{true, 32}}) {
        ::unlink(file.c_str());
        ::unlink(other.c_str());
        put(file, old);
        QCOMPARE(::link(file.c_str(), other.c_str()), 0);
        QDir(QString::fromStdString(copyFolder())).removeRecursively();
        const pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(fsys::writeWholeFile(file, text) ? 0 : 1);
        auto started = [&] {
            for (const QString& name : copyNames())
                if (!point.afterWholeCopy || !name.endsWith(".part"))
                    return true;
            return false;
        };
        QElapsedTimer waited;
        waited.start();
        while (!started() && waited.elapsed() < 10000)
            ::usleep(100);
        ::usleep(useconds_t(point.delayMs) * 1000);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        const QString where = QStringLiteral("killed %1 ms after the copy was %2")
                                  .arg(point.delayMs)
                                  .arg(point.afterWholeCopy ? "whole" : "started");
        const std::string now = contents(file);
        QCOMPARE(contents(other), now);
        bool kept = false;
        for (const QString& name : copyNames()) {
            if (name.endsWith(".part"))
                continue;
            QVERIFY2(contents(copyFolder() + '/' + str(name)) == old, qPrintable(where));
            kept = true;
        }
        if (now != old && now != text) {
            caughtHalfway = true;
            QVERIFY2(kept, qPrintable(where + ": the file is cut and no copy is kept"));
        }
    }
    if (!caughtHalfway)
        qInfo("no kill landed while the file itself was being written");
}

void SafeSaveTest::ownerAndGroupAreKept_data() {
    QTest::addColumn<bool>("saverIsOwner");
    // Root gives the new file the old one's owner and group.
    QTest::newRow("root saves another user's file") << false;
    // Another user may write the file but not give a new one its owner.
    QTest::newRow("a user saves a file it may write but does not own") << true;
}

void SafeSaveTest::ownerAndGroupAreKept() {
    QFETCH(bool, saverIsOwner);
    if (geteuid() != 0)
        QSKIP("needs root to give files to other users");
    const std::string file = path("work/doc.vgs");
    QVERIFY(QDir().mkpath(m_dir->filePath("work")));
    put(file, "old\n");
    const uid_t owner = saverIsOwner ? 0 : kNobody;
    QCOMPARE(::chown(file.c_str(), owner, owner), 0);
    QCOMPARE(::chmod(file.c_str(), saverIsOwner ? 0666 : 0640), 0);
    const mode_t mode = statOf(file).st_mode;
    const ino_t inode = statOf(file).st_ino;
    Outcome outcome;
    if (saverIsOwner) {
        openToOthers();
        QCOMPARE(::chmod(path("work").c_str(), 0777), 0);
        outcome = saveInChild(file, "new\n", kNobody);
    } else {
        outcome.saved = fsys::writeWholeFile(file, "new\n", &outcome.reason);
    }
    QVERIFY2(outcome.saved, qPrintable(outcome.reason));
    QCOMPARE(contents(file), std::string("new\n"));
    const struct stat after = statOf(file);
    QCOMPARE(after.st_uid, owner);
    QCOMPARE(after.st_gid, gid_t(owner));
    QCOMPARE(after.st_mode, mode);
    // Written in place where the owner could not be given to a new file.
    if (saverIsOwner)
        QCOMPARE(after.st_ino, inode);
    QCOMPARE(entries(path("work")).size(), size_t(1));
}

void SafeSaveTest::hardLinksStayOneFile() {
    const std::string file = path("doc.vgs");
    put(file, "old text\n");
    QCOMPARE(::chmod(file.c_str(), 0640), 0);
    QVERIFY(QDir().mkpath(m_dir->filePath("elsewhere")));
    const std::string other = path("elsewhere/same.vgs");
    QCOMPARE(::link(file.c_str(), other.c_str()), 0);
    QString reason;
    QVERIFY2(fsys::writeWholeFile(file, "new\n", &reason), qPrintable(reason));
    QCOMPARE(contents(other), std::string("new\n"));
    QCOMPARE(statOf(file).st_ino, statOf(other).st_ino);
    QCOMPARE(int(statOf(other).st_nlink), 2);
    QCOMPARE(int(statOf(file).st_mode & 07777), 0640);
    // No temporary file is left beside them.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"doc.vgs", "elsewhere", "state"}));
}

QTEST_APPLESS_MAIN(SafeSaveTest)
#include "tst_safesave.moc"
