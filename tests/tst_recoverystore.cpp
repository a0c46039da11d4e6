#include "document/recoverystore.h"

#include <QtTest>

#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// Every byte value once, lone CRs, NULs and a long run.
std::string binaryBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(char(i));
    bytes += "\r\r\n";
    bytes.append(3, '\0');
    bytes.append(100000, 'x');
    return bytes;
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A document as the writer sees it: its text around a gap, a version that
// changes with the text, and the changes since the writer last took it.
struct FakeDocument {
    explicit FakeDocument(std::string bytes, size_t gapAt = 0)
        : text(std::move(bytes)), gap(gapAt) {}
    std::string text;
    size_t gap = 0;
    uint64_t version = 0;
    int reads = 0;
    std::vector<RecoveryWriter::Edit> edits;
    bool editsKnown = true;
    // Changes the text as the writer takes it for the `changeAtRead`th time.
    int changeAtRead = 0;
    std::function<void()> change;
    // A new text, with no changes described.
    void set(std::string bytes) {
        text = std::move(bytes);
        ++version;
        edits.clear();
        editsKnown = false;
    }
    void edit(const RecoveryWriter::Edit& edit) {
        text.replace(edit.position, edit.removed, std::string(edit.inserted, 'i'));
        ++version;
        edits.push_back(edit);
    }
    std::function<RecoveryWriter::Text()> source() {
        return [this] {
            if (++reads == changeAtRead && change)
                change();
            const std::string_view all(text);
            const size_t at = std::min(gap, all.size());
            RecoveryWriter::Text taken;
            taken.before = all.substr(0, at);
            taken.after = all.substr(at);
            taken.version = version;
            taken.edits = std::exchange(edits, {});
            taken.editsKnown = std::exchange(editsKnown, true);
            return taken;
        };
    }
};

std::string copyText(const RecoveryStore& store) {
    std::string path, bytes;
    QString error;
    return RecoveryStore::read(store.ownCopyPath(), path, bytes, error) ? bytes : "(none)";
}

void corrupt(const QString& file, const std::function<void(QByteArray&)>& change) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray data = f.readAll();
    f.close();
    change(data);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A second editor in a child process: writes its copy, says so, and waits to
// be killed.
int childEditor(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    RecoveryStore store(qEnvironmentVariable("SCRIVLET_RECOVERY_CHILD"));
    QString error;
    if (!store.write("/home/user/killed.vgs", "unsaved work\r\n", &error))
        return 2;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

} // namespace

Q_DECLARE_METATYPE(std::vector<RecoveryWriter::Edit>)

class TestRecoveryStore : public QObject {
    Q_OBJECT
private slots:
    void defaultDirectory();
    void roundTrip();
    void damagedCopy_data();
    void damagedCopy();
    void copyOfKilledEditor();
    void removeOwnLeavesNothing();
    void lockTakenAside();
    void writerFollowsDocument();
    void cleanWhileACopyIsWritten_data();
    void cleanWhileACopyIsWritten();
    void savingGivesTheCopyInFlightUp();
    void piecesMakeTheWholeText_data();
    void piecesMakeTheWholeText();
    void changeWhileTakingGivesThatCopyUp();
    void changeWhileTakingIsFollowed_data();
    void changeWhileTakingIsFollowed();
    void attemptsAreReported();
    void endingWriterReportsNothing();
};

void TestRecoveryStore::defaultDirectory() {
    const QByteArray oldState = qgetenv("XDG_STATE_HOME"), oldHome = qgetenv("HOME");
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", dir.path().toUtf8());
    QCOMPARE(RecoveryStore::defaultDirectory(), dir.path() + "/scrivlet");
    qunsetenv("XDG_STATE_HOME");
    qputenv("HOME", dir.path().toUtf8());
    QCOMPARE(RecoveryStore::defaultDirectory(), dir.path() + "/.local/state/scrivlet");
    qputenv("XDG_STATE_HOME", oldState);
    qputenv("HOME", oldHome);
}

