// Finding a file by a name written in one letter case; names as bytes; which
// files are read at all.
#include "platform/filesystem.h"
#include "platform/inplacewrite.h"
#include "platform/settingspath.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Latin-1 "café": not valid UTF-8, so a trip through QString loses the é.
const std::string kLatin1Name = "caf\xe9.vgs";

// Gives the directory as the bytes the system uses, with a closing slash, so a test can append a
// name such as kLatin1Name directly. Joining through QDir::filePath would put the name through
// QString and change it.
std::string bytesOf(const QTemporaryDir& dir) {
    return QFile::encodeName(dir.path()).toStdString() + "/";
}
} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Some tests change the current directory or the environment, which belong to the
// whole process. They put these back before the comparisons, because a failing QCOMPARE returns
// from the function at once and would skip a later restore.
class TestFilesystem : public QObject {
    Q_OBJECT
private slots:
    void findFixedName_data();
    void findFixedName();
    void finderListsADirectoryOnce();
    void namesThatAreNotUtf8();
    void shownNamesGetTheirBytesBack();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void filesWithoutASizeAreReadWhole();
    void settingsPathKeepsItsBytes();
    void configHomeThatIsNotAbsoluteIsIgnored_data();
    void configHomeThatIsNotAbsoluteIsIgnored();
    void stateDirectoryKeepsItsBytes_data();
    void stateDirectoryKeepsItsBytes();
};

// The rows name the files and directories to create; an empty "found" means that the lookup must
// give nothing. Several rows hold names that differ only by letter case, so the temporary
// directory has to be on a case-sensitive file system.
void TestFilesystem::findFixedName_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("directories");
    QTest::addColumn<QString>("found");
    // "Inc.vgi" sorts before "inc.vgi" because capitals have lower byte values, so this row shows
    // that the exact name wins over the order of names.
    QTest::newRow("the exact name")
        << QStringList{"Inc.vgi", "inc.vgi"} << QStringList{} << "inc.vgi";
    QTest::newRow("another letter case") << QStringList{"INC.Vgi"} << QStringList{} << "INC.Vgi";
    // By bytes the order is INC.vgi, Inc.vgi, inc.VGI: "N" comes before "n", and "I" before "i".
    // The files are created in a different order, so taking the first one created would fail.
    QTest::newRow("of two others, the first in name order")
        << QStringList{"inc.VGI", "INC.vgi", "Inc.vgi"} << QStringList{} << "INC.vgi";
    QTest::newRow("a directory never passes") << QStringList{} << QStringList{"INC.VGI"} << "";
    QTest::newRow("a longer name does not match")
        << QStringList{"inc.vgi.bak"} << QStringList{} << "";
}

void TestFilesystem::findFixedName() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, directories);
    QFETCH(QString, found);
    QTemporaryDir dir;
    for (const QString& file : files)
        testsupport::writeFile(dir, file, "x");
    for (const QString& directory : directories)
        QVERIFY(QDir(dir.path()).mkdir(directory));
    const std::string base = dir.path().toStdString() + "/";
    // A lookup that finds nothing gives an empty string and not the bare directory, so base is
    // added only when a name is expected.
    const std::string expected = found.isEmpty() ? std::string() : base + found.toStdString();
    QCOMPARE(fsys::findFixedName(base, "inc.vgi"), expected);
}

void TestFilesystem::finderListsADirectoryOnce() {
    // Names looked up one after the other in the same directory each find
    // their own entry; the entries are those of the first lookup.
    QTemporaryDir dir;
    testsupport::writeFile(dir, "A.vgi", "x");
    testsupport::writeFile(dir, "b.VGI", "x");
    const std::string base = dir.path().toStdString() + "/";
    fsys::FixedNameFinder finder;
    QCOMPARE(finder.find(base, "a.vgi"), base + "A.vgi");
    // Written after the first lookup has listed the directory, so the finder's list does not hold
    // it.
    testsupport::writeFile(dir, "C.vgi", "x");
    QCOMPARE(finder.find(base, "B.vgi"), base + "b.VGI");
    // "c.vgi" could match only through the list, which lacks the new file, so nothing is found.
    // The exact name "C.vgi" in the next check is found all the same, since it does not depend on
    // the list.
    QCOMPARE(finder.find(base, "c.vgi"), std::string());
    QCOMPARE(finder.find(base, "C.vgi"), base + "C.vgi");
    // The list still holds b.VGI after this. The empty result shows that a listed name is given
    // back only while its file exists.
    QVERIFY(QFile::remove(dir.filePath("b.VGI")));
    QCOMPARE(finder.find(base, "B.vgi"), std::string());
}

