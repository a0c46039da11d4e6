/*
 * Runs the built scrivlet-info program as a separate process and compares its exit code, standard
 * output and standard error with what is expected. The expectations fix the exit codes: 0 for
 * success, 1 when --conflicts finds something and 2 for an error. Input comes from the fixture
 * directory or from temporary files. Where the locale matters, the child process gets it through
 * its environment, so the test's own locale is left alone.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/scanfixture.h"

namespace {

// SCRIVLET_FIXTURES replaces the directory beside this source file: with /data/fix the result is
// /data/fix/analysis/. The final slash lets callers append a file name directly.
QString fixtures() {
    const QString dir = qEnvironmentVariable("SCRIVLET_FIXTURES");
    return (dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/fixtures"
                          : dir) +
           "/analysis/";
}

struct Run {
    // Stays -1 if the program didn't start, crashed or ran too long, which matches none of the
    // codes the tests expect.
    int code = -1;
    QByteArray out, err;
};

// Runs the tool from an empty directory, so that nothing is found there by
// accident; with `locale`, in that locale (LC_ALL).
Run run(const QStringList& arguments, const QString& locale = {}) {
    // Static, so all runs share one empty directory, which is removed when the test program ends.
    static QTemporaryDir cwd;
    QProcess process;
    process.setWorkingDirectory(cwd.path());
    if (!locale.isEmpty()) {
        // setProcessEnvironment() replaces the whole environment, so the current one is copied and
        // only LC_ALL changed.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), locale);
        process.setProcessEnvironment(environment);
    }
    process.start(QCoreApplication::applicationDirPath() + "/../app/scrivlet-info", arguments);
    Run result;
    // Waits up to 60 seconds. A program that could not be started also makes waitForFinished()
    // return false.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.code = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

class TestScrivletInfo : public QObject {
    Q_OBJECT
private slots:
    void lists();
    void conflicts();
    void errors_data();
    void errors();
    void unreadableInclude();
    void readsAsTheEditorDoes_data();
    void readsAsTheEditorDoes();
};

void TestScrivletInfo::lists() {
    // The names follow the scan's own form, in lower case and without spaces. missing.vgi is
    // listed as an include even though it can't be found, and the run still counts as a success.
    const QByteArray expected =
        "[scripts]\nfight=(who,where)\nhelper=(n)\n"
        "[defines]\n7=(fight),(flee)\nautonumber=(wander),(helper)\n"
        "[globals]\n1=(score)\n2=(lives),(extra)\n10=(shared)\n100=(timer)\n"
        "[constants]\nmaxargs=4\nthree=3\ntrue=1\n"
        "[variables]\nfight=damage\nhelper=t,u\n"
        "[includes]\nlib.vgi=include\nshared.vgi=include\n"
        "missing.vgi=include\nstdcmds.vgd=include\n"
        "[atline]\nmaxargs=7\nscore=8\nlives=8\nfight=16\n";
    // With or without the trailing separator on the include directory.
    for (const QString& incloc : {fixtures() + "inc/", fixtures() + "inc"}) {
        const Run r = run({"--incloc", incloc, fixtures() + "main.vgs"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, expected);
        QCOMPARE(r.err, QByteArray("scrivlet-info: include file not found: missing.vgi\n"));
    }

    // Without an include directory, what lies only there is skipped.
    const Run r = run({fixtures() + "main.vgs"});
    QCOMPARE(r.code, 0);
    QVERIFY(!r.out.contains("10=(shared)"));
    QVERIFY(r.err.contains("include file not found: shared.vgi\n"));
}

// Of the IDs seen in lists(), 2 and 7 have two names each and are reported. autonumber is shared
// by wander and helper too, but that is no conflict. Without conflicts the output is empty and the
// code 0.
void TestScrivletInfo::conflicts() {
    Run r = run({"--conflicts", "--incloc", fixtures() + "inc/", fixtures() + "main.vgs"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QByteArray("global 2=lives,extra\nscript 7=fight,flee\n"));

    r = run({"--conflicts", fixtures() + "inc/shared.vgi"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray());
}

void TestScrivletInfo::errors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("missing file") << QStringList{fixtures() + "nothing.vgs"};
    QTest::newRow("directory") << QStringList{fixtures()};
    QTest::newRow("unreadable file") << QStringList{"/proc/self/mem"};
    // The option is a known one, so what is wrong here is only that no script is named.
    QTest::newRow("no file") << QStringList{"--conflicts"};
    QTest::newRow("two files") << QStringList{fixtures() + "main.vgs", fixtures() + "Lib.vgi"};
    QTest::newRow("unknown option") << QStringList{"--verbose", fixtures() + "main.vgs"};
    // The option stands last, so there is no value left for it to take.
    QTest::newRow("include directory missing") << QStringList{fixtures() + "main.vgs", "--incloc"};
}

// Whatever the cause, the program prints no partial lists and exactly one line on standard error,
// which starts with its own name.
void TestScrivletInfo::errors() {
    QFETCH(QStringList, arguments);
    const Run r = run(arguments);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(r.err.startsWith("scrivlet-info: "));
}

// A missing include is skipped with a message, but one that exists and can't be read ends the run
// with code 2. The global defined before the include line isn't printed either.
void TestScrivletInfo::unreadableInclude() {
    QTemporaryDir dir;
    QVERIFY(QFile::link("/proc/self/mem", dir.filePath("bad.vgi")));
    QFile script(dir.filePath("main.vgs"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("global variable (1, a)\r\ninclude, bad.vgi\r\n");
    // Closing writes the buffered text to disk, which must happen before the other process reads
    // it.
    script.close();
    const Run r = run({script.fileName()});
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.startsWith("scrivlet-info: Cannot open file " +
                              QFile::encodeName(dir.filePath("bad.vgi")) + ". "),
             r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
}

void TestScrivletInfo::readsAsTheEditorDoes_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("includes"); // made in this order
    QTest::addColumn<QByteArray>("defines");
    const QStringList upperFirst{"LIB.vgi", "Lib.vgi"};
    QTest::newRow("\",\" separator") << "C" << upperFirst << QByteArray(scanfixture::kDefinesComma);
    QTest::newRow("\".\" separator")
        << "de_DE.UTF-8" << upperFirst << QByteArray(scanfixture::kDefinesDot);
    // The French separator takes several bytes in UTF-8, and the expected text is the one with the
    // comma.
    QTest::newRow("separator without a byte of its own")
        << "fr_FR.UTF-8" << upperFirst << QByteArray(scanfixture::kDefinesComma);
    QTest::newRow("two cases, the other made first")
        << "C" << QStringList{"Lib.vgi", "LIB.vgi"} << QByteArray(scanfixture::kDefinesComma);
}

// The thousands separator of the locale, and of two names in different
// letter cases the first in byte order, whatever order the directory lists.
void TestScrivletInfo::readsAsTheEditorDoes() {
    QFETCH(QString, locale);
    QFETCH(QStringList, includes);
    QFETCH(QByteArray, defines);
    QTemporaryDir dir;
    const Run r = run({scanfixture::write(dir.path(), includes)}, locale);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());
    const qsizetype from = r.out.indexOf("[defines]\n");
    const qsizetype to = r.out.indexOf("[constants]\n");
    // indexOf() gives -1 for a heading that isn't there, so both positions are checked before the
    // text is cut.
    QVERIFY(from >= 0 && to > from);
    // The cut runs up to [constants] and so includes [globals], where "upper" tells which of the
    // two include files was read.
    QCOMPARE(r.out.mid(from, to - from), "[defines]\n" + defines + "[globals]\n1=(upper)\n");
}

QTEST_GUILESS_MAIN(TestScrivletInfo)
#include "tst_scrivletinfo.moc"
