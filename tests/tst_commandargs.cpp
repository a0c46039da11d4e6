// The command lines of both programs: which arguments are options, which are
// files, and the help and version texts.
#include "logic/settings/commandargs.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

using Args = QList<QByteArray>;
// Needed for the enum to be a test column; Args is registered by Qt as a list of a known type.
Q_DECLARE_METATYPE(EditorArguments::Action)

class TestCommandArgs : public QObject {
    Q_OBJECT
private slots:
    void editorArguments_data();
    void editorArguments();
    void helpAndVersion_data();
    void helpAndVersion();
};

void TestCommandArgs::editorArguments_data() {
    using A = EditorArguments::Action;
    QTest::addColumn<Args>("arguments");
    QTest::addColumn<EditorArguments::Action>("action");
    QTest::addColumn<Args>("files");
    QTest::newRow("none") << Args{} << A::Run << Args{};
    // Neither sorted nor stripped of duplicates: b.vgs is expected twice.
    QTest::newRow("files in order")
        << Args{"b.vgs", "a.vgs", "b.vgs"} << A::Run << Args{"b.vgs", "a.vgs", "b.vgs"};
    QTest::newRow("the window system's options are files")
        << Args{"-style", "fusion", "-reverse", "-qwindowtitle", "t", "x.vgs"} << A::Run
        << Args{"-style", "fusion", "-reverse", "-qwindowtitle", "t", "x.vgs"};
    QTest::newRow("bytes that are not UTF-8")
        << Args{"caf\xe9.vgs", "d\xff/x"} << A::Run << Args{"caf\xe9.vgs", "d\xff/x"};
    QTest::newRow("an unknown option is a file")
        << Args{"--verbose"} << A::Run << Args{"--verbose"};
    // --help counts even between file names, and the files around it are not reported.
    QTest::newRow("help") << Args{"a.vgs", "--help", "b.vgs"} << A::Help << Args{};
    QTest::newRow("version") << Args{"--version"} << A::Version << Args{};
    // Only the first -- is taken as the separator and dropped; the second one comes after it and
    // is a file like the rest.
    QTest::newRow("after -- everything is a file")
        << Args{"a.vgs", "--", "--help", "--version", "--"} << A::Run
        << Args{"a.vgs", "--help", "--version", "--"};
}

void TestCommandArgs::editorArguments() {
    QFETCH(Args, arguments);
    QFETCH(EditorArguments::Action, action);
    QFETCH(Args, files);
    // The first entry is the program's name, as in a real main, and must not appear among the
    // files.
    std::vector<const char*> argv{"scrivlet"};
    // argv only borrows these bytes. Looping by reference matters, since pointers into a copy
    // would dangle once the copy is gone.
    for (const QByteArray& a : arguments)
        argv.push_back(a.constData());
    // Ends the array with a null pointer as main's argv does, and the count passed on leaves it
    // out: with no arguments the array has two entries and the count is 1.
    argv.push_back(nullptr);
    const EditorArguments parsed = parseEditorArguments(int(argv.size() - 1), argv.data());
    QCOMPARE(parsed.action, action);
    std::vector<std::string> expected;
    for (const QByteArray& f : files)
        expected.push_back(f.toStdString());
    QCOMPARE(parsed.files, expected);
}

void TestCommandArgs::helpAndVersion_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    for (const char* program : {"app/scrivlet", "app/scrivlet-info"}) {
        // The two spaces after --version are part of what the output must contain, so the bare
        // word is not enough.
        QTest::addRow("%s --help", program) << program << "--help"
                                            << "--version  ";
        QTest::addRow("%s --version", program)
            << program << "--version" << QStringLiteral(SCRIVLET_VERSION);
    }
    QTest::newRow("scrivlet-info's own options in its help") << "app/scrivlet-info"
                                                             << "--help"
                                                             << "--incloc <DIR>";
}

void TestCommandArgs::helpAndVersion() {
    QFETCH(QString, program);
    QFETCH(QString, option);
    QFETCH(QString, expected);
    QProcess process;
    // No display is needed for either text.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A platform such as offscreen, set for the test run, would let a program open its GUI without
    // a display and hide that it tried.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    // The path starts from the test's own directory, so the current directory does not matter;
    // both programs are expected in app beside it.
    process.start(QCoreApplication::applicationDirPath() + "/../" + program, {option});
    // Also false when the program could not be started, so a missing binary fails here.
    QVERIFY(process.waitForFinished(30000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // Reads standard output alone, so a text printed to standard error does not pass.
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    QVERIFY2(out.contains(expected), qPrintable(out));
}

// Creates the QCoreApplication that applicationDirPath needs, without asking for a display.
QTEST_GUILESS_MAIN(TestCommandArgs)
#include "tst_commandargs.moc"
