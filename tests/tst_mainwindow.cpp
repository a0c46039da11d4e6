// The main window as a user meets it: start-up, settings, documents and the
// questions before changes are lost, driven through the real dialogs.
#include "app/mainwindow.h"
#include "document/diskwatch.h"
#include "document/document.h"
#include "features/dialogs/messagedialog.h"
#include "logic/settings/settingsfile.h"
#include "logic/text/lines.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

#include <filesystem>
#include <functional>

#include <unistd.h>

using namespace testsupport;

namespace {

std::string str(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

// Answers the next message dialog with the button of that name.
void answer(const QString& button) {
    whenModalAppears([button](QWidget* w) { QVERIFY(clickButton(w, button)); });
}

// Acknowledges the next standard error report and records its text.
void acknowledgeReport(QString* text) {
    whenModalAppears([text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        if (text)
            *text = box->text();
        box->accept();
    });
}

// The text of a field of the window's status bar.
QString statusText(MainWindow* w, const char* field) {
    const auto* label = w->statusBar()->findChild<QLabel*>(QString::fromLatin1(field));
    return label ? label->text() : QStringLiteral("<no %1 in the status bar>").arg(field);
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsUntitledAndUnmodified();
    void firstStartDefaults();
    void typingMarksModifiedAndEnablesUndo();
    void statusLineFollowsTheCaret();
    void newAsksBeforeClobbering();
    void openAndSaveKeepBytes_data();
    void openAndSaveKeepBytes();
    void typedTextAndConversionsTakeTheDocumentsBreaks();
    void wideUnicodeFilesAreRefused_data();
    void wideUnicodeFilesAreRefused();
    void longLineOpensReadOnly_data();
    void longLineOpensReadOnly();
    void failedSaveKeepsFileAndModified();
    void saveAsOntoADirectoryFails();
    void saveAnswerThatDoesNotSaveStopsTheCaller();
    void saveOnUntitledAsksForAPath();
    void exitCancelKeepsWindowAndSettings();
    void exitWritesSettingsWithoutFilename();
    void unknownAndDuplicateLinesSurvive();
    void linesAfterANulSurvive();
    void settingsFileOpenedShowsCurrentAndSavedApplies();
    void commandLineOpensEachInTurn();
    void commandLineMissingFileKeepsItsName();
    void unreadableFileKeepsThePreviousName();
    void recentMenuReopensAndReportsMissingFiles();
    void recentAsksBeforeLosingChanges();
    void nameThatIsNotUtf8OpensSavesAndReopens();
    void recentKeepsNamesThatDifferInCase();
    void onlyRegularFilesOpen_data();
    void onlyRegularFilesOpen();
    void ctrlARunsSaveAs();
    void escapeRunsTheHook();
    void clipboardCommandsActOnTheFocusedWidget_data();
    void clipboardCommandsActOnTheFocusedWidget();

private:
    MainWindow* start(const std::vector<std::string>& args = {});
    std::string iniPath() const { return str(m_dir->filePath("settings/scrivlet.ini")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindowFixture m_main;
};

void MainWindowTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

void MainWindowTest::cleanup() {
    m_main.reset();
    // Names that are not UTF-8 are more than QTemporaryDir can remove.
    std::filesystem::remove_all(str(m_dir->path()));
    m_dir.reset();
}

MainWindow* MainWindowTest::start(const std::vector<std::string>& args) {
    m_main.start(args, iniPath());
    return m_main.get();
}

void MainWindowTest::startsUntitledAndUnmodified() {
    MainWindow* w = start();
    QCOMPARE(w->windowTitle(), QStringLiteral("Verdigan Script Editor - untitled.vgs"));
    QCOMPARE(w->document()->name(), std::string("untitled.vgs"));
    QCOMPARE(w->isModified(), false);
    QVERIFY(!w->action(Command::Undo)->isEnabled());
    QCOMPARE(w->editor()->textLength(), int64_t(0));
}

void MainWindowTest::firstStartDefaults() {
    MainWindow* w = start();
    const EditorFont& font = w->editor()->editorFont();
    QCOMPARE(font.name, std::string("Fixedsys"));
    QCOMPARE(font.size, 9);
    QCOMPARE(font.color, 0);
    QCOMPARE(w->editor()->backgroundColour(), 16777215);
    QVERIFY(!w->editor()->wrapping());
    QCOMPARE(w->openDialog()->filterIndex(), 1);
    QCOMPARE(w->saveDialog()->filterIndex(), 1);
    QCOMPARE(w->compilerSettings().version, 2);
    QVERIFY(w->helpDirectory().empty() && w->compilerSettings().directory.empty() &&
            w->includeDirectory().empty());
    for (int slot = 0; slot < 10; ++slot)
        QVERIFY(!w->recentItem(slot)->isVisible());

    // Values that look like numbers but are not read as 0; only exact "true" wraps.
    writeFile(*m_dir, "settings/scrivlet.ini", "WordWrap=True\r\nfontname=\r\nfontsize=12 \r\n");
    w = start();
    QVERIFY(!w->editor()->wrapping());
    QCOMPARE(w->editor()->editorFont().name, std::string("Fixedsys"));
    QCOMPARE(w->editor()->editorFont().size, 0);
    writeFile(*m_dir, "settings/scrivlet.ini", "WordWrap=true\r\n");
    w = start();
    QVERIFY(w->editor()->wrapping());
}

void MainWindowTest::typingMarksModifiedAndEnablesUndo() {
    MainWindow* w = start();
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "a");
    QCOMPARE(w->isModified(), true);
    QVERIFY(w->action(Command::Undo)->isEnabled());
    w->action(Command::Undo)->trigger();
    QCOMPARE(w->editor()->textLength(), int64_t(0));
    QVERIFY(!w->action(Command::Undo)->isEnabled());
}

void MainWindowTest::statusLineFollowsTheCaret() {
    MainWindow* w = start();
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "Foo+BAR");
    // Left to right: the caret position, the token, the line breaks.
    const QStatusBar* bar = w->statusBar();
    const auto* xy = bar->findChild<QLabel*>("xylabel");
    const auto* info = bar->findChild<QLabel*>("infolabel");
    const auto* breaks = bar->findChild<QLabel*>("breaklabel");
    QVERIFY(xy && info && breaks);
    QVERIFY(xy->isVisible() && info->isVisible() && breaks->isVisible());
    QVERIFY(xy->geometry().right() < info->geometry().left());
    QVERIFY(info->geometry().right() < breaks->geometry().left());
    QCOMPARE(statusText(w, "xylabel"), QStringLiteral("1:7"));
    QCOMPARE(statusText(w, "infolabel"), QStringLiteral("bar"));
    w->editor()->loadText("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nset variable (x, 1)\r\n");
    w->editor()->setSelStart(w->editor()->lineStart(9));
    QCOMPARE(statusText(w, "xylabel"), QStringLiteral("10:0"));
    QCOMPARE(statusText(w, "infolabel"), QStringLiteral("setvariable"));
    // Document lines, also with wrap on.
    w->editor()->setWrapping(true);
    w->editor()->loadText(std::string(3000, 'x') + "\r\nlast");
    w->editor()->setSelStart(w->editor()->lineStart(1) + 2);
    QCOMPARE(statusText(w, "xylabel"), QStringLiteral("2:2"));
    // The column counts characters: UTF-8 sequences, and in 8-bit text bytes.
    w->editor()->setWrapping(false);
    w->editor()->loadText("x\r\n\tcaf\xc3\xa9 au lait");
    w->editor()->setSelStart(9);
    QCOMPARE(statusText(w, "xylabel"), QStringLiteral("2:5"));
    QCOMPARE(statusText(w, "infolabel"), QString::fromUtf8("caf\xc3\xa9"
                                                           "aulait"));
    w->editor()->loadText("x\r\n\tcaf\xe9 au lait");
    w->editor()->setSelStart(8);
    QCOMPARE(statusText(w, "xylabel"), QStringLiteral("2:5"));
}

void MainWindowTest::newAsksBeforeClobbering() {
    MainWindow* w = start();
    w->document()->setDirectory("/some/dir/");
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "keep me");
    answer("nope");
    w->newDocument();
    QCOMPARE(w->editor()->wholeText(), std::string("keep me"));
    QCOMPARE(w->isModified(), true);

    answer("yesh");
    w->newDocument();
    QCOMPARE(w->editor()->textLength(), int64_t(0));
    QCOMPARE(w->isModified(), false);
    QCOMPARE(w->document()->name(), std::string("untitled.vgs"));
    QCOMPARE(w->document()->directory(), std::string("/some/dir/"));
    // The dialog is back in its first state: yes and no, nothing else.
    QVERIFY(!w->message()->yesButton->isHidden() && !w->message()->noButton->isHidden());
    QVERIFY(w->message()->saveButton->isHidden() && w->message()->cancelButton->isHidden() &&
            w->message()->whateverButton->isHidden());
}

void MainWindowTest::openAndSaveKeepBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("breaks"); // as the status line shows them
    const QByteArray binary("\x00\x01\xff\xfe\r\n\x80\x81 text\r\n\xe9", 17);
    QTest::newRow("crlf with nul and high bytes") << binary << binary << "CR LF";
    QTest::newRow("no final break") << QByteArray("a\r\nb") << QByteArray("a\r\nb") << "CR LF";
    QTest::newRow("utf8") << QByteArray("caf\xc3\xa9\r\n") << QByteArray("caf\xc3\xa9\r\n")
                          << "CR LF";
    QTest::newRow("utf8 byte order mark") << QByteArray("\xef\xbb\xbf"
                                                        "caf\xc3\xa9\n")
                                          << QByteArray("\xef\xbb\xbf"
                                                        "caf\xc3\xa9\n")
                                          << "LF";
    const QByteArray lf("\0a\n\xff\n\nb", 7);
    QTest::newRow("lf kept, with nul and high bytes") << lf << lf << "LF";
    QTest::newRow("cr kept") << QByteArray("a\rb\r") << QByteArray("a\rb\r") << "CR";
    QTest::newRow("mixed becomes crlf")
        << QByteArray("a\r\nb\nc\rd") << QByteArray("a\r\nb\r\nc\r\nd") << "CR LF";
    QTest::newRow("no break at all") << QByteArray("abc") << QByteArray("abc") << "CR LF";
    QTest::newRow("empty") << QByteArray() << QByteArray() << "CR LF";
}