void TestFilesystem::namesThatAreNotUtf8() {
    // Makes sure that the name really changes on its way through QString. If it came back whole,
    // the checks below would also pass for code that converts names on the way.
    QVERIFY(fsys::fromQt(fsys::toQt(kLatin1Name)) != kLatin1Name);
    QTemporaryDir dir;
    const std::string base = bytesOf(dir);
    const std::string path = testsupport::writeFileNamed(dir, kLatin1Name, "inside\r\n");
    QVERIFY(fsys::fileExists(path));
    QVERIFY(fsys::pathExists(path));
    // Six letters plus CR and LF make 8 bytes; the line break is neither converted nor dropped,
    // here or in the read below.
    QCOMPARE(fsys::fileSize(path), int64_t(8));
    std::string bytes;
    QVERIFY(fsys::readWholeFile(path, bytes));
    QCOMPARE(bytes, std::string("inside\r\n"));
    // Another letter case of the ASCII letters finds it by listing the directory.
    QCOMPARE(fsys::findFixedName(base, "CAF\xe9.VGS"), path);

    // The relative names are resolved inside the temporary directory, and the old current
    // directory is set again before the results are compared.
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const std::string absolute = fsys::absolutePath(kLatin1Name);
    // No directory "sub" exists here, so the result must not depend on finding it on disk:
    // "./sub/../" has to drop out and leave the same path as the bare name.
    const std::string dotted = fsys::absolutePath("./sub/../" + kLatin1Name);
    QDir::setCurrent(old);
    QCOMPARE(absolute, fsys::absolutePath(path));
    QCOMPARE(dotted, absolute);
    QVERIFY(fsys::fileExists(absolute));

    // Besides testing the deletion, this leaves the directory empty, so QTemporaryDir is not left
    // with a name it cannot remove.
    QVERIFY(fsys::deleteFile(path));
    QVERIFY(!fsys::pathExists(path));
}

// toQt loses bytes that are not UTF-8, so fromShown has to look for the entry on disk that shows
// as the given text. The test covers a lossy directory, a lossy file inside it, a plain name, a
// file not yet there and two names that cannot be told apart.
void TestFilesystem::shownNamesGetTheirBytesBack() {
    QTemporaryDir dir;
    const std::string base = bytesOf(dir);
    // In a directory whose own name is not UTF-8 either.
    QVERIFY(QDir().mkpath(dir.filePath("plain")));
    // The byte 0xff never occurs in UTF-8. The directory and the file in it are made with system
    // calls, which take the bytes as they are.
    const std::string sub = base + "d\xff";
    QCOMPARE(::mkdir(sub.c_str(), 0755), 0);
    const std::string inSub = sub + "/" + kLatin1Name;
    // If open fails it gives -1, and close then fails on that, so one check covers both calls.
    QVERIFY(::close(::open(inSub.c_str(), O_CREAT | O_WRONLY, 0644)) == 0);
    QCOMPARE(fsys::fromShown(fsys::toQt(inSub)), inSub);
    // A name that names a file as it is encoded stays as it is.
    const std::string plain = base + "plain";
    QCOMPARE(fsys::fromShown(fsys::toQt(plain)), plain);
    // A new name in such a directory: the directory is found, the name is typed.
    QCOMPARE(fsys::fromShown(fsys::toQt(sub + "/new.vgs")), sub + "/new.vgs");

    // Two names that show alike: neither is guessed.
    testsupport::writeFileNamed(dir, "x\xe9", "");
    testsupport::writeFileNamed(dir, "x\xe8", "");
    // The bytes 0xe9 and 0xe8 both turn into the same replacement character, so two files fit the
    // shown name. The expected result is then just the shown text encoded again, which names
    // neither of them.
    const QString shown = fsys::toQt(base + "x\xe9");
    QCOMPARE(fsys::fromShown(shown), fsys::fromQt(shown));

    // QTemporaryDir cannot remove names it cannot hold.
    for (const std::string& name : {inSub, base + "x\xe9", base + "x\xe8"})
        QCOMPARE(::unlink(name.c_str()), 0);
    // rmdir takes only an empty directory, so the file inside must be unlinked first.
    QCOMPARE(::rmdir(sub.c_str()), 0);
}

