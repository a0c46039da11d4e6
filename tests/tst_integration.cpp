// The subsystems inside the real main window: menu commands and keys reach
// them, their windows take part in the settings, and they meet each other
// through the main window (the error console's links jump in the editor).
#include "app/mainwindow.h"
#include "document/document.h"
#include "document/recoverystore.h"
#include "features/analysis/scriptanalysis.h"
#include "features/analysis/scriptinfowindow.h"
#include "features/compiler/compilerintegration.h"
#include "features/compiler/compileroptionsdialog.h"
#include "features/compiler/errorconsole.h"
#include "features/edit/completionpopup.h"
#include "features/help/contexthelp.h"
#include "features/help/helpviewer.h"
#include "logic/settings/settingsfile.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"
#include "platform/processlauncher.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

namespace {
std::string str(const QString& s) {
    return QFile::encodeName(s).toStdString();
}
} // namespace

class IntegrationTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyMenuItemHasItsCommand();
    void infoWindowOpensOnF2AndEscapeHidesIt();
    void compileReportLinksJumpInTheEditor();
    void windowPlacementsAndPageSurviveARestart();
    void placementFromSettingsStaysOnScreen_data();
    void placementFromSettingsStaysOnScreen();
    void contextHelpFindsTheReferenceInHelpdir();
    void extrasAreOnUnlessASettingTurnsThemOff();
    void changesOnDiskAreToldAndNeverReloadedSilently();
    void aCopyLeftByACrashIsOfferedAndRestored();

private:
    MainWindow* start(const QStringList& args = {});
    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindowFixture m_main;
};

void IntegrationTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

void IntegrationTest::cleanup() {
    m_main.reset();
}

MainWindow* IntegrationTest::start(const QStringList& args) {
    return m_main.start(args, str(m_dir->filePath("scrivlet.ini")), true);
}

void IntegrationTest::everyMenuItemHasItsCommand() {
    MainWindow* w = start();
    // Each command has its item, under the object name it has always had.
    const struct {
        Command command;
        const char* name;
    } items[] = {
        {Command::New, "new"},
        {Command::Open, "localopen"},
        {Command::Save, "localsave"},
        {Command::SaveAs, "localsaveas"},
        {Command::Exit, "menuexit"},
        {Command::Undo, "undo"},
        {Command::Cut, "Cut1"},
        {Command::Copy, "Copy1"},
        {Command::Paste, "Paste1"},
        {Command::ScriptInfo, "parsemenu"},
        {Command::Compile, "compilemenu"},
        {Command::ErrorConsole, "errorconsolemenuitem"},
        {Command::CompilerOptions, "menucloptions"},
        {Command::LocateCompiler, "locatecompiler1"},
        {Command::Find, "find"},
        {Command::FindAgain, "findagain"},
        {Command::GoToLine, "gotoline"},
        {Command::ReadBlock, "readblock"},
        {Command::WriteBlock, "writeblock"},
        {Command::SelectAll, "selectall"},
        {Command::SortBlock, "sortblock"},
        {Command::UpperCase, "toupper"},
        {Command::LowerCase, "tolower"},
        {Command::StripBlanks, "stripblank"},
        {Command::Indent, "indent"},
        {Command::Unindent, "unindent"},
        {Command::Wrap, "wraptext"},
        {Command::Font, "menufont"},
        {Command::BackgroundColour, "bgcolormenu"},
        {Command::ContextHelp, "contexthelp1"},
        {Command::LocateHelp, "locatehelp"},
        {Command::LineBreaksCrLf, "breakscrlf"},
        {Command::LineBreaksLf, "breakslf"},
        {Command::LineBreaksCr, "breakscr"},
        {Command::NextProblem, "nextproblem"},
        {Command::PreviousProblem, "previousproblem"},
        {Command::GoToDefinition, "gotodefinition"},
        {Command::NavigateBack, "navigateback"},
        {Command::NavigateForward, "navigateforward"},
        {Command::RenameSymbol, "renamesymbol"},
        {Command::Redo, "redo"},
        {Command::FindPrevious, "findprevious"},
        {Command::FindInIncludes, "findinincludes"},
    };
    for (const auto& [command, name] : items) {
        QAction* item = w->action(command);
        QVERIFY2(item, name);
        QCOMPARE(item->objectName(), QString::fromLatin1(name));
        // Undo and redo wait for a change; every other command is available.
        if (command != Command::Undo && command != Command::Redo)
            QVERIFY2(item->isEnabled(), name);
    }
    QCOMPARE(w->action(Command::SaveAs)->shortcut(), QKeySequence("Ctrl+A"));
    QCOMPARE(w->action(Command::SelectAll)->shortcut(), QKeySequence("Ctrl+Alt+A"));
}

