// The view menu and the line commands in the main window: where they are,
// their keys, what the settings keep of them and which lines turn them off.
#include "app/mainwindow.h"
#include "logic/settings/namevaluelist.h"
#include "logic/settings/settingsfile.h"
#include "platform/editorcontrol.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using testsupport::MainWindowFixture;

class TestViewMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menusAndKeys_data();
    void menusAndKeys();
    void keysReachTheirCommands();
    void viewChoicesKeptAcrossRestart();
    void settingsLinesTurnConveniencesOff();

private:
    MainWindow* start() {
        m_main.start(std::vector<std::string>{}, iniPath());
        return m_main.get();
    }
    std::string iniPath() const { return m_dir->filePath("settings/scrivlet.ini").toStdString(); }
    NameValueList savedSettings() const {
        return NameValueList(parseSettingsText(testsupport::readFile(iniPath())));
    }
    void zoomByWheel(MainWindow* w) {
        QWidget* view = w->editor()->viewport();
        const QPointF at(10, 10);
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindowFixture m_main;
};

void TestViewMenu::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(m_dir->filePath("settings"));
}

void TestViewMenu::cleanup() {
    m_main.reset();
    m_dir.reset();
}

void TestViewMenu::menusAndKeys_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("keys");

    QTest::newRow("toggle comment") << "edit"
                                    << "togglecomment"
                                    << "Ctrl+/";
    QTest::newRow("duplicate line") << "edit"
                                    << "duplicateline"
                                    << "Ctrl+D";
    QTest::newRow("move line up") << "edit"
                                  << "movelineup"
                                  << "Alt+Up";
    QTest::newRow("move line down") << "edit"
                                    << "movelinedown"
                                    << "Alt+Down";
    QTest::newRow("fold all") << "viewmenu"
                              << "foldall"
                              << "Ctrl+Shift+[";
    QTest::newRow("unfold all") << "viewmenu"
                                << "unfoldall"
                                << "Ctrl+Shift+]";
    QTest::newRow("toggle bookmark") << "viewmenu"
                                     << "togglebookmark"
                                     << "Ctrl+B";
    QTest::newRow("next bookmark") << "viewmenu"
                                   << "nextbookmark"
                                   << "Alt+PgDown";
    QTest::newRow("previous bookmark") << "viewmenu"
                                       << "previousbookmark"
                                       << "Alt+PgUp";
    QTest::newRow("zoom in") << "viewmenu"
                             << "zoomin"
                             << "Ctrl++; Ctrl+=";
    QTest::newRow("zoom out") << "viewmenu"
                              << "zoomout"
                              << "Ctrl+-";
    QTest::newRow("reset zoom") << "viewmenu"
                                << "zoomreset"
                                << "Ctrl+0";
    QTest::newRow("show whitespace") << "viewmenu"
                                     << "showwhitespace"
                                     << "";
    QTest::newRow("tab width") << "viewmenu"
                               << "tabwidth4"
                               << "";
}

void TestViewMenu::menusAndKeys() {
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, keys);
    MainWindow* w = start();
    // The view menu stands between the options and the help.
    QStringList top;
    for (QAction* a : w->menuBar()->actions())
        top << a->text();
    QCOMPARE(top.indexOf("&view"), top.indexOf("&options") + 1);
    QCOMPARE(top.indexOf("&help"), top.indexOf("&view") + 1);

    auto* owner = w->findChild<QMenu*>(menu);
    QVERIFY(owner);
    QAction* found = nullptr;
    for (QAction* a : owner->actions())
        if (a->objectName() == item)
            found = a;
    QVERIFY(found);
    QVERIFY(found->isEnabled());
    QCOMPARE(QKeySequence::listToString(found->shortcuts(), QKeySequence::PortableText), keys);
}

