// The message dialog's keys and button sets, and the file locating dialog.
#include "app/mainwindow.h"
#include "document/document.h"
#include "features/compiler/compileroptionsdialog.h"
#include "features/dialogs/locatedialog.h"
#include "features/dialogs/messagedialog.h"
#include "features/edit/gotolinedialog.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"
#include "support/testsupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

// Each handler given to whenModalAppears is registered before the call that opens the dialog,
// because that call returns its answer only after the handler has closed the dialog from inside.
class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void enterAnswersTheFocusedButton_data();
    void enterAnswersTheFocusedButton();
    void escapeDoesNothingAndCloseIsCancel();
    void noticeShowsOnlyWhatever();
    void findthingReturnsTheEditOnOk();
    void findthingReturnsStartWhenClosed();
    void browseKeepsTheChosenFilesDirectory();
    void cancelledBrowseLeavesTheEdit();
    void filtersConvert();
    void dialogsOpenCentred_data();
    void dialogsOpenCentred();
};

// The column stops is the negated return value. Enter on "nope" makes confirm() return false, so
// stops is true; Enter on "save" makes unsavedChangesSettled() return true, so stops is false.
void DialogsTest::enterAnswersTheFocusedButton_data() {
    QTest::addColumn<bool>("saveQuestion");
    QTest::addColumn<bool>("stops");
    QTest::newRow("yes/no question: nope") << false << true;
    QTest::newRow("save question: save") << true << false;
}

void DialogsTest::enterAnswersTheFocusedButton() {
    QFETCH(bool, saveQuestion);
    QFETCH(bool, stops);
    std::unique_ptr<MainWindow> main(createWindows({}));
    QTemporaryDir dir;
    // The settings file and the document both live in the temporary directory. The save answer
    // writes to directory plus name, so the directory needs its closing slash and the name must be
    // set before the question is asked.
    main->setSettingsPath(QFile::encodeName(dir.filePath("s.ini")).toStdString());
    main->document()->setDirectory(QFile::encodeName(dir.path()).toStdString() + "/");
    main->document()->setName("named.vgs");
    QStringList shown;
    whenModalAppears([&](QWidget* w) {
        // The dialog holds the buttons of its other sets as well and only hides them, so hidden
        // ones are left out of the list.
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (!b->isHidden())
                shown << b->text();
        // The key goes to the dialog and not to a button, so the dialog itself has to pick the
        // button that answers.
        QTest::keyClick(w, Qt::Key_Return);
    });
    const bool result =
        saveQuestion ? !main->unsavedChangesSettled("save?") : !main->confirm("sure?");
    QCOMPARE(result, stops);
    if (saveQuestion) {
        QCOMPARE(shown.size(), 3);
        QVERIFY(shown.contains("&save") && shown.contains("&cancel") && shown.contains("&nope"));
        // Enter ran the save command.
        QVERIFY(QFileInfo::exists(dir.filePath("named.vgs")));
    } else {
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.contains("&yesh") && shown.contains("&nope"));
    }
}

// Escape must leave the dialog open, while closing the window counts as cancel: both questions
// then return false, so the caller does not go on.
void DialogsTest::escapeDoesNothingAndCloseIsCancel() {
    std::unique_ptr<MainWindow> main(createWindows({}));
    bool stillOpenAfterEscape = false;
    whenModalAppears([&](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Escape);
        stillOpenAfterEscape = w->isVisible();
        w->close();
    });
    QVERIFY(!main->unsavedChangesSettled("save?"));
    QVERIFY(stillOpenAfterEscape);
    whenModalAppears([](QWidget* w) { w->close(); });
    QVERIFY(!main->confirm("sure?"));
}

// alert() borrows the dialog that also asks the questions. It shows the one button "&whatever",
// gives it the focus, and puts the yes and no buttons back when it is done.
void DialogsTest::noticeShowsOnlyWhatever() {
    std::unique_ptr<MainWindow> main(createWindows({}));
    QStringList shown;
    QWidget* focused = nullptr;
    whenModalAppears([&](QWidget* w) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (!b->isHidden())
                shown << b->text();
        // The window's own focus child: the window may not be active yet on a busy machine.
        focused = w->focusWidget();
        QTest::keyClick(w, Qt::Key_Return);
    });
    main->alert("unable to work with blocks bigger than 32k");
    QCOMPARE(shown, QStringList{"&whatever"});
    QCOMPARE(focused, main->message()->whateverButton);
    // Checked after alert() has returned: the hidden flags must be back to the question's set, or
    // the next confirm() would show the wrong buttons.
    QVERIFY(!main->message()->yesButton->isHidden() && !main->message()->noButton->isHidden() &&
            main->message()->whateverButton->isHidden());
}