void MainWindowTest::openAndSaveKeepBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    QFETCH(QString, breaks);
    const std::string path = writeFile(*m_dir, "doc.vgs", bytes.toStdString());
    MainWindow* w = start();
    w->openDialog()->setFileName(path);
    w->openChosenFile();
    QCOMPARE(w->document()->name(), std::string("doc.vgs"));
    QCOMPARE(w->document()->directory(), str(m_dir->path()) + "/");
    QCOMPARE(w->windowTitle(), QStringLiteral("Verdigan Script Editor - doc.vgs"));
    QCOMPARE(w->isModified(), false);
    QCOMPARE(w->settings().value("recent0"), path);
    QCOMPARE(statusText(w, "breaklabel"), breaks);
    w->undoLastEdit();
    // The editor holds CR LF whatever the file has.
    QCOMPARE(w->editor()->wholeText(), toCrLf(bytes.toStdString()));

    w->save();
    QCOMPARE(QByteArray::fromStdString(readFile(path)), saved);
    QCOMPARE(w->isModified(), false);
}

void MainWindowTest::typedTextAndConversionsTakeTheDocumentsBreaks() {
    const std::string path = writeFile(*m_dir, "doc.vgs", "a\nb\n");
    MainWindow* w = start({path});
    QVERIFY(w->action(Command::LineBreaksLf)->isChecked());
    w->editor()->setFocus();
    w->editor()->setSelStart(w->editor()->textLength());
    QTest::keyClicks(w->editor(), "c");
    QTest::keyClick(w->editor(), Qt::Key_Return);
    QTest::keyClicks(w->editor(), "d");
    w->save();
    QCOMPARE(readFile(path), std::string("a\nb\nc\nd"));

    // Converting is no edit of the text, but it is saved like one.
    w->action(Command::LineBreaksCr)->trigger();
    QCOMPARE(w->isModified(), true);
    QCOMPARE(statusText(w, "breaklabel"), QStringLiteral("CR"));
    QVERIFY(w->action(Command::LineBreaksCr)->isChecked() &&
            !w->action(Command::LineBreaksLf)->isChecked());
    QCOMPARE(w->editor()->wholeText(), std::string("a\r\nb\r\nc\r\nd"));
    QCOMPARE(readFile(path), std::string("a\nb\nc\nd"));
    w->save();
    QCOMPARE(w->isModified(), false);
    QCOMPARE(readFile(path), std::string("a\rb\rc\rd"));
    w->action(Command::LineBreaksCrLf)->trigger();
    w->save();
    QCOMPARE(readFile(path), std::string("a\r\nb\r\nc\r\nd"));

    // Choosing the style the document has already changes nothing.
    w->action(Command::LineBreaksCrLf)->trigger();
    QCOMPARE(w->isModified(), false);
    QVERIFY(w->action(Command::LineBreaksCrLf)->isChecked());

    // A new script gets CR LF.
    w->action(Command::LineBreaksLf)->trigger();
    answer("yesh");
    w->newDocument();
    QCOMPARE(statusText(w, "breaklabel"), QStringLiteral("CR LF"));
    QVERIFY(w->action(Command::LineBreaksCrLf)->isChecked());
    QCOMPARE(w->statusBar()->findChild<QLabel*>("breaklabel")->accessibleName(),
             QStringLiteral("Line breaks"));
}