void IntegrationTest::infoWindowOpensOnF2AndEscapeHidesIt() {
    const std::string doc = writeFile(
        *m_dir, "game.vgs", "global variable (1, score)\r\ndefine constant (10, max hp)\r\n");
    MainWindow* w = start({QString::fromStdString(doc)});
    w->editor()->setFocus();
    QTest::keyClick(w->editor(), Qt::Key_F2);
    QTRY_VERIFY(w->analysis()->infoWindow()->isVisible());
    QVERIFY(w->analysis()->lists().globals.count() > 0);
    w->editor()->setFocus();
    QTest::keyClick(w->editor(), Qt::Key_Escape);
    QTRY_VERIFY(!w->analysis()->infoWindow()->isVisible());
    QVERIFY(!w->contextHelp()->viewer()->isVisible());
}

void IntegrationTest::compileReportLinksJumpInTheEditor() {
    const std::string doc = writeFile(*m_dir, "game.vgs", "line one\r\nline two\r\nline three\r\n");
    // A compiler that writes a report naming the document's second line.
    const QString exeDir = m_dir->filePath("tools");
    const std::string script =
        "#!/bin/sh\nprintf '<html><body><a href=\"%s#2\">error</a></body></html>' \"$2\" > '" +
        str(exeDir) + "/vg_error.htm'\n";
    const std::string compiler = writeFile(*m_dir, "tools/VGCOMP.EXE", script);
    QFile::setPermissions(QString::fromStdString(compiler),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    MainWindow* w = start({QString::fromStdString(doc)});
    w->compilerSettings().directory = str(exeDir) + "/";
    w->editor()->setFocus();
    QTest::keyClick(w->editor(), Qt::Key_F5);
    ErrorConsole* console = w->compiler()->errorConsole();
    QTRY_VERIFY_WITH_TIMEOUT(console->isVisible(), 10000);
    QVERIFY(!QFileInfo::exists(exeDir + "/vg_error.htm"));
    bool handled = false;
    console->reportLinkClicked(doc + "#2", handled);
    QCOMPARE(w->editor()->caretLine(), 1);
    QCOMPARE(w->editor()->selectedText(), std::string("line two"));
    // F6 hides the console and shows it again.
    QTest::keyClick(w->editor(), Qt::Key_F6);
    QVERIFY(!console->isVisible());
}

void IntegrationTest::windowPlacementsAndPageSurviveARestart() {
    MainWindow* w = start();
    w->compilerSettings().letters = "cwy";
    w->analysis()->infoWindow()->selectPageStepping(2);
    w->contextHelp()->viewer()->move(40, 50);
    w->compiler()->errorConsole()->move(60, 70);
    QVERIFY(w->close());
    const NameValueList saved(parseSettingsText(readFile(str(m_dir->filePath("scrivlet.ini")))));
    QCOMPARE(saved.value("infotab"), std::string("2"));
    QVERIFY(!saved.value("infostate").empty());
    QVERIFY(!saved.value("helpstate").empty());
    QVERIFY(!saved.value("errorstate").empty());

    w = start();
    QCOMPARE(w->analysis()->infoWindow()->pageIndex(), 2);
    // The help viewer and the error console, made later, still get their placements.
    QCOMPARE(w->contextHelp()->viewer()->frameGeometry().topLeft(), QPoint(40, 50));
    QCOMPARE(w->compiler()->errorConsole()->frameGeometry().topLeft(), QPoint(60, 70));
    QCOMPARE(w->action(Command::CompilerOptions)->text(), QStringLiteral("&options cwy"));
}

void IntegrationTest::placementFromSettingsStaysOnScreen_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("values"); // X, Y, width, height

    QTest::newRow("main window far left") << "window"
                                          << "-100000 50 700 500";
    QTest::newRow("main window far right, largest size") << "window"
                                                         << "100000 100000 2147483647 2147483647";
    QTest::newRow("main window most negative, zero size") << "window"
                                                          << "-2147483648 -2147483648 0 -5";
    QTest::newRow("main window beyond any number") << "window"
                                                   << "99999999999999999999 7 300 200";
    QTest::newRow("help viewer far right") << "help"
                                           << "100000 -100000 400 300";
    QTest::newRow("help viewer largest size") << "help"
                                              << "10 10 2147483647 2147483647";
    QTest::newRow("error console far below") << "error"
                                             << "20 100000 600 150";
}