// OK hands back the text of the edit exactly as typed. No separator is added to
// "/typed/without/separator", and a caller that joins a file name to it has to allow for that.
void DialogsTest::findthingReturnsTheEditOnOk() {
    LocateDialog locateDialog;
    std::string result;
    QString caption;
    whenModalAppears([&](QWidget* w) {
        caption = w->windowTitle();
        locateDialog.directoryEdit->setText("/typed/without/separator");
        QVERIFY(clickButton(w, "okaybutton"));
    });
    locateDialog.askForDirectory("/start/", "Verdigan Compiler|vgcomp.exe",
                                 "Where is the Compiler?", result);
    QCOMPARE(caption, QStringLiteral("Where is the Compiler?"));
    QCOMPARE(result, std::string("/typed/without/separator"));

    // An emptied edit gives an empty result, not the start directory, so OK with no text differs
    // from closing the window.
    whenModalAppears([&](QWidget* w) {
        locateDialog.directoryEdit->clear();
        QVERIFY(clickButton(w, "okaybutton"));
    });
    locateDialog.askForDirectory("/start/", "x|x", "t", result);
    QCOMPARE(result, std::string());
}

void DialogsTest::findthingReturnsStartWhenClosed() {
    LocateDialog locateDialog;
    // Filled beforehand so that the check proves closing writes the start directory into the
    // result; an untouched result would still read "unchanged".
    std::string result = "unchanged";
    whenModalAppears([&](QWidget* w) {
        locateDialog.directoryEdit->setText("/elsewhere/");
        w->close();
    });
    locateDialog.askForDirectory("/start/", "x|x", "t", result);
    QCOMPARE(result, std::string("/start/"));
}

// The browse click blocks until the file dialog is closed, so the inner handler has to be
// registered before the click, inside the outer one. Choosing tools/vgc/vgcomp.exe puts tools/vgc/
// in the edit: the file name goes and the slash stays.
void DialogsTest::browseKeepsTheChosenFilesDirectory() {
    QTemporaryDir dir;
    const std::string exe = writeFile(dir, "tools/vgc/vgcomp.exe", "#!/bin/sh\n");
    LocateDialog locateDialog;
    std::string result;
    whenModalAppears([&](QWidget* w) {
        whenModalAppears(
            [&](QWidget* browser) { acceptFileDialog(browser, QString::fromStdString(exe)); });
        QVERIFY(clickButton(w, "browse"));
        QVERIFY(clickButton(w, "okaybutton"));
    });
    locateDialog.askForDirectory("", "Verdigan Compiler|vgcomp.exe", "Where is the Compiler?",
                                 result);
    QCOMPARE(result, QFile::encodeName(dir.filePath("tools/vgc/")).toStdString());
}

void DialogsTest::cancelledBrowseLeavesTheEdit() {
    LocateDialog locateDialog;
    std::string result;
    whenModalAppears([&](QWidget* w) {
        whenModalAppears([](QWidget* browser) { rejectDialog(browser); });
        QVERIFY(clickButton(w, "browse"));
        QVERIFY(clickButton(w, "okaybutton"));
    });
    locateDialog.askForDirectory("/kept/", "x|x", "t", result);
    QCOMPARE(result, std::string("/kept/"));
}

void DialogsTest::filtersConvert() {
    // The text is read as pairs of name and patterns divided by "|", and the semicolons become
    // spaces. The pattern *.* turns into *, since Qt would otherwise leave out names without a
    // dot, but the same characters inside the name stay as they are.
    QCOMPARE(
        qtFilters("Verdigan Source Code|*.vgs;*.vgi;stdcmds.vgd|all files (*.*)|*.*"),
        (QStringList{"Verdigan Source Code (*.vgs *.vgi stdcmds.vgd)", "all files (*.*) (*)"}));
    QCOMPARE(qtFilters("Verdigan Compiler|vgcomp.exe"),
             QStringList{"Verdigan Compiler (vgcomp.exe)"});
}

void DialogsTest::dialogsOpenCentred_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("message") << "message";
    QTest::newRow("locate") << "locate";
    QTest::newRow("compiler options") << "compiler options";
    QTest::newRow("go to line") << "go to line";
}

void DialogsTest::dialogsOpenCentred() {
    QFETCH(QString, dialog);
    // Declared before the dialog pointer so that it is destroyed after it: GoToLineDialog is built
    // on a reference to this control.
    EditorControl text;
    std::unique_ptr<QDialog> shown;
    if (dialog == "message")
        shown = std::make_unique<MessageDialog>();
    else if (dialog == "locate")
        shown = std::make_unique<LocateDialog>();
    else if (dialog == "compiler options")
        shown = std::make_unique<CompilerOptionsDialog>();
    else
        shown = std::make_unique<GoToLineDialog>(text);
    // Placed somewhere else first: showing moves it.
    shown->move(0, 0);
    shown->show();
    // The frame's size and place are only dependable once the window system has shown the window,
    // so the measuring waits for that.
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QPoint offset = shown->frameGeometry().center() - centre;
    // Within the rounding of halved sizes.
    QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2,
             qPrintable(QStringLiteral("off by %1, %2").arg(offset.x()).arg(offset.y())));
}

// The test class with its Q_OBJECT is declared in this source file, so the generated moc code has
// to be included here, below the class.
QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