void MainWindowTest::wideUnicodeFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("utf-16 le") << QByteArray("\xff\xfe"
                                             "a\0\r\0\n\0",
                                             8)
                               << "UTF-16";
    QTest::newRow("utf-16 be") << QByteArray("\xfe\xff\0a\0\n", 6) << "UTF-16";
    QTest::newRow("utf-32 le") << QByteArray("\xff\xfe\0\0\n\0\0\0", 8) << "UTF-32";
    QTest::newRow("utf-32 be") << QByteArray("\0\0\xfe\xff\0\0\0\n", 8) << "UTF-32";
}

void MainWindowTest::wideUnicodeFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    const std::string mine = writeFile(*m_dir, "mine.vgs", "mine\n");
    const std::string wide = writeFile(*m_dir, "wide.vgs", bytes.toStdString());
    MainWindow* w = start({mine});
    w->openDialog()->setFileName(wide);
    QString report;
    acknowledgeReport(&report);
    w->openChosenFile();
    QCOMPARE(report, QString::fromStdString("Cannot open file " + wide + ". ") + encoding +
                         " text is not supported.");
    // The document keeps its name and text, and the file is never written.
    QCOMPARE(w->document()->name(), std::string("mine.vgs"));
    QCOMPARE(w->editor()->wholeText(), std::string("mine\r\n"));
    QCOMPARE(statusText(w, "breaklabel"), QStringLiteral("LF"));
    w->save();
    QCOMPARE(readFile(mine), std::string("mine\n"));
    QCOMPARE(QByteArray::fromStdString(readFile(wide)), bytes);
}

