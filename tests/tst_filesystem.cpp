// Finding a file by a name written in one letter case.
#include "platform/filesystem.h"

#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestFilesystem : public QObject {
    Q_OBJECT
private slots:
    void findFixedName_data();
    void findFixedName();
    void finderListsADirectoryOnce();
};

void TestFilesystem::findFixedName_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("directories");
    QTest::addColumn<QString>("found");
    QTest::newRow("the exact name")
        << QStringList{"Inc.vgi", "inc.vgi"} << QStringList{} << "inc.vgi";
    QTest::newRow("another letter case") << QStringList{"INC.Vgi"} << QStringList{} << "INC.Vgi";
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
    testsupport::writeFile(dir, "C.vgi", "x");
    QCOMPARE(finder.find(base, "B.vgi"), base + "b.VGI");
    QCOMPARE(finder.find(base, "c.vgi"), std::string());
    QCOMPARE(finder.find(base, "C.vgi"), base + "C.vgi");
    QVERIFY(QFile::remove(dir.filePath("b.VGI")));
    QCOMPARE(finder.find(base, "B.vgi"), std::string());
}

QTEST_MAIN(TestFilesystem)
#include "tst_filesystem.moc"