// A placement read from the settings file puts the window on the screen, no
// larger than it, whatever the numbers.
void IntegrationTest::placementFromSettingsStaysOnScreen() {
    QFETCH(QString, prefix);
    QFETCH(QString, values);
    const QStringList v = values.split(' ');
    const std::string p = prefix.toStdString();
    writeFile(*m_dir, "scrivlet.ini",
              p + "state=normal\r\n" + p + "X=" + v[0].toStdString() + "\r\n" + p +
                  "Y=" + v[1].toStdString() + "\r\n" + p + "width=" + v[2].toStdString() + "\r\n" +
                  p + "height=" + v[3].toStdString() + "\r\n");
    MainWindow* w = start();
    QWidget* window = w;
    if (prefix == "help")
        window = w->contextHelp()->viewer();
    else if (prefix == "error")
        window = w->compiler()->errorConsole();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                    .arg(frame.x())
                                                    .arg(frame.y())
                                                    .arg(frame.width())
                                                    .arg(frame.height())));
    QVERIFY(frame.width() > 0 && frame.height() > 0);
}

void IntegrationTest::contextHelpFindsTheReferenceInHelpdir() {
    writeFile(*m_dir, "help/cmdreference.html",
              "<html><body>\r\n<a name=\"about-include\"></a>\r\n<h2>include</h2>\r\n"
              "<p>Reads another file.</p>\r\n</body></html>\r\n");
    MainWindow* w = start();
    w->helpDirectory() = str(m_dir->filePath("help")) + "/";
    w->editor()->loadText("include, lib.vgi\r\n");
    w->editor()->setSelStart(3);
    QCOMPARE(w->caretToken(), std::string("include"));
    w->editor()->setFocus();
    QTest::keyClick(w->editor(), Qt::Key_F1);
    QTRY_VERIFY(w->contextHelp()->viewer()->isVisible());
}

void IntegrationTest::extrasAreOnUnlessASettingTurnsThemOff() {
    MainWindow* w = start();
    QVERIFY(w->editor()->lexer() != nullptr);
    QVERIFY(w->completionPopup()->isEnabled());
    QVERIFY(w->editor()->lineNumbers());
    QVERIFY(w->close());
    // The lines are read, never written back.
    QVERIFY(!readFile(str(m_dir->filePath("scrivlet.ini"))).empty());
    QVERIFY(readFile(str(m_dir->filePath("scrivlet.ini"))).find("highlighting") ==
            std::string::npos);

    writeFile(*m_dir, "scrivlet.ini", "highlighting=off\r\ncompletion=off\r\nlinenumbers=off\r\n");
    w = start();
    QVERIFY(w->editor()->lexer() == nullptr);
    QVERIFY(!w->completionPopup()->isEnabled());
    QVERIFY(!w->editor()->lineNumbers());
    // The base look is the settings' one: black on white at a first start.
    QCOMPARE(w->editor()->backgroundColour(), 16777215);
}