void MainWindowTest::longLineOpensReadOnly_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("a line at the bound") << int(kReadOnlyLineLength) << false;
    QTest::newRow("one byte longer") << int(kReadOnlyLineLength) + 1 << true;
}

void MainWindowTest::longLineOpensReadOnly() {
    QFETCH(int, length);
    QFETCH(bool, readOnly);
    const std::string line(size_t(length), 'x');
    const std::string path = writeFile(*m_dir, "long.vgs", "short\n" + line + "\nend\n");
    const std::string other = writeFile(*m_dir, "other.vgs", "other\n");
    MainWindow* w = start({path});
    QCOMPARE(w->editor()->isReadOnly(), readOnly);
    auto* notice = w->findChild<QMessageBox*>("longlinenotice");
    QCOMPARE(notice != nullptr && notice->isVisible(), readOnly);
    if (notice) {
        QVERIFY(notice->text().contains(
            QStringLiteral("longer than %1 MB").arg(kReadOnlyLineLength >> 20)));
        QVERIFY(!notice->isModal());
        notice->close();
    }
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "k");
    QCOMPARE(w->editor()->textLength(), int64_t(length + 14 + (readOnly ? 0 : 1)));
    QCOMPARE(w->isModified(), !readOnly);
    // The wrap setting is the user's and stays as it was.
    QVERIFY(!w->editor()->wrapping());
    QVERIFY(!w->action(Command::Wrap)->isChecked());

    // The next file is editable again.
    w->setModified(false);
    w->openDialog()->setFileName(other);
    w->openChosenFile();
    QVERIFY(!w->editor()->isReadOnly());
    QTest::keyClicks(w->editor(), "k");
    QCOMPARE(w->editor()->wholeText(), std::string("kother\r\n"));
}

void MainWindowTest::failedSaveKeepsFileAndModified() {
    // A directory where a file should be: the write fails whoever runs it.
    const std::string blocker = writeFile(*m_dir, "notadir", "x");
    MainWindow* w = start();
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "unsaved");
    w->saveDialog()->setFileName(blocker + "/doc.vgs");
    QString report;
    acknowledgeReport(&report);
    w->saveToChosenFile();
    QCOMPARE(report, QString::fromStdString("Cannot create file " + blocker + "/doc.vgs."));
    QCOMPARE(w->isModified(), true);
    QVERIFY(w->settings().value("recent0").empty());

    if (geteuid() != 0) {
        const std::string path = writeFile(*m_dir, "locked.vgs", "original\r\n");
        QFile::setPermissions(QString::fromStdString(path), QFileDevice::ReadOwner);
        QDir(m_dir->path()).mkdir("ro");
        w->saveDialog()->setFileName(path);
        acknowledgeReport(&report);
        w->saveToChosenFile();
        QCOMPARE(readFile(path), std::string("original\r\n"));
        QCOMPARE(w->isModified(), true);
    }
}

void MainWindowTest::saveAsOntoADirectoryFails() {
    QDir(m_dir->path()).mkdir("sub");
    MainWindow* w = start();
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "x");
    w->saveDialog()->setFileName(str(m_dir->filePath("sub")));
    QString report;
    acknowledgeReport(&report);
    w->saveToChosenFile();
    QVERIFY(report.startsWith("Cannot create file "));
    QVERIFY(QFileInfo(m_dir->filePath("sub")).isDir());
    QCOMPARE(w->isModified(), true);
}

void MainWindowTest::saveAnswerThatDoesNotSaveStopsTheCaller() {
    const std::string other = writeFile(*m_dir, "other.vgs", "other\r\n");
    MainWindow* w = start();
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "precious");
    // "&save" on an untitled document shows the save dialog; cancelling it
    // keeps the changes and the open does not go on.
    whenModalAppears([](QWidget* m) {
        whenModalAppears([](QWidget* dialog) { rejectDialog(dialog); });
        QVERIFY(clickButton(m, "save"));
    });
    w->openDialog()->setFileName(other);
    QVERIFY(!w->unsavedChangesSettled(
        "Do you want to save the changes you have made to the current file before "
        "you open a different one?"));
    QCOMPARE(w->editor()->wholeText(), std::string("precious"));
    QVERIFY(!w->message()->yesButton->isHidden() && w->message()->saveButton->isHidden() &&
            w->message()->cancelButton->isHidden());

    // "&nope" lets the caller go on.
    answer("nope");
    QVERIFY(w->unsavedChangesSettled("question"));
}