void TestRecoveryStore::roundTrip() {
    QTemporaryDir dir;
    const QString where = dir.path() + "/state/scrivlet";
    RecoveryStore store(where);
    const std::string bytes = binaryBytes();
    const std::string path = "/home/user/odd\nname \xe9.vgs";
    QString error;
    QVERIFY2(store.write(path, "first", &error), qPrintable(error));
    QVERIFY2(store.write(RecoveryHeader{path, "1 12 34 5 6"}, bytes, &error), qPrintable(error));
    QVERIFY(store.hasOwn());
    std::string readPath, readBytes, base;
    QVERIFY2(RecoveryStore::read(store.ownCopyPath(), readPath, readBytes, error, &base),
             qPrintable(error));
    QCOMPARE(readPath, path);
    QCOMPARE(base, std::string("1 12 34 5 6"));
    QVERIFY(readBytes == bytes);
    // The copy and its lock, no temporary files; never offered to its own editor.
    QCOMPARE(filesIn(where).size(), 2);
    QVERIFY(store.orphans().empty());
    // Nor to another running editor.
    RecoveryStore other(where);
    QVERIFY(other.orphans().empty());
}

void TestRecoveryStore::damagedCopy_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("a byte of the text changed") << "flip";
    QTest::newRow("cut short") << "truncate";
    QTest::newRow("bytes added") << "append";
    QTest::newRow("header gone") << "header";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("size not a number") << "size";
}

void TestRecoveryStore::damagedCopy() {
    QFETCH(QString, how);
    QTemporaryDir dir;
    RecoveryStore store(dir.path());
    QVERIFY(store.write("/x/doc.vgs", binaryBytes()));
    corrupt(store.ownCopyPath(), [&](QByteArray& data) {
        if (how == "flip")
            data[data.size() - 10] = 'y';
        else if (how == "truncate")
            data.chop(1);
        else if (how == "append")
            data.append('z');
        else if (how == "header")
            data.remove(0, data.indexOf("\n\n") + 2);
        else if (how == "empty")
            data.clear();
        else
            data.replace("size ", "size 9x");
    });
    std::string path, bytes;
    QString error;
    QVERIFY(!RecoveryStore::read(store.ownCopyPath(), path, bytes, error));
    QVERIFY(error.contains("damaged"));
    QVERIFY(bytes.empty());
}

void TestRecoveryStore::copyOfKilledEditor() {
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SCRIVLET_RECOVERY_CHILD", dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForReadyRead(20000));
    QCOMPARE(child.readLine(), QByteArray("ready\n"));

    RecoveryStore store(dir.path());
    QVERIFY(store.orphans().empty()); // its editor still runs
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(10000));

    const std::vector<RecoveryCopy> found = store.orphans();
    QCOMPARE(found.size(), size_t(1));
    QCOMPARE(found[0].originalPath, std::string("/home/user/killed.vgs"));
    std::string path, bytes;
    QString error;
    QVERIFY(RecoveryStore::read(found[0].file, path, bytes, error));
    QCOMPARE(bytes, std::string("unsaved work\r\n"));
    // Claimed: an editor started meanwhile does not offer it as well.
    RecoveryStore third(dir.path());
    QVERIFY(third.orphans().empty());

    QVERIFY(store.remove(found[0].file));
    QVERIFY(filesIn(dir.path()).isEmpty());
    QVERIFY(third.orphans().empty());
}

void TestRecoveryStore::removeOwnLeavesNothing() {
    QTemporaryDir dir;
    {
        RecoveryStore store(dir.path());
        QVERIFY(store.write("/x/doc.vgs", "abc"));
        store.removeOwn();
        QVERIFY(!store.hasOwn());
        // Writing again after a removal works (a new change after a save).
        QVERIFY(store.write("/x/doc.vgs", "abcd"));
        store.removeOwn();
    }
    QVERIFY(filesIn(dir.path()).isEmpty());
    // A store that ends without removing its copy (as in a crash) leaves it for the next start.
    {
        RecoveryStore store(dir.path());
        QVERIFY(store.write("/x/doc.vgs", "abc"));
    }
    RecoveryStore next(dir.path());
    QCOMPARE(next.orphans().size(), size_t(1));
}