void IntegrationTest::changesOnDiskAreToldAndNeverReloadedSilently() {
    const std::string doc = writeFile(*m_dir, "doc.vgs", "first\r\n");
    MainWindow* w = start({QString::fromStdString(doc)});
    auto answerWith = [](const char* button, QString* question) {
        whenModalAppears([button, question](QWidget* m) {
            if (question)
                *question = m->findChild<QPlainTextEdit*>()->toPlainText();
            QVERIFY(clickButton(m, button));
        });
    };

    // Unchanged document: asked, and reloaded on yes.
    writeFile(*m_dir, "doc.vgs", "second version\r\n");
    QString question;
    answerWith("yesh", &question);
    w->checkDiskChange();
    QVERIFY(question.contains("changed by another program"));
    QCOMPARE(w->editor()->wholeText(), std::string("second version\r\n"));
    QCOMPARE(w->isModified(), false);

    // Unsaved edits: "nope" keeps them, and the question is not asked twice.
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "mine ");
    writeFile(*m_dir, "doc.vgs", "third\r\n");
    answerWith("nope", nullptr);
    w->checkDiskChange();
    QCOMPARE(w->editor()->wholeText(), std::string("mine second version\r\n"));
    w->checkDiskChange();

    // A later save asks before writing over the newer file.
    answerWith("nope", &question);
    w->save();
    QVERIFY(question.contains("Save over it?"));
    QCOMPARE(readFile(doc), std::string("third\r\n"));
    QCOMPARE(w->isModified(), true);
    answerWith("yesh", nullptr);
    w->save();
    QCOMPARE(readFile(doc), std::string("mine second version\r\n"));
    QCOMPARE(w->isModified(), false);

    // Deleted: told, the text stays.
    QFile::remove(QString::fromStdString(doc));
    answerWith("whatever", &question);
    w->checkDiskChange();
    QVERIFY(question.contains("deleted"));
    QCOMPARE(w->editor()->wholeText(), std::string("mine second version\r\n"));
    QCOMPARE(w->isModified(), true);
}

void IntegrationTest::aCopyLeftByACrashIsOfferedAndRestored() {
    const std::string original = writeFile(*m_dir, "work/game.vgs", "saved text\r\n");
    {
        // What a killed editor leaves: a copy whose owner is gone.
        RecoveryStore crashed;
        QVERIFY(crashed.write(original, std::string("unsaved \0 edits\r\n", 17)));
    }
    QString question;
    whenModalAppears([&](QWidget* m) {
        question = m->findChild<QPlainTextEdit*>()->toPlainText();
        QVERIFY(clickButton(m, "yesh"));
    });
    MainWindow* w = start();
    QTRY_VERIFY(!question.isEmpty());
    QVERIFY(question.contains(QString::fromStdString(original)));
    QCOMPARE(w->editor()->wholeText(), std::string("unsaved \0 edits\r\n", 17));
    QCOMPARE(w->isModified(), true);
    QCOMPARE(w->document()->name(), std::string("game.vgs"));
    QCOMPARE(readFile(original), std::string("saved text\r\n"));

    // Saving ends the copy; a clean exit leaves none.
    w->save();
    QVERIFY(w->close());
    const QDir state(RecoveryStore::defaultDirectory());
    QVERIFY(state.entryList({"*.recovery"}, QDir::Files).isEmpty());
}

QTEST_MAIN(IntegrationTest)
#include "tst_integration.moc"