void MainWindowTest::saveOnUntitledAsksForAPath() {
    MainWindow* w = start();
    w->document()->setDirectory(str(m_dir->path()) + "/");
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "new text");
    const QString target = m_dir->filePath("chosen");
    QString proposed;
    whenModalAppears([&](QWidget* dialog) {
        auto* fd = qobject_cast<QFileDialog*>(dialog);
        proposed = fd->findChild<QLineEdit*>("fileNameEdit")->text();
        acceptFileDialog(dialog, target);
    });
    w->save();
    QCOMPARE(proposed, QStringLiteral("untitled.vgs"));
    QCOMPARE(readFile(str(target)), std::string("new text"));
    QCOMPARE(w->document()->name(), std::string("chosen"));
    QCOMPARE(w->isModified(), false);

    // Another letter case of the untitled name is a proper name: saved directly.
    w->document()->setName("Untitled.vgs");
    w->save();
    QVERIFY(QFileInfo::exists(m_dir->filePath("Untitled.vgs")));
}

void MainWindowTest::exitCancelKeepsWindowAndSettings() {
    MainWindow* w = start();
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "x");
    answer("cancel");
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QVERIFY(!QFileInfo::exists(QString::fromStdString(iniPath())));
}

void MainWindowTest::exitWritesSettingsWithoutFilename() {
    const std::string doc = writeFile(*m_dir, "doc.vgs", "x\r\n");
    MainWindow* w = start({doc});
    w->compilerSettings().letters = "cwy";
    w->showMaximized();
    w->settings().setValue("windowX", "33");
    QVERIFY(w->close());
    const auto lines = parseSettingsText(readFile(iniPath()));
    const NameValueList saved(lines);
    QCOMPARE(saved.indexOf("filename"), -1);
    QCOMPARE(saved.value("localdir"), str(m_dir->path()) + "/");
    QCOMPARE(saved.value("recent0"), doc);
    QCOMPARE(saved.value("compileoptions"), std::string("cwy"));
    QCOMPARE(saved.value("compilerversion"), std::string("2"));
    QCOMPARE(saved.value("fontname"), std::string("Fixedsys"));
    QCOMPARE(saved.value("bgcolor"), std::string("16777215"));
    QCOMPARE(saved.value("wordwrap"), std::string("false"));
    // Maximized: only the state; the normal placement stays as it was.
    QCOMPARE(saved.value("windowstate"), std::string("maximized"));
    QCOMPARE(saved.value("windowX"), std::string("33"));
}

void MainWindowTest::unknownAndDuplicateLinesSurvive() {
    QDir().mkpath(m_dir->filePath("settings"));
    writeFile(*m_dir, "settings/scrivlet.ini",
              "mystery=1\r\n\r\nno equals sign\r\nfontsize=14\r\nfontsize=20\r\n");
    MainWindow* w = start();
    QCOMPARE(w->editor()->editorFont().size, 14);
    QVERIFY(w->close());
    const auto lines = parseSettingsText(readFile(iniPath()));
    QCOMPARE(lines[0], std::string("mystery=1"));
    QCOMPARE(lines[1], std::string());
    QCOMPARE(lines[2], std::string("no equals sign"));
    QCOMPARE(lines[3], std::string("fontsize=14"));
    QCOMPARE(lines[4], std::string("fontsize=20"));
}

void MainWindowTest::linesAfterANulSurvive() {
    // The lines the editor does not change come back byte for byte, NUL and
    // all; what it adds comes after them.
    QDir().mkpath(m_dir->filePath("settings"));
    const std::string original("mystery=a\0b\r\nfontsize=14\r\nlater=kept\0\r\n", 39);
    writeFile(*m_dir, "settings/scrivlet.ini", original);
    MainWindow* w = start();
    QCOMPARE(w->editor()->editorFont().size, 14);
    QVERIFY(w->close());
    const std::string saved = readFile(iniPath());
    QCOMPARE(saved.substr(0, original.size()), original);
    QVERIFY(saved.find("fontname=Fixedsys\r\n", original.size()) != std::string::npos);
}

