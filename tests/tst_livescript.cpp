// The live script features on the real window: problems found while typing
// drawn at their tokens, compile errors at their lines, go to definition into
// an include and the history back and forward, each setting that turns one off.
#include "app/mainwindow.h"
#include "document/document.h"
#include "features/analysis/livescript.h"
#include "platform/editorcontrol.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAction>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

namespace {

std::string str(const QString& s) {
    return s.toStdString();
}

// Where `what` first stands in the editor's text.
int64_t positionOf(EditorControl* editor, const std::string& what) {
    return int64_t(editor->wholeText().find(what));
}

} // namespace

class LiveScriptTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aConflictTypedInIsSquiggledUntilFixed();
    void problemsAreSteppedThroughWithF8();
    void definitionInAnIncludeAndBackAgain();
    void controlClickGoesToTheDeclaration();
    void compileErrorsMarkTheirLinesUntilEditedOrCompiledAgain();
    void aRemovalOfManyLinesTakesTheErrorsOnThem();
    void renameInTheDocumentIsOneUndoStep();
    void renameInAnIncludeWritesItOnlyWhenAgreed_data();
    void renameInAnIncludeWritesItOnlyWhenAgreed();
    void hoverOverACommandShowsItsReferenceEntry();
    void settingsTurnEachPartOff();
    void hoverOffKeepsTheProblemsTooltip();
    void definitionAndHoverNeedNoDiagnostics_data();
    void definitionAndHoverNeedNoDiagnostics();
    void aTextTooLongIsNotAnalysed();

private:
    MainWindow* start(const std::string& document);
    // Waits for the analysis of the text as it is now.
    void waitForAnalysis(MainWindow* w);
    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindowFixture m_main;
};

void LiveScriptTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

void LiveScriptTest::cleanup() {
    m_main.reset();
}

MainWindow* LiveScriptTest::start(const std::string& document) {
    QStringList files;
    if (!document.empty())
        files << QString::fromStdString(document);
    MainWindow* w = m_main.start(files, str(m_dir->filePath("scrivlet.ini")), true);
    w->live()->setPause(20);
    w->editor()->setFocus();
    return w;
}

void LiveScriptTest::waitForAnalysis(MainWindow* w) {
    QSignalSpy done(w->live(), &LiveScript::analysed);
    QVERIFY(done.wait(5000));
}

void LiveScriptTest::aConflictTypedInIsSquiggledUntilFixed() {
    const std::string doc = writeFile(*m_dir, "main.vgs", "global variable (1, score)\r\n");
    MainWindow* w = start(doc);
    EditorControl* editor = w->editor();
    waitForAnalysis(w);
    QCOMPARE(w->problemLabel()->text(), QStringLiteral("no problems"));

    editor->setSelStart(editor->textLength());
    QTest::keyClicks(editor, "global variable (1, lives)");
    QTRY_COMPARE_WITH_TIMEOUT(w->problemLabel()->text(), QStringLiteral("2 problems"), 5000);
    const int64_t score = positionOf(editor, "score");
    const int64_t lives = positionOf(editor, "lives");
    // Under each name, and nowhere else.
    for (int64_t at : {score, score + 4, lives, lives + 4})
        QVERIFY(editor->squiggledAt(at));
    for (int64_t at : {score - 2, score + 5, lives - 2, positionOf(editor, "(1, l")})
        QVERIFY(!editor->squiggledAt(at));
    QCOMPARE(editor->markedLines(EditorControl::LineMark::Problem), (std::vector<int>{0, 1}));
    QCOMPARE(w->live()->hoverText(lives + 1),
             QStringLiteral("Global variable lives shares its ID 1 with score (main.vgs line 1)"));

    // The second ID changed: both go.
    editor->selectRange(positionOf(editor, "1, lives"), 1);
    QTest::keyClicks(editor, "2");
    QTRY_COMPARE_WITH_TIMEOUT(w->problemLabel()->text(), QStringLiteral("no problems"), 5000);
    QVERIFY(!editor->squiggledAt(positionOf(editor, "score")));
    QVERIFY(!editor->squiggledAt(positionOf(editor, "lives")));
    QVERIFY(editor->markedLines(EditorControl::LineMark::Problem).empty());
    // Over a name the tooltip tells what it is.
    QCOMPARE(w->live()->hoverText(positionOf(editor, "lives")),
             QStringLiteral("global variable lives, ID 2 (main.vgs line 2)"));
}

