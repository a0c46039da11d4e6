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

QTEST_MAIN(TestFilesystem)
#include "tst_filesystem.moc"