void MainWindowTest::settingsFileOpenedShowsCurrentAndSavedApplies() {
    MainWindow* w = start();
    w->openDialog()->setFileName(iniPath());
    w->openChosenFile();
    const std::string shown = w->editor()->wholeText();
    QVERIFY(shown.find("filename=scrivlet.ini\r\n") != std::string::npos);
    QVERIFY(shown.find("fontsize=9\r\n") != std::string::npos);

    // Saving it applies it at once.
    const int64_t at =
        w->editor()->findText("fontsize=9", 0, w->editor()->textLength(), true, false);
    w->editor()->selectRange(at, 10);
    w->editor()->replaceSelection("fontsize=14");
    w->save();
    QCOMPARE(w->editor()->editorFont().size, 14);
    QCOMPARE(w->settings().value("recent0"), iniPath());

    // Saving another file does not read the settings again.
    w->settings().setValue("fontsize", "30");
    w->saveDialog()->setFileName(str(m_dir->filePath("plain.vgs")));
    w->saveToChosenFile();
    QCOMPARE(w->editor()->editorFont().size, 14);
}

void MainWindowTest::commandLineOpensEachInTurn() {
    const std::string a = writeFile(*m_dir, "a.vgs", "first\r\n");
    const std::string b = writeFile(*m_dir, "b.vgs", "second\r\n");
    // A bare name is found relative to the current directory.
    const QString old = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    MainWindow* w = start({"a.vgs", b});
    QDir::setCurrent(old);
    QCOMPARE(w->editor()->wholeText(), std::string("second\r\n"));
    QCOMPARE(w->document()->name(), std::string("b.vgs"));
    QCOMPARE(w->settings().value("recent0"), b);
    QCOMPARE(w->settings().value("recent1"), a);
    QCOMPARE(w->document()->directory(), str(m_dir->path()) + "/");
}

void MainWindowTest::commandLineMissingFileKeepsItsName() {
    const std::string missing = str(m_dir->filePath("later.vgs"));
    const std::string never = writeFile(*m_dir, "never.vgs", "never\r\n");
    QString report;
    acknowledgeReport(&report);
    MainWindow* w = start({missing, never});
    QTRY_VERIFY(!report.isEmpty());
    QCOMPARE(report, QString::fromStdString("Cannot open file " + missing + "."));
    // The later argument is not opened; the document is named after the missing file.
    QCOMPARE(w->document()->name(), std::string("later.vgs"));
    QCOMPARE(w->editor()->textLength(), int64_t(0));
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "made");
    w->save();
    QCOMPARE(readFile(missing), std::string("made"));
}