void LiveScriptTest::problemsAreSteppedThroughWithF8() {
    const std::string doc = writeFile(*m_dir, "main.vgs",
                                      "global variable (1, a, 1, b)\r\n# between\r\n"
                                      "include, gone.vgi\r\n");
    MainWindow* w = start(doc);
    EditorControl* editor = w->editor();
    waitForAnalysis(w);
    QCOMPARE(w->live()->problems().size(), size_t(3));
    editor->setSelStart(0);
    const std::string expected[] = {"a", "b", "gone.vgi", "a"};
    for (const std::string& text : expected) {
        QTest::keyClick(editor, Qt::Key_F8);
        QCOMPARE(editor->selectedText(), text);
    }
    QTest::keyClick(editor, Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(editor->selectedText(), std::string("gone.vgi"));
    QTest::keyClick(editor, Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(editor->selectedText(), std::string("b"));
}

void LiveScriptTest::definitionInAnIncludeAndBackAgain() {
    writeFile(*m_dir, "lib.vgi", "# helpers\r\nscript, Show Score, value, begin\r\nend\r\n");
    const std::string doc =
        writeFile(*m_dir, "main.vgs",
                  "include, lib.vgi\r\nscript, main, begin\r\n    show score (1)\r\nend\r\n");
    MainWindow* w = start(doc);
    EditorControl* editor = w->editor();
    waitForAnalysis(w);
    const int64_t use = positionOf(editor, "score (1)");
    editor->setSelStart(use);
    QTest::keyClick(editor, Qt::Key_F12, Qt::ControlModifier);
    QCOMPARE(w->document()->name(), std::string("lib.vgi"));
    QCOMPARE(editor->caretLine(), 1);
    QCOMPARE(editor->selectedText(), std::string("Show Score"));

    QTest::keyClick(editor, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(w->document()->name(), std::string("main.vgs"));
    QCOMPARE(editor->selStart(), use);
    QTest::keyClick(editor, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(w->document()->name(), std::string("lib.vgi"));
    QCOMPARE(editor->caretLine(), 1);

    // Changes to the open document are offered for saving first; cancelled,
    // the document stays.
    QTest::keyClick(editor, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(w->document()->name(), std::string("main.vgs"));
    waitForAnalysis(w);
    editor->setSelStart(editor->textLength());
    QTest::keyClicks(editor, "x");
    editor->setSelStart(positionOf(editor, "score (1)"));
    // The jump waits for the analysis of the changed text.
    bool asked = false;
    whenModalAppears([&asked](QWidget* m) {
        asked = true;
        QVERIFY(clickButton(m, QStringLiteral("cancel")));
    });
    QTest::keyClick(editor, Qt::Key_F12, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(asked, 5000);
    QCOMPARE(w->document()->name(), std::string("main.vgs"));
    QVERIFY(w->isModified());

    // A step forward cancelled at the question keeps its place in the
    // history: the next one still leads there.
    asked = false;
    whenModalAppears([&asked](QWidget* m) {
        asked = true;
        QVERIFY(clickButton(m, QStringLiteral("cancel")));
    });
    w->action(Command::NavigateForward)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(asked, 5000);
    QCOMPARE(w->document()->name(), std::string("main.vgs"));
    whenModalAppears([](QWidget* m) { QVERIFY(clickButton(m, QStringLiteral("no"))); });
    w->action(Command::NavigateForward)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(w->document()->name(), std::string("lib.vgi"), 5000);
    QCOMPARE(editor->caretLine(), 1);
    w->action(Command::NavigateBack)->trigger();
    QCOMPARE(w->document()->name(), std::string("main.vgs"));
}

void LiveScriptTest::controlClickGoesToTheDeclaration() {
    const std::string doc = writeFile(
        *m_dir, "main.vgs", "define constant (10, max hp)\r\n\r\nsetvariable (x, max hp)\r\n");
    MainWindow* w = start(doc);
    EditorControl* editor = w->editor();
    waitForAnalysis(w);
    const int64_t use = int64_t(editor->wholeText().rfind("max hp"));
    const QPoint point = editor->characterCell(use + 1).center();
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, point);
    QCOMPARE(editor->caretLine(), 0);
    QCOMPARE(editor->selectedText(), std::string("max hp"));
    QCOMPARE(w->live()->hoverText(use), QStringLiteral("constant max hp = 10 (main.vgs line 1)"));
    // Back to where the click was.
    QTest::keyClick(editor, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(editor->caretLine(), 2);
}

void LiveScriptTest::compileErrorsMarkTheirLinesUntilEditedOrCompiledAgain() {
    const std::string doc = writeFile(*m_dir, "game.vgs", "line one\r\nline two\r\nline three\r\n");
    // The first run reports lines 2 and 3, every later one nothing.
    const QString exeDir = m_dir->filePath("tools");
    const std::string report = str(exeDir) + "/vg_error.htm";
    const std::string script = "#!/bin/sh\nif [ -f '" + str(exeDir) +
                               "/ran' ]; then\n"
                               "  printf '<p>no errors</p>' > '" +
                               report +
                               "'\nelse\n"
                               "  touch '" +
                               str(exeDir) +
                               "/ran'\n"
                               "  printf '<a href=\"%s#2\">missing end</a><a href=\"%s#3\">bad</a>"
                               "<a href=\"other.vgs#1\">elsewhere</a>' \"$2\" \"$2\" > '" +
                               report + "'\nfi\n";
    const std::string compiler = writeFile(*m_dir, "tools/VGCOMP.EXE", script);
    QFile::setPermissions(QString::fromStdString(compiler),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    MainWindow* w = start(doc);
    EditorControl* editor = w->editor();
    w->compilerSettings().directory = str(exeDir) + "/";
    const auto marked = [editor] {
        return editor->markedLines(EditorControl::LineMark::CompileError);
    };
    QTest::keyClick(editor, Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(marked(), (std::vector<int>{1, 2}), 10000);
    QCOMPARE(editor->lineNote(1), std::string("missing end"));
    QCOMPARE(editor->lineNote(2), std::string("bad"));

    // An edit on a line takes its mark and note away; the others stay.
    editor->setSelStart(editor->lineStart(1) + 2);
    QTest::keyClicks(editor, "x");
    QCOMPARE(marked(), (std::vector<int>{2}));
    QCOMPARE(editor->lineNote(1), std::string());
    QCOMPARE(editor->lineNote(2), std::string("bad"));
    // A new line above moves the mark with its line.
    editor->setSelStart(0);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(marked(), (std::vector<int>{3}));

    // The next compile's report has none.
    QTest::keyClick(editor, Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(exeDir + "/ran") && marked().empty(), 10000);
    QCOMPARE(editor->lineNote(3), std::string());
}

void LiveScriptTest::aRemovalOfManyLinesTakesTheErrorsOnThem() {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    const std::string doc = writeFile(*m_dir, "long.vgs", text);
    MainWindow* w = start(doc);
    EditorControl* editor = w->editor();
    std::vector<std::string> report;
    for (int line : {10, 101, 150, 250})
        report.push_back("<a href=\"" + doc + "#" + std::to_string(line) + "\">e" +
                         std::to_string(line) + "</a>");
    w->live()->showReport(report, {});
    const auto marked = [editor] {
        return editor->markedLines(EditorControl::LineMark::CompileError);
    };
    QCOMPARE(marked(), (std::vector<int>{9, 100, 149, 249}));
    // Lines 100 to 199 (from 0) go, line 200 joined to the start of line 99.
    const int64_t from = editor->lineStart(99) + 2;
    editor->selectRange(from, editor->lineStart(200) - from);
    editor->replaceSelection("");
    QCOMPARE(marked(), (std::vector<int>{9, 148}));
    QCOMPARE(editor->lineNote(9), std::string("e10"));
    QCOMPARE(editor->lineNote(148), std::string("e250"));
}

void LiveScriptTest::renameInTheDocumentIsOneUndoStep() {
    const std::string text = "global variable (1, hit points)\r\n# hit points\r\n"
                             "setvariable (Hit Points, hitpoints + 1)\r\n";
    const std::string doc = writeFile(*m_dir, "main.vgs", text);
    MainWindow* w = start(doc);
    EditorControl* editor = w->editor();
    waitForAnalysis(w);
    editor->setSelStart(positionOf(editor, "points)"));
    whenModalAppears([](QWidget* m) {
        auto* ask = qobject_cast<QInputDialog*>(m);
        QVERIFY(ask);
        QCOMPARE(ask->textValue(), QStringLiteral("hit points"));
        ask->setTextValue(QStringLiteral("lives"));
        ask->accept();
    });
    QTest::keyClick(editor, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    // Every use however written; the comment stays.
    QCOMPARE(editor->wholeText(), std::string("global variable (1, lives)\r\n# hit points\r\n"
                                              "setvariable (lives, lives + 1)\r\n"));
    editor->undoLast();
    QCOMPARE(editor->wholeText(), text);

    // A name already declared is refused with a notice, nothing changed.
    editor->setSelStart(editor->textLength());
    QTest::keyClicks(editor, "global variable (2, score)");
    QTest::keyClick(editor, Qt::Key_Return);
    waitForAnalysis(w);
    const std::string before = editor->wholeText();
    bool noticed = false;
    whenModalAppears(
        [&noticed](QWidget* m) { noticed = clickButton(m, QStringLiteral("whatever")); });
    QVERIFY(!w->live()->renameAt(positionOf(editor, "hit points)"), "score"));
    QVERIFY(noticed);
    QCOMPARE(editor->wholeText(), before);
}

void LiveScriptTest::renameInAnIncludeWritesItOnlyWhenAgreed_data() {
    QTest::addColumn<bool>("agreed");
    QTest::addColumn<bool>("changedOnDisk");
    QTest::newRow("agreed") << true << false;
    QTest::newRow("declined") << false << false;
    // Written at the places the analysis found, the edit would land elsewhere.
    QTest::newRow("the include changed on disk since the analysis") << true << true;
}

void LiveScriptTest::renameInAnIncludeWritesItOnlyWhenAgreed() {
    QFETCH(bool, agreed);
    QFETCH(bool, changedOnDisk);
    // The include's own line breaks and bytes around the name are kept.
    const std::string lib = "# helpers \xe9\n\nscript, Show Score, value, begin\r\nend\n";
    const std::string libPath = writeFile(*m_dir, "lib.vgi", lib);
    const std::string text =
        "include, lib.vgi\r\nscript, main, begin\r\n    show score (1)\r\nend\r\n";
    const std::string doc = writeFile(*m_dir, "main.vgs", text);
    MainWindow* w = start(doc);
    EditorControl* editor = w->editor();
    waitForAnalysis(w);
    const std::string changed = "# more helpers\n" + lib;
    if (changedOnDisk)
        writeFile(*m_dir, "lib.vgi", changed);
    QString question, notice;
    whenModalAppears([&](QWidget* m) {
        for (QPlainTextEdit* text : m->findChildren<QPlainTextEdit*>())
            question += text->toPlainText();
        QVERIFY(clickButton(m, agreed ? QStringLiteral("yes") : QStringLiteral("no")));
        // The notice comes in the same dialog, once this answer has closed it.
        if (changedOnDisk)
            whenModalAppears([&notice](QWidget* m) {
                for (QPlainTextEdit* text : m->findChildren<QPlainTextEdit*>())
                    notice += text->toPlainText();
                QVERIFY(clickButton(m, QStringLiteral("whatever")));
            });
    });
    const bool renamed = agreed && !changedOnDisk;
    QCOMPARE(w->live()->renameAt(positionOf(editor, "score (1)"), "Tally"), renamed);
    QVERIFY2(question.contains(QString::fromStdString(libPath)), qPrintable(question));
    if (renamed) {
        QCOMPARE(readFile(libPath),
                 std::string("# helpers \xe9\n\nscript, Tally, value, begin\r\nend\n"));
        QCOMPARE(
            editor->wholeText(),
            std::string("include, lib.vgi\r\nscript, main, begin\r\n    Tally (1)\r\nend\r\n"));
    } else {
        QCOMPARE(readFile(libPath), changedOnDisk ? changed : lib);
        QCOMPARE(editor->wholeText(), text);
    }
    if (changedOnDisk)
        QVERIFY2(notice.contains(QStringLiteral("changed on disk")), qPrintable(notice));
    QCOMPARE(w->document()->name(), std::string("main.vgs"));
}

void LiveScriptTest::hoverOverACommandShowsItsReferenceEntry() {
    writeFile(*m_dir, "help/cmdreference.html",
              "<a name=\"about-setvariable\"><h2>setvariable</h2>\n"
              "<p>Gives a variable its value.</p>\n<a name=\"about-say\">\n<p>Says it.</p>\n");
    const std::string doc =
        writeFile(*m_dir, "main.vgs", "global variable (1, score)\r\nsetvariable (score, 2)\r\n");
    MainWindow* w = start(doc);
    w->helpDirectory() = str(m_dir->filePath("help")) + "/";
    waitForAnalysis(w);
    EditorControl* editor = w->editor();
    const QString entry = w->live()->hoverText(positionOf(editor, "variable (s") + 2);
    QVERIFY2(entry.contains(QStringLiteral("Gives a variable its value.")), qPrintable(entry));
    QVERIFY(!entry.contains(QStringLiteral("Says it.")));
    // A declared name tells what it is, a delimiter nothing.
    QCOMPARE(w->live()->hoverText(positionOf(editor, "score, 2")),
             QStringLiteral("global variable score, ID 1 (main.vgs line 1)"));
    QCOMPARE(w->live()->hoverText(positionOf(editor, "(score, 2")), QString());
}

void LiveScriptTest::settingsTurnEachPartOff() {
    writeFile(*m_dir, "scrivlet.ini",
              "livediagnostics=off\r\ncompilemarks=off\r\nhover=off\r\ngotodefinition=off\r\n"
              "rename=off\r\n");
    const std::string doc =
        writeFile(*m_dir, "main.vgs", "global variable (1, a, 1, b)\r\nsetvariable (a, 1)\r\n");
    MainWindow* w = start(doc);
    EditorControl* editor = w->editor();
    QVERIFY(!w->live()->diagnosticsOn());
    QTest::keyClicks(editor, " ");
    QTest::qWait(200);
    QVERIFY(w->live()->problems().empty());
    QVERIFY(!editor->squiggledAt(positionOf(editor, "a,")));
    QVERIFY(!w->problemLabel()->isVisible());
    QVERIFY(!w->action(Command::GoToDefinition)->isEnabled());
    QVERIFY(!w->live()->goToDefinitionAt(positionOf(editor, "a, 1)")));
    QVERIFY(!w->action(Command::RenameSymbol)->isEnabled());
    QVERIFY(!w->live()->renameAt(positionOf(editor, "a, 1)"), "c"));
    QVERIFY(editor->wholeText().find("(1, a, 1, b)\r\nsetvariable (a, 1)") != std::string::npos);
    w->live()->showReport({"<a href=\"" + doc + "#1\">e</a>"}, {});
    QVERIFY(editor->markedLines(EditorControl::LineMark::CompileError).empty());
}

void LiveScriptTest::hoverOffKeepsTheProblemsTooltip() {
    writeFile(*m_dir, "scrivlet.ini", "hover=off\r\n");
    const std::string doc =
        writeFile(*m_dir, "main.vgs", "global variable (1, a, 1, b)\r\nsetvariable (a, 1)\r\n");
    MainWindow* w = start(doc);
    EditorControl* editor = w->editor();
    waitForAnalysis(w);
    QCOMPARE(w->live()->hoverText(positionOf(editor, "b)")),
             QStringLiteral("Global variable b shares its ID 1 with a (main.vgs line 1)"));
    QCOMPARE(w->live()->hoverText(positionOf(editor, "a, 1)")), QString());
}

void LiveScriptTest::definitionAndHoverNeedNoDiagnostics_data() {
    QTest::addColumn<std::string>("settings");
    QTest::newRow("diagnostics off") << std::string("livediagnostics=off\r\n");
    QTest::newRow("diagnostics and hover off")
        << std::string("livediagnostics=off\r\nhover=off\r\n");
}

void LiveScriptTest::definitionAndHoverNeedNoDiagnostics() {
    QFETCH(std::string, settings);
    writeFile(*m_dir, "scrivlet.ini", settings);
    writeFile(*m_dir, "lib.vgi", "global variable (1, shared)\r\n");
    const std::string doc = writeFile(*m_dir, "main.vgs",
                                      "include, lib.vgi\r\nglobal variable (1, mine)\r\n"
                                      "setvariable (shared, mine)\r\n");
    MainWindow* w = start(doc);
    EditorControl* editor = w->editor();
    const bool hover = settings.find("hover") == std::string::npos;
    if (hover) {
        waitForAnalysis(w);
        QCOMPARE(w->live()->hoverText(positionOf(editor, "shared,")),
                 QStringLiteral("global variable shared, ID 1 (lib.vgi line 1)"));
    }
    QVERIFY(w->live()->problems().empty());
    QVERIFY(!editor->squiggledAt(positionOf(editor, "mine")));
    editor->setSelStart(positionOf(editor, "shared,"));
    QTest::keyClick(editor, Qt::Key_F12, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(w->document()->name(), std::string("lib.vgi"), 5000);
    QCOMPARE(editor->selectedText(), std::string("shared"));
}

void LiveScriptTest::aTextTooLongIsNotAnalysed() {
    const std::string doc = writeFile(*m_dir, "main.vgs", "global variable (1, a, 1, b)\r\n");
    MainWindow* w = start(doc);
    w->live()->setLargestAnalysed(10);
    QTest::keyClicks(w->editor(), " ");
    waitForAnalysis(w);
    QCOMPARE(w->problemLabel()->text(), QStringLiteral("live analysis paused"));
    QVERIFY(w->live()->problems().empty());
    // Below the limit again, and copied a few bytes at a time.
    w->live()->setLargestAnalysed(1000);
    w->live()->setSliceSize(3);
    QTest::keyClicks(w->editor(), " ");
    QTRY_COMPARE_WITH_TIMEOUT(w->problemLabel()->text(), QStringLiteral("2 problems"), 5000);
}

QTEST_MAIN(LiveScriptTest)
#include "tst_livescript.moc"