// "kind" is either a keyword that the test turns into a file of that sort or an absolute path used
// as it stands. "reason" is a part of the error text, not the whole of it.
void TestFilesystem::onlyRegularFilesAreRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a FIFO") << "fifo"
                            << "Not a regular file";
    QTest::newRow("a symlink to a FIFO") << "link to fifo"
                                         << "Not a regular file";
    QTest::newRow("a socket") << "socket"
                              << "Not a regular file";
    QTest::newRow("a device") << "/dev/null"
                              << "Not a regular file";
    QTest::newRow("a directory") << "directory"
                                 << "Is a directory";
    QTest::newRow("a missing file") << "missing"
                                    << "No such file or directory";
    // Reports no size and gives gigabytes: read to the limit, then refused.
    QTest::newRow("a kernel file without end") << "/proc/self/pagemap"
                                               << "goes on past 16 MB";
}

void TestFilesystem::onlyRegularFilesAreRead() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const std::string base = bytesOf(dir);
    // Made for every row, not just the two that read it, because the guard further down needs a
    // FIFO to release.
    const std::string fifo = testsupport::makeFifo(dir, "pipe.vgs");
    QVERIFY(!fifo.empty());
    std::string path;
    if (kind == "fifo") {
        path = fifo;
    } else if (kind == "link to fifo") {
        path = base + "link.vgs";
        QCOMPARE(::symlink(fifo.c_str(), path.c_str()), 0);
    } else if (kind == "socket") {
        path = base + "sock";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a fixed array, and the path must be shorter than it to leave room for the
        // closing zero, which the braces on address have already put there. With a very long
        // temporary path the test fails here instead of writing past the array.
        QVERIFY(path.size() < sizeof address.sun_path);
        std::copy(path.begin(), path.end(), address.sun_path);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // bind creates the socket's file, and that file stays in the directory after the
        // descriptor is closed.
        QCOMPARE(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(s);
    } else if (kind == "directory") {
        path = base + "sub";
        QVERIFY(QDir(dir.path()).mkdir("sub"));
    } else if (kind == "missing") {
        path = base + "missing.vgs";
    } else {
        path = kind.toStdString();
        if (!fsys::pathExists(path))
            QSKIP("this system has no such file");
    }
    // The pagemap file counts as a regular file by its type and is refused only while being read,
    // so these two checks are not made for it.
    if (kind != "/proc/self/pagemap") {
        QVERIFY(!fsys::fileExists(path));
        QCOMPARE(fsys::fileSize(path), int64_t(-1));
    }
    // A reader that waits on the FIFO is let go; the test then fails.
    const testsupport::FifoRelease guard(fifo);
    std::string bytes = "old";
    QString why;
    QVERIFY(!fsys::readWholeFile(path, bytes, &why));
    QVERIFY2(why.contains(reason), qPrintable(why));
    // Opening a FIFO that has no writer normally blocks. A guard that never had to step in shows
    // that the reader refused the file without waiting.
    QVERIFY(!guard.released());
}

void TestFilesystem::filesWithoutASizeAreReadWhole() {
    // The kernel's text files report size 0 and have an end.
    QFile status;
    QString why;
    QVERIFY2(fsys::openRegularFile("/proc/self/status", status, &why), qPrintable(why));
    // The kernel reports 0 for this file, so a size above 0 can only come from a copy that already
    // holds the text.
    QVERIFY(status.size() > 0);
    QVERIFY(status.readAll().startsWith("Name:"));
    // Read twice, they give the same text: the file is a copy.
    QVERIFY(status.seek(0));
    QVERIFY(status.readAll().startsWith("Name:"));

    QTemporaryDir dir;
    const std::string empty = testsupport::writeFileNamed(dir, "empty.vgs", "");
    // The old content shows that a successful read replaces the buffer, even when the file is
    // empty and there is nothing to put in it.
    std::string bytes = "old";
    QVERIFY(fsys::readWholeFile(empty, bytes));
    QCOMPARE(bytes, std::string());
}