void MainWindowTest::unreadableFileKeepsThePreviousName() {
    const std::string doc = writeFile(*m_dir, "doc.vgs", "mine\r\n");
    QDir(m_dir->path()).mkdir("adir");
    MainWindow* w = start({doc});
    w->openDialog()->setFileName(str(m_dir->filePath("adir")));
    QString report;
    acknowledgeReport(&report);
    w->openChosenFile();
    QVERIFY(report.startsWith("Cannot open file "));
    QCOMPARE(w->document()->name(), std::string("doc.vgs"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Verdigan Script Editor - doc.vgs"));
    QCOMPARE(w->editor()->wholeText(), std::string("mine\r\n"));
    QCOMPARE(w->settings().value("recent0"), doc);
}

void MainWindowTest::recentMenuReopensAndReportsMissingFiles() {
    const std::string a = writeFile(*m_dir, "a.vgs", "from disk\r\n");
    QDir(m_dir->path()).mkdir("nowadir");
    QDir().mkpath(m_dir->filePath("settings"));
    writeFile(*m_dir, "settings/scrivlet.ini",
              "recent0=\r\nrecent2=" + a + "\r\nrecent3=" + str(m_dir->filePath("gone.vgs")) +
                  "\r\nrecent4=" + str(m_dir->filePath("nowadir")) + "\r\n");
    MainWindow* w = start();
    QVERIFY(!w->recentItem(0)->isVisible() && !w->recentItem(1)->isVisible());
    QVERIFY(w->recentItem(2)->isVisible());
    QCOMPARE(w->recentItem(2)->text(), QString::fromStdString(a));

    // An entry whose file is gone, or is now a directory, is reported and kept.
    for (int slot : {3, 4}) {
        QString shown;
        whenModalAppears([&](QWidget* box) {
            shown = qobject_cast<QMessageBox*>(box)->text();
            qobject_cast<QMessageBox*>(box)->accept();
        });
        w->recentItem(slot)->trigger();
        QVERIFY(shown.endsWith(" no longer exists"));
        QVERIFY(w->recentItem(slot)->isVisible());
    }

    w->recentItem(2)->trigger();
    QCOMPARE(w->editor()->wholeText(), std::string("from disk\r\n"));
    QCOMPARE(w->settings().value("recent0"), a);
    QCOMPARE(w->settings().value("recent1"), std::string());
    QCOMPARE(w->settings().value("recent2"), std::string());
    QCOMPARE(w->settings().value("recent3"), str(m_dir->filePath("gone.vgs")));
    QCOMPARE(w->recentItem(0)->text(), QString::fromStdString(a));
}

void MainWindowTest::recentAsksBeforeLosingChanges() {
    const std::string a = writeFile(*m_dir, "a.vgs", "disk\r\n");
    MainWindow* w = start({a});
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "edit ");
    QString question;
    whenModalAppears([&](QWidget* m) {
        question = w->message()->messageText->toPlainText();
        QVERIFY(clickButton(m, "nope"));
    });
    w->recentItem(0)->trigger();
    QCOMPARE(question,
             QString::fromStdString("Are you sure you want to open " + a +
                                    ", and lose the changes you have made to the current file?"));
    QCOMPARE(w->editor()->wholeText(), std::string("edit disk\r\n"));
    answer("yesh");
    w->recentItem(0)->trigger();
    QCOMPARE(w->editor()->wholeText(), std::string("disk\r\n"));
    QCOMPARE(w->isModified(), false);
}

void MainWindowTest::nameThatIsNotUtf8OpensSavesAndReopens() {
    // Latin-1 "café": the name's bytes do not survive a trip through QString.
    const std::string name = "caf\xe9.vgs";
    QVERIFY(QFile::encodeName(QFile::decodeName(QByteArray::fromStdString(name))).toStdString() !=
            name);
    const std::string path = writeFileNamed(*m_dir, name, "on disk\r\n");
    const std::string dir = str(m_dir->path()) + "/";

    // From the command line.
    MainWindow* w = start({path});
    QCOMPARE(w->editor()->wholeText(), std::string("on disk\r\n"));
    QCOMPARE(w->document()->name(), name);
    QCOMPARE(w->document()->directory(), dir);
    QCOMPARE(w->settings().value("recent0"), path);
    QVERIFY(!w->diskWatch()->changedOnDisk());

    // From the recent files, and from the open dialog by the name it shows.
    w->newDocument();
    w->recentItem(0)->trigger();
    QCOMPARE(w->editor()->wholeText(), std::string("on disk\r\n"));
    QCOMPARE(w->document()->name(), name);
    w->newDocument();
    whenModalAppears(
        [&](QWidget* dialog) { acceptFileDialog(dialog, QFile::decodeName(path.c_str())); });
    w->openFile();
    QCOMPARE(w->editor()->wholeText(), std::string("on disk\r\n"));
    QCOMPARE(w->document()->name(), name);
    QCOMPARE(w->settings().value("recent0"), path);
    QCOMPARE(w->settings().value("recent1"), std::string());

    // Another program's change is seen by the name's bytes.
    writeFileNamed(*m_dir, name, "changed, longer\r\n");
    QVERIFY(w->diskWatch()->changedOnDisk());
    QVERIFY(w->openPath(path));
    QVERIFY(!w->diskWatch()->changedOnDisk());

    // Saved under its own name, not beside it under another.
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "new ");
    w->save();
    QCOMPARE(w->isModified(), false);
    QVERIFY(!w->diskWatch()->changedOnDisk());
    QCOMPARE(readFile(path), std::string("new changed, longer\r\n"));
    QCOMPARE(testsupport::countFiles(*m_dir), 1);
}

void MainWindowTest::recentKeepsNamesThatDifferInCase() {
    const std::string upper = writeFile(*m_dir, "Main.vgs", "upper\r\n");
    const std::string lower = writeFile(*m_dir, "main.vgs", "lower\r\n");
    MainWindow* w = start({upper, lower});
    QCOMPARE(w->settings().value("recent0"), lower);
    QCOMPARE(w->settings().value("recent1"), upper);
    w->recentItem(1)->trigger();
    QCOMPARE(w->editor()->wholeText(), std::string("upper\r\n"));
    QCOMPARE(w->settings().value("recent0"), upper);
    QCOMPARE(w->settings().value("recent1"), lower);
}

void MainWindowTest::onlyRegularFilesOpen_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a FIFO") << "fifo"
                            << "Not a regular file";
    QTest::newRow("a device") << "/dev/null"
                              << "Not a regular file";
    QTest::newRow("a kernel file without end") << "/proc/self/pagemap"
                                               << "goes on past 16 MB";
}

