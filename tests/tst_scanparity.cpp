// F2 in the editor and scrivlet-info on the same files give the same lists:
// both read numbers with the locale's thousands separator and pick the same
// one of two include files whose names differ only in letter case.
#include "app/mainwindow.h"
#include "features/analysis/scriptanalysis.h"
#include "logic/analysis/scanner.h"
#include "logic/settings/namevaluelist.h"
#include "platform/filedialogs.h"
#include "support/scanfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The lists as scrivlet-info prints them.
QByteArray printed(const DeclarationLists& lists) {
    QByteArray out;
    const std::pair<const char*, const NameValueList*> parts[] = {
        {"[scripts]", &lists.scripts},     {"[defines]", &lists.defines},
        {"[globals]", &lists.globals},     {"[constants]", &lists.constants},
        {"[variables]", &lists.variables}, {"[includes]", &lists.includes},
        {"[atline]", &lists.atline}};
    for (const auto& [header, list] : parts) {
        out += header;
        out += '\n';
        for (const std::string& line : list->lines())
            out += QByteArray::fromStdString(line) + '\n';
    }
    return out;
}

} // namespace

class TestScanParity : public QObject {
    Q_OBJECT
private slots:
    void sameListsAsTheTool_data();
    void sameListsAsTheTool();
};

void TestScanParity::sameListsAsTheTool_data() {
    QTest::addColumn<QStringList>("includes"); // made in this order
    QTest::newRow("upper case made first") << QStringList{"LIB.vgi", "Lib.vgi"};
    QTest::newRow("other case made first") << QStringList{"Lib.vgi", "LIB.vgi"};
}

void TestScanParity::sameListsAsTheTool() {
    QFETCH(QStringList, includes);
    QTemporaryDir home, dir, cwd;
    // Both look in the current directory first: an empty one, the same for both.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd.path()));
    const QString script = scanfixture::write(dir.path(), includes);

    MainWindow* main = createWindows({});
    main->setSettingsPath(QFile::encodeName(home.filePath("scrivlet.ini")).toStdString());
    main->show();
    main->openDialog()->setFileName(QFile::encodeName(script).toStdString());
    main->openChosenFile();
    main->action(Command::ScriptInfo)->trigger();
    const QByteArray editor = printed(main->analysis()->lists());
    delete main;

    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + "/../app/scrivlet-info", {script});
    QVERIFY(tool.waitForFinished(60000));
    QDir::setCurrent(before);
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(tool.readAllStandardOutput(), editor);
    // The rules themselves: "." is this locale's thousands separator, and
    // LIB.vgi comes before Lib.vgi.
    QVERIFY(editor.contains(QByteArray("[defines]\n") + scanfixture::kDefinesDot +
                            "[globals]\n1=(" + scanfixture::globalOf("LIB.vgi") + ")\n"));
}

int main(int argc, char** argv) {
    // The whole run, the editor and the tool it starts, in a locale whose
    // thousands separator is ".". Qt reads it from the environment once.
    qputenv("LC_ALL", "de_DE.UTF-8");
    QApplication app(argc, argv);
    TestScanParity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scanparity.moc"