void TestFilesystem::settingsPathKeepsItsBytes() {
    QTemporaryDir dir;
    const std::string config = bytesOf(dir) + "conf\xe9";
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
    const std::string path = settingsFilePath();
    qputenv("XDG_CONFIG_HOME", saved);
    QCOMPARE(path, config + "/scrivlet/scrivlet.ini");
    // Takes the path of the settings file and makes the directory above it. Neither "conf\xe9" nor
    // "scrivlet" exists yet, so two levels have to be created.
    QVERIFY(ensureSettingsDirectory(path));
    QVERIFY(fsys::isDirectory(config + "/scrivlet"));
    // Removed by its bytes, because QTemporaryDir cannot remove a directory with this name.
    std::filesystem::remove_all(config);
}

// Each value is one that the lookup must pass over in favour of .config under HOME. A relative one
// would otherwise make the settings file depend on the directory the program was started from.
void TestFilesystem::configHomeThatIsNotAbsoluteIsIgnored_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::newRow("relative") << QByteArray("conf");
    QTest::newRow("dot") << QByteArray("./conf");
    QTest::newRow("empty") << QByteArray("");
}

void TestFilesystem::configHomeThatIsNotAbsoluteIsIgnored() {
    QFETCH(QByteArray, config);
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME"), savedHome = qgetenv("HOME");
    qputenv("XDG_CONFIG_HOME", config);
    // The byte that is not UTF-8 is now in HOME, so the fallback path is also checked for keeping
    // its bytes.
    qputenv("HOME", "/h\xe9");
    const std::string path = settingsFilePath();
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("HOME", savedHome);
    QCOMPARE(path, std::string("/h\xe9/.config/scrivlet/scrivlet.ini"));
}

// Only an absolute XDG_STATE_HOME is used; the relative, empty and unset rows all lead to
// .local/state under HOME. Both sources appear with a byte that is not UTF-8.
void TestFilesystem::stateDirectoryKeepsItsBytes_data() {
    QTest::addColumn<QByteArray>("state"); // XDG_STATE_HOME; "-" for unset
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("state home") << QByteArray("/st\xe9") << QByteArray("/h")
                                << QByteArray("/st\xe9/scrivlet");
    QTest::newRow("relative state home")
        << QByteArray("st") << QByteArray("/h\xe9") << QByteArray("/h\xe9/.local/state/scrivlet");
    QTest::newRow("empty state home")
        << QByteArray("") << QByteArray("/h") << QByteArray("/h/.local/state/scrivlet");
    QTest::newRow("unset") << QByteArray("-") << QByteArray("/h\xe9")
                           << QByteArray("/h\xe9/.local/state/scrivlet");
}

void TestFilesystem::stateDirectoryKeepsItsBytes() {
    QFETCH(QByteArray, state);
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, expected);
    const QByteArray savedState = qgetenv("XDG_STATE_HOME"), savedHome = qgetenv("HOME");
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so this is
    // asked separately to put back the right state.
    const bool hadState = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    if (state == "-")
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", state);
    qputenv("HOME", home);
    const std::string directory = stateDirectory();
    // Depends on the same variables as the line above, so both paths are taken before the
    // environment is restored.
    const std::string copies = fsys::inPlaceCopyFolder();
    if (hadState)
        qputenv("XDG_STATE_HOME", savedState);
    else
        qunsetenv("XDG_STATE_HOME");
    qputenv("HOME", savedHome);
    QCOMPARE(directory, expected.toStdString());
    // The copies kept while writing in place sit in the same folder.
    QCOMPARE(copies, expected.toStdString() + "/saving");
}

// Writes the main function. The include after it brings in the code moc generates for a Q_OBJECT
// class that is defined in a source file.
QTEST_MAIN(TestFilesystem)
#include "tst_filesystem.moc"