void TestViewMenu::keysReachTheirCommands() {
    MainWindow* w = start();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    EditorControl* e = w->editor();
    e->loadText("a\r\nb\r\n");
    e->setFocus();
    // Keys the component binds itself reach the commands.
    QTest::keyClick(e, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(e->wholeText(), std::string("a\r\na\r\nb\r\n"));
    QTest::keyClick(e, Qt::Key_Slash, Qt::ControlModifier);
    QCOMPARE(e->wholeText(), std::string("#a\r\na\r\nb\r\n"));
    QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(e->wholeText(), std::string("a\r\n#a\r\nb\r\n"));
    QVERIFY(w->action(Command::Undo)->isEnabled());
    w->action(Command::Undo)->trigger();
    QCOMPARE(e->wholeText(), std::string("#a\r\na\r\nb\r\n"));
    w->action(Command::Undo)->trigger();
    w->action(Command::Undo)->trigger();
    QCOMPARE(e->wholeText(), std::string("a\r\nb\r\n"));

    QTest::keyClick(e, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(e->hasBookmark(0));
    e->setSelStart(e->lineStart(1));
    QTest::keyClick(e, Qt::Key_PageDown, Qt::AltModifier);
    QCOMPARE(e->caretLine(), 0);

    // The component's own paragraph and zoom keys give way to fold and zoom.
    e->loadText("begin\r\n  x\r\nend\r\n");
    QTest::keyClick(e, Qt::Key_BracketLeft, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(e->lineShown(0) && !e->lineShown(1));
    QTest::keyClick(e, Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(e->lineShown(1));
    QTest::keyClick(e, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(e->zoom(), 2);
    QTest::keyClick(e, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(e->zoom(), 1);
    QTest::keyClick(e, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(e->zoom(), 0);
}

void TestViewMenu::viewChoicesKeptAcrossRestart() {
    MainWindow* w = start();
    QCOMPARE(w->editor()->zoom(), 0);
    w->action(Command::ZoomIn)->trigger();
    zoomByWheel(w);
    QCOMPARE(w->editor()->zoom(), 2);
    w->action(Command::TabWidth4)->trigger();
    w->action(Command::IndentWithTabs)->trigger();
    w->action(Command::ShowWhitespace)->trigger();
    QVERIFY(w->close());
    const NameValueList saved = savedSettings();
    QCOMPARE(saved.value("zoom"), std::string("2"));
    QCOMPARE(saved.value("tabwidth"), std::string("4"));
    QCOMPARE(saved.value("usetabs"), std::string("false"));
    QCOMPARE(saved.value("showwhitespace"), std::string("true"));
    QCOMPARE(saved.value("showlineends"), std::string("false"));

    w = start();
    QCOMPARE(w->editor()->zoom(), 2);
    QCOMPARE(w->editor()->tabWidth(), 4);
    QVERIFY(!w->editor()->indentWithTabs());
    QVERIFY(w->editor()->showWhitespace() && !w->editor()->showLineEnds());
    QVERIFY(w->action(Command::TabWidth4)->isChecked());
    QVERIFY(!w->action(Command::TabWidth8)->isChecked());
    QVERIFY(w->action(Command::ShowWhitespace)->isChecked());
    QVERIFY(!w->action(Command::IndentWithTabs)->isChecked());
    w->action(Command::ZoomReset)->trigger();
    QCOMPARE(w->editor()->zoom(), 0);
}

void TestViewMenu::settingsLinesTurnConveniencesOff() {
    testsupport::writeFile(*m_dir, "settings/scrivlet.ini",
                           "zoom=3\r\nzooming=off\r\nfolding=off\r\nbookmarks=off\r\n"
                           "linemoves=off\r\ntogglecomment=off\r\n");
    MainWindow* w = start();
    for (const Command c : {Command::ZoomIn, Command::ZoomOut, Command::ZoomReset, Command::FoldAll,
                            Command::UnfoldAll, Command::ToggleBookmark, Command::NextBookmark,
                            Command::DuplicateLine, Command::MoveLineUp, Command::MoveLineDown,
                            Command::ToggleComment})
        QVERIFY(!w->action(c)->isEnabled());
    QVERIFY(!w->editor()->foldMargin());
    // Zooming off: the stored zoom is not applied, Ctrl+wheel does nothing and
    // the line stays as it was.
    QCOMPARE(w->editor()->zoom(), 0);
    zoomByWheel(w);
    QCOMPARE(w->editor()->zoom(), 0);
    QVERIFY(w->close());
    QCOMPARE(savedSettings().value("zoom"), std::string("3"));

    // With the lines gone they are all back.
    testsupport::writeFile(*m_dir, "settings/scrivlet.ini", "zoom=3\r\n");
    w = start();
    QVERIFY(w->action(Command::FoldAll)->isEnabled() && w->action(Command::ZoomIn)->isEnabled());
    QVERIFY(w->editor()->foldMargin());
    QCOMPARE(w->editor()->zoom(), 3);
}

QTEST_MAIN(TestViewMenu)
#include "tst_viewmenu.moc"