void MainWindowTest::onlyRegularFilesOpen() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const std::string doc = writeFile(*m_dir, "doc.vgs", "mine\r\n");
    const std::string fifo = makeFifo(*m_dir, "pipe.vgs");
    QVERIFY(!fifo.empty());
    const std::string path = kind == "fifo" ? fifo : kind.toStdString();
    if (!QFileInfo::exists(kind) && kind != "fifo")
        QSKIP("this system has no such file");
    MainWindow* w = start({doc});
    w->openDialog()->setFileName(path);
    QString report;
    acknowledgeReport(&report);
    {
        // A reader waiting on the FIFO is let go, and the test fails.
        const FifoRelease guard(fifo);
        w->openChosenFile();
        QVERIFY(!guard.released());
    }
    QVERIFY2(report.startsWith(QString::fromStdString("Cannot open file " + path + ". ")) &&
                 report.contains(reason),
             qPrintable(report));
    // The document keeps its own name: a save cannot write over that file.
    QCOMPARE(w->document()->path(), doc);
    QCOMPARE(w->editor()->wholeText(), std::string("mine\r\n"));
    QCOMPARE(w->settings().value("recent0"), doc);
    if (kind == "fifo") {
        w->save();
        QCOMPARE(QFileInfo(QString::fromStdString(fifo)).isFile(), false);
        QVERIFY(QFileInfo::exists(QString::fromStdString(fifo)));
    }
}

void MainWindowTest::ctrlARunsSaveAs() {
    MainWindow* w = start();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "abc");
    bool sawSaveDialog = false;
    whenModalAppears([&](QWidget* dialog) {
        sawSaveDialog = qobject_cast<QFileDialog*>(dialog) != nullptr;
        rejectDialog(dialog);
    });
    QTest::keyClick(w->editor(), Qt::Key_A, Qt::ControlModifier);
    QTRY_VERIFY(sawSaveDialog);
    QCOMPARE(w->editor()->wholeText(), std::string("abc"));
}

void MainWindowTest::escapeRunsTheHook() {
    MainWindow* w = start();
    int hidden = 0;
    w->hooks().escapeReleased = [&] { ++hidden; };
    w->editor()->setFocus();
    QTest::keyClick(w->editor(), Qt::Key_Escape);
    QTest::keyClick(w->editor(), Qt::Key_Escape, Qt::ShiftModifier);
    QCOMPARE(hidden, 2);
}

void MainWindowTest::clipboardCommandsActOnTheFocusedWidget_data() {
    QTest::addColumn<QString>("focused");
    QTest::newRow("editor") << "editor";
    QTest::newRow("line edit") << "line edit";
    QTest::newRow("plain text edit") << "plain text edit";
    QTest::newRow("button: none of them") << "button";
}

// Cut, copy and paste go to whichever text widget has the focus, and to no
// other: the editor keeps its text while a field of a dialog is edited.
void MainWindowTest::clipboardCommandsActOnTheFocusedWidget() {
    QFETCH(QString, focused);
    MainWindow* w = start();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->editor()->loadText("abcdef");
    w->editor()->selectRange(2, 2);
    auto* line = new QLineEdit(QStringLiteral("abcdef"), w);
    auto* plain = new QPlainTextEdit(QStringLiteral("abcdef"), w);
    auto* button = new QPushButton(QStringLiteral("button"), w);
    for (QWidget* other :
         {static_cast<QWidget*>(line), static_cast<QWidget*>(plain), static_cast<QWidget*>(button)})
        other->show();

    // Selects [from, from + length) of the focused widget's text; reads it back.
    std::function<void(int, int)> select;
    std::function<QString()> text;
    QWidget* target = button;
    if (focused == "editor") {
        target = w->editor();
        select = [w](int from, int length) { w->editor()->selectRange(from, length); };
        text = [w] { return QString::fromStdString(w->editor()->wholeText()); };
    } else if (focused == "line edit") {
        target = line;
        select = [line](int from, int length) { line->setSelection(from, length); };
        text = [line] { return line->text(); };
    } else if (focused == "plain text edit") {
        target = plain;
        select = [plain](int from, int length) {
            QTextCursor cursor = plain->textCursor();
            cursor.setPosition(from);
            cursor.setPosition(from + length, QTextCursor::KeepAnchor);
            plain->setTextCursor(cursor);
        };
        text = [plain] { return plain->toPlainText(); };
    }
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("start"));

    if (!select) {
        for (Command command : {Command::Cut, Command::Copy, Command::Paste})
            w->action(command)->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("start"));
        QCOMPARE(w->editor()->wholeText(), std::string("abcdef"));
        QCOMPARE(line->text(), QStringLiteral("abcdef"));
        QCOMPARE(plain->toPlainText(), QStringLiteral("abcdef"));
        return;
    }
    select(0, 2);
    w->action(Command::Copy)->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("ab"));
    QCOMPARE(text(), QStringLiteral("abcdef"));
    select(2, 2);
    w->action(Command::Cut)->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("cd"));
    QCOMPARE(text(), QStringLiteral("abef"));
    select(4, 0);
    w->action(Command::Paste)->trigger();
    QCOMPARE(text(), QStringLiteral("abefcd"));
    // The widgets that had no focus are as they were.
    if (target != w->editor())
        QCOMPARE(w->editor()->wholeText(), std::string("abcdef"));
    if (target != line)
        QCOMPARE(line->text(), QStringLiteral("abcdef"));
    if (target != plain)
        QCOMPARE(plain->toPlainText(), QStringLiteral("abcdef"));
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
