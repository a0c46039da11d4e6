/*
 * Drives a file watcher through rewrites, renames and deletions in temporary directories and
 * checks what it reports. watch() records the version on disk, and state(), changedOnDisk() and
 * hasUnreportedChange() compare with it straight away, without the event loop. The fileChanged
 * signal needs the event loop, so the tests wait for it with QTRY_VERIFY. acceptCurrent() makes
 * the version on disk the new reference, while markReported() only silences hasUnreportedChange().
 */
#include "document/diskwatch.h"
#include "support/testsupport.h"

#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <utime.h>

using State = DiskWatch::State;

namespace {

// Writes into the existing file, so its identity stays the same, unlike a rename over it. The
// QFile closes on return, which puts the new size on disk before the next query.
void overwrite(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), qint64(bytes.size()));
}

// Gives a file a fixed modification time, so that only its identity differs.
void setTime(const std::string& path, time_t when) {
    struct utimbuf times {
        when, when
    };
    QCOMPARE(::utime(path.c_str(), &times), 0);
}

} // namespace

class TestDiskWatch : public QObject {
    Q_OBJECT
private slots:
    void changes_data();
    void changes();
    void reportedOnce();
    void followsReplacedFile();
    void comesBackAfterDeletion();
    void untitledWatchesNothing();
};

void TestDiskWatch::changes_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("rewritten, longer") << "append" << int(State::Changed);
    QTest::newRow("rewritten, same size, later time") << "sameSize" << int(State::Changed);
    // Both texts are 18 bytes long and get the same time, so only the file's identity can give the
    // change away.
    QTest::newRow("replaced by rename, same size and time") << "rename" << int(State::Changed);
    QTest::newRow("deleted") << "delete" << int(State::Deleted);
    // Setting the time again still updates the file's status change time, so this row shows that
    // such an update alone does not count.
    QTest::newRow("only touched back to its time") << "retime" << int(State::Unchanged);
}

void TestDiskWatch::changes() {
    QFETCH(QString, how);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const std::string path = testsupport::writeFile(dir, "doc.vgs", "script, a, begin\r\n");
    setTime(path, 1000000);
    DiskWatch watch;
    QSignalSpy spy(&watch, &DiskWatch::fileChanged);
    watch.watch(path);
    QVERIFY(!watch.changedOnDisk());

    if (how == "append") {
        overwrite(path, "script, a, begin\r\nend\r\n");
    } else if (how == "sameSize") {
        overwrite(path, "script, b, begin\r\n");
        setTime(path, 2000000);
    } else if (how == "rename") {
        const std::string other = testsupport::writeFile(dir, "new.tmp", "script, c, begin\r\n");
        setTime(other, 1000000);
        QCOMPARE(std::rename(other.c_str(), path.c_str()), 0);
    } else if (how == "delete") {
        QVERIFY(QFile::remove(QString::fromStdString(path)));
    } else {
        setTime(path, 1000000);
    }
    QCOMPARE(int(watch.state()), expected);
    QCOMPARE(watch.changedOnDisk(), expected != int(State::Unchanged));
    // The signal is only required for real changes; for the touched file the test leaves open
    // whether one arrives.
    if (expected != int(State::Unchanged))
        QTRY_VERIFY(spy.count() > 0);

    // After a reload or save the version on disk is the document's again.
    watch.acceptCurrent();
    // Holds for the deleted file too: its absence can be the accepted version.
    QVERIFY(!watch.changedOnDisk());
    QVERIFY(!watch.hasUnreportedChange());
}

void TestDiskWatch::reportedOnce() {
    QTemporaryDir dir;
    const std::string path = testsupport::writeFile(dir, "doc.vgs", "a\r\n");
    DiskWatch watch;
    watch.watch(path);
    // The three texts are 3, 4 and 5 bytes long, so each rewrite shows by its size even when both
    // fall within one tick of the file time.
    overwrite(path, "ab\r\n");
    QVERIFY(watch.hasUnreportedChange());
    // The user kept the edits: not asked again for the same change, but a
    // save still sees that the file is newer.
    watch.markReported();
    QVERIFY(!watch.hasUnreportedChange());
    QVERIFY(watch.changedOnDisk());
    overwrite(path, "abc\r\n");
    QVERIFY(watch.hasUnreportedChange());
}

void TestDiskWatch::followsReplacedFile() {
    QTemporaryDir dir;
    const std::string path = testsupport::writeFile(dir, "doc.vgs", "one\r\n");
    DiskWatch watch;
    QSignalSpy spy(&watch, &DiskWatch::fileChanged);
    watch.watch(path);
    const std::string other = testsupport::writeFile(dir, "x.tmp", "two\r\n");
    QCOMPARE(std::rename(other.c_str(), path.c_str()), 0);
    QTRY_VERIFY(spy.count() > 0);
    watch.acceptCurrent();
    // Without this the signal from the rename would satisfy the next wait, and losing the new file
    // would go unnoticed.
    spy.clear();
    // The new file under the name is the one watched now.
    overwrite(path, "three\r\n");
    QTRY_VERIFY(spy.count() > 0);
    QCOMPARE(watch.state(), State::Changed);
}

void TestDiskWatch::comesBackAfterDeletion() {
    QTemporaryDir dir;
    const std::string path = testsupport::writeFile(dir, "doc.vgs", "one\r\n");
    DiskWatch watch;
    QSignalSpy spy(&watch, &DiskWatch::fileChanged);
    watch.watch(path);
    QVERIFY(QFile::remove(QString::fromStdString(path)));
    QTRY_VERIFY(spy.count() > 0);
    QCOMPARE(watch.state(), State::Deleted);
    spy.clear();
    testsupport::writeFile(dir, "doc.vgs", "again\r\n");
    QTRY_VERIFY(spy.count() > 0);
    // The state is measured against the version recorded by watch(), not against the deletion, so
    // a file that returns with other contents is Changed.
    QCOMPARE(watch.state(), State::Changed);
}

void TestDiskWatch::untitledWatchesNothing() {
    DiskWatch watch;
    QCOMPARE(watch.state(), State::Unchanged);
    QVERIFY(!watch.hasUnreportedChange());
    QTemporaryDir dir;
    const std::string path = testsupport::writeFile(dir, "doc.vgs", "one\r\n");
    watch.watch(path);
    // Stopping drops the reference version as well, so a later rewrite of the file is not a change
    // any more.
    watch.stop();
    overwrite(path, "two\r\n");
    QVERIFY(!watch.changedOnDisk());
}

QTEST_MAIN(TestDiskWatch)
#include "tst_diskwatch.moc"