void TestRecoveryStore::lockTakenAside() {
    using Lock = RecoveryStore::Lock;
    QTemporaryDir dir;
    QString error;
    {
        RecoveryStore store(dir.path());
        QCOMPARE(store.lockOwnAside(&error), Lock::Pending);
        QTRY_COMPARE(store.lockOwnAside(&error), Lock::Held);
        QVERIFY(store.write("/x/doc.vgs", "abc"));
        RecoveryStore other(dir.path());
        QVERIFY(other.orphans().empty());
        store.removeOwn();
        // Removed while its lock is still being taken: nothing stays.
        QCOMPARE(store.lockOwnAside(&error), Lock::Pending);
        store.removeOwn();
        QVERIFY(filesIn(dir.path()).isEmpty());
        // Or written at once meanwhile, which waits for that lock.
        QCOMPARE(store.lockOwnAside(&error), Lock::Pending);
        QVERIFY(store.write("/x/doc.vgs", "abcd"));
        QCOMPARE(store.lockOwnAside(&error), Lock::Held);
        store.removeOwn();
    }
    QVERIFY(filesIn(dir.path()).isEmpty());

    // A folder that cannot be made is told, as a lock taken at once tells it.
    RecoveryStore blocked(dir.filePath("file/state"));
    QFile file(dir.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(blocked.lockOwnAside(&error), Lock::Pending);
    Lock lock = Lock::Pending;
    for (int i = 0; i < 500 && lock == Lock::Pending; ++i) {
        QTest::qWait(10);
        lock = blocked.lockOwnAside(&error);
    }
    QCOMPARE(lock, Lock::Failed);
    QVERIFY(error.startsWith("Cannot create the directory"));
}

void TestRecoveryStore::writerFollowsDocument() {
    QTemporaryDir dir;
    RecoveryStore store(dir.path());
    bool modified = false;
    FakeDocument doc{"one"};
    RecoveryWriter writer(
        store, [&] { return modified; }, [] { return std::string("/x/doc.vgs"); }, doc.source(),
        20);

    // A change that leaves the document unmodified writes nothing.
    writer.documentChanged();
    QTest::qWait(60);
    QVERIFY(!store.hasOwn());

    modified = true;
    doc.set("two");
    writer.documentChanged();
    QTRY_VERIFY(store.hasOwn());
    std::string path, bytes;
    QString error;
    QVERIFY(RecoveryStore::read(store.ownCopyPath(), path, bytes, error));
    QCOMPARE(bytes, std::string("two"));
    doc.set("three");
    writer.documentChanged();
    writer.flush();
    QVERIFY(RecoveryStore::read(store.ownCopyPath(), path, bytes, error));
    QCOMPARE(bytes, std::string("three"));

    // Saved: the copy goes, and no later tick brings it back.
    modified = false;
    writer.documentClean();
    QVERIFY(!store.hasOwn());
    QTest::qWait(60);
    QVERIFY(filesIn(dir.path()).isEmpty());
}

void TestRecoveryStore::cleanWhileACopyIsWritten_data() {
    // When the save comes: while the text is handed over, while the worker
    // writes it, or once it could be on disk.
    QTest::addColumn<int>("afterMs");
    QTest::newRow("at once") << 0;
    QTest::newRow("soon") << 10;
    QTest::newRow("later") << 30;
    QTest::newRow("much later") << 150;
}

void TestRecoveryStore::cleanWhileACopyIsWritten() {
    // A large copy is still being written on its thread when the document is
    // saved: the save does not wait for it, and the copy goes once it is on
    // disk, never to come back; meanwhile no other editor may take it.
    QFETCH(int, afterMs);
    QTemporaryDir dir;
    RecoveryStore store(dir.path());
    FakeDocument doc{std::string(32u << 20, 'x'), 1000};
    {
        RecoveryWriter writer(
            store, [] { return true; }, [] { return std::string("/x/doc.vgs"); }, doc.source(), 10);
        writer.documentChanged();
        QTest::qWait(10 + afterMs);
        writer.documentClean();
        RecoveryStore other(dir.path());
        QVERIFY(other.orphans().empty());
        QTRY_VERIFY(!store.hasOwn());
        QTest::qWait(60);
        QVERIFY(!store.hasOwn());
        QVERIFY(other.orphans().empty());
    }
    // The writer is gone, and with it any thread it started.
    QVERIFY(!store.hasOwn());
    QVERIFY(filesIn(dir.path()).isEmpty());
}

void TestRecoveryStore::savingGivesTheCopyInFlightUp() {
    // The copy being written gives way to a save; the save fails, the
    // document stays modified, and the next tick writes the copy after all.
    QTemporaryDir dir;
    RecoveryStore store(dir.path());
    FakeDocument doc{std::string(64u << 20, 'x'), 1000};
    RecoveryWriter writer(
        store, [] { return true; }, [] { return std::string("/x/doc.vgs"); }, doc.source(), 500);
    writer.setPieceSizes(1 << 20, 1 << 20);
    bool saving = false;
    doc.changeAtRead = 3;
    doc.change = [&] {
        QTimer::singleShot(0, &writer, [&] {
            writer.documentSaving();
            saving = true;
        });
    };
    writer.documentChanged();
    QTRY_VERIFY(saving);
    const int reads = doc.reads;
    QTest::qWait(100);
    QCOMPARE(doc.reads, reads);
    QVERIFY(!store.hasOwn());
    QTRY_VERIFY_WITH_TIMEOUT(store.hasOwn(), 20000);
    QVERIFY(copyText(store) == doc.text);
}

void TestRecoveryStore::piecesMakeTheWholeText_data() {
    QTest::addColumn<int>("gap"); // -1: at the end
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("empty");
    QTest::newRow("gap at the start") << 0 << 1000 << 3000 << false;
    QTest::newRow("gap inside a piece") << 1500 << 1000 << 1000 << false;
    QTest::newRow("gap on a piece's edge") << 2000 << 1000 << 4000 << false;
    QTest::newRow("gap at the end") << -1 << 4096 << 4096 << false;
    QTest::newRow("a piece larger than the text") << 77 << (1 << 20) << (1 << 20) << false;
    QTest::newRow("empty text") << 0 << 1000 << 1000 << true;
}

void TestRecoveryStore::piecesMakeTheWholeText() {
    QFETCH(int, gap);
    QFETCH(int, piece);
    QFETCH(int, held);
    QFETCH(bool, empty);
    QTemporaryDir dir;
    RecoveryStore store(dir.path());
    FakeDocument doc{empty ? std::string() : binaryBytes(), size_t(gap)};
    if (gap < 0)
        doc.gap = doc.text.size();
    RecoveryWriter writer(
        store, [] { return true; }, [] { return std::string("/x/doc.vgs"); }, doc.source(), 5);
    writer.setPieceSizes(size_t(piece), size_t(held));
    writer.documentChanged();
    QTRY_VERIFY(store.hasOwn());
    QVERIFY(copyText(store) == doc.text);
}

void TestRecoveryStore::changeWhileTakingGivesThatCopyUp() {
    // The text changes while it is being handed over a piece at a time, and
    // the editor says so only later: no copy may mix the two texts.
    QTemporaryDir dir;
    RecoveryStore store(dir.path());
    FakeDocument doc{std::string(100000, 'a'), 30000};
    std::vector<bool> results;
    RecoveryWriter writer(
        store, [] { return true; }, [] { return std::string("/x/doc.vgs"); }, doc.source(), 5);
    writer.setOnResult([&](bool written, const QString&) { results.push_back(written); });
    writer.setPieceSizes(1000, 1000);
    writer.documentChanged();
    QTRY_VERIFY(doc.reads >= 5);
    doc.set(std::string(50000, 'b') + "end");
    QTimer::singleShot(0, &writer, [&] { writer.documentChanged(); });
    QTRY_VERIFY(store.hasOwn());
    QCOMPARE(copyText(store), doc.text);
    // The result reaches this thread after the copy is on disk.
    QTRY_COMPARE(results, std::vector<bool>{true});
}

using Edits = std::vector<RecoveryWriter::Edit>;

void TestRecoveryStore::changeWhileTakingIsFollowed_data() {
    // 100000 bytes handed over 1000 at a time; the changes come when 4000
    // are. The first copy written holds the text after the first
    // `editsInCopy` changes; one given up leaves it to a later copy of the
    // text after all of them.
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<int>("editsInCopy");
    QTest::addColumn<bool>("givenUp");
    QTest::newRow("after what was handed over") << Edits{{90000, 0, 3}} << 1 << false;
    QTest::newRow("removal right at its end") << Edits{{4000, 10, 0}} << 1 << false;
    QTest::newRow("before it") << Edits{{100, 0, 5}} << 0 << false;
    QTest::newRow("removal up to its end") << Edits{{3990, 10, 2}} << 0 << false;
    QTest::newRow("before it, twice") << Edits{{100, 0, 2}, {50, 5, 0}} << 0 << false;
    QTest::newRow("after it, then before") << Edits{{90000, 0, 1}, {100, 0, 1}} << 1 << false;
    QTest::newRow("before it, then after") << Edits{{100, 0, 1}, {90000, 0, 1}} << 2 << true;
    QTest::newRow("removal across its end") << Edits{{3990, 20, 0}} << 1 << true;
    QTest::newRow("a size of fewer digits") << Edits{{90000, 10, 0}} << 1 << true;
}

void TestRecoveryStore::changeWhileTakingIsFollowed() {
    QFETCH(Edits, edits);
    QFETCH(int, editsInCopy);
    QFETCH(bool, givenUp);
    QTemporaryDir dir;
    RecoveryStore store(dir.path());
    FakeDocument doc{std::string(100000, 'a'), 2500};
    std::string expected;
    RecoveryWriter writer(
        store, [] { return true; }, [] { return std::string("/x/doc.vgs"); }, doc.source(), 5);
    // Read 1 starts the copy, read n hands over piece n - 1.
    doc.changeAtRead = 6;
    doc.change = [&] {
        for (size_t i = 0; i < edits.size(); ++i) {
            if (int(i) == editsInCopy)
                expected = doc.text;
            doc.edit(edits[i]);
        }
        if (givenUp || editsInCopy == int(edits.size()))
            expected = doc.text;
        QTimer::singleShot(0, &writer, [&] { writer.documentChanged(); });
    };
    std::vector<std::string> copies;
    writer.setOnResult([&](bool written, const QString&) {
        copies.push_back(written ? copyText(store) : "(failed)");
    });
    writer.setPieceSizes(1000, 1 << 20);
    writer.documentChanged();
    QTRY_VERIFY(!copies.empty());
    QVERIFY(copies[0] == expected);
    // What was given up or left out comes with the next copy.
    QTRY_VERIFY(copies.back() == doc.text);
}

void TestRecoveryStore::attemptsAreReported() {
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Below a regular file no directory can be made, not even by root.
    RecoveryStore unwritable(dir.filePath("plain/state"));
    RecoveryStore writable(dir.filePath("state"));
    FakeDocument doc{"text"};
    for (RecoveryStore* store : {&unwritable, &writable}) {
        std::vector<std::pair<bool, QString>> results;
        RecoveryWriter writer(
            *store, [] { return true; }, [] { return std::string("/x/doc.vgs"); }, doc.source(), 5);
        writer.setOnResult(
            [&](bool written, const QString& why) { results.emplace_back(written, why); });
        writer.documentChanged();
        QTRY_VERIFY(!results.empty());
        const bool expected = store == &writable;
        QCOMPARE(results[0].first, expected);
        QCOMPARE(results[0].second.isEmpty(), expected);
        if (expected)
            break;
        // A failed copy is tried again, and flush says so as well.
        QTRY_VERIFY(results.size() >= 2);
        QVERIFY(!results[1].first);
        writer.flush();
        QVERIFY(!results.back().first);
    }
    QVERIFY(writable.hasOwn());
}

void TestRecoveryStore::endingWriterReportsNothing() {
    // A window owns its writer and is half gone when the writer ends; a copy
    // the writer still waits for must not call back into it.
    QTemporaryDir dir;
    RecoveryStore store(dir.path());
    FakeDocument doc{std::string(100000, 'a')};
    auto listener = std::make_unique<std::vector<bool>>();
    auto writer = std::make_unique<RecoveryWriter>(
        store, [] { return true; }, [] { return std::string("/x/doc.vgs"); }, doc.source(), 5);
    writer->setOnResult([&](bool written, const QString&) { listener->push_back(written); });
    writer->documentChanged();
    // One tick hands the whole text over; the copy is then written on the
    // worker while this thread takes no events, so no tick reports it.
    QDeadlineTimer deadline(10000);
    while (doc.reads == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QVERIFY(doc.reads > 0);
    while (!QFile::exists(store.ownCopyPath()) && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QVERIFY(QFile::exists(store.ownCopyPath()));
    listener.reset();
    writer.reset();
    QVERIFY(!listener);
    QCOMPARE(copyText(store), doc.text);
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("SCRIVLET_RECOVERY_CHILD"))
        return childEditor(argc, argv);
    QApplication app(argc, argv);
    TestRecoveryStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recoverystore.moc"
