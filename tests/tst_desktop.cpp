// The main window on the desktop: the dark look, printing, files dropped on
// the window, and completion's names before any F1 or F2.
#include "app/desktopfeatures.h"
#include "app/mainwindow.h"
#include "document/document.h"
#include "features/analysis/scriptanalysis.h"
#include "features/analysis/scriptinfowindow.h"
#include "features/compiler/compilerintegration.h"
#include "features/compiler/errorconsole.h"
#include "features/edit/completionpopup.h"
#include "features/edit/documentwords.h"
#include "features/edit/findresultswindow.h"
#include "features/help/contexthelp.h"
#include "features/help/helpviewer.h"
#include "logic/edit/completion.h"
#include "logic/edit/highlightrules.h"
#include "logic/edit/theme.h"
#include "platform/editorcontrol.h"
#include "platform/editorprinter.h"
#include "platform/filedrop.h"
#include "platform/htmlview.h"
#include "platform/longtask.h"
#include "platform/processlauncher.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <unistd.h>

using namespace testsupport;

namespace {

std::string str(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

// A drag of `mime` over the widget, dropped at `pos`; true when the drop was taken.
bool dropOn(QWidget* target, QMimeData* mime, QPoint pos = QPoint(20, 10)) {
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QMimeData* filesMime(const std::vector<std::string>& paths) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls << QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
    mime->setUrls(urls);
    return mime;
}

int pdfPages(const std::string& bytes) {
    int pages = 0;
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos;
         at = bytes.find("/Type /Page", at + 1))
        if (bytes.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    return pages;
}

const std::string kReference = "<html><body>\r\n"
                               "<a name=\"about-setvariable\"></a>\r\n"
                               "<p>Sets a variable</p>\r\n"
                               "</body></html>\r\n";

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lookFromTheSettings_data();
    void lookFromTheSettings();
    void followsTheDesktopPalette();
    void themeLineAppliesOnSave_data();
    void themeLineAppliesOnSave();
    void printsToAFile();
    void printingFailureIsTold();
    void printingCanBeTurnedOff();
    void droppedFilesOpen_data();
    void droppedFilesOpen();
    void droppedNamesAreBytes();
    void dropAsksBeforeLosingChanges();
    void textDropStaysTheEditors();
    void completionBeforeAnyScan_data();
    void completionBeforeAnyScan();
    void documentWordsWaitForLongWork();

private:
    MainWindow* start(const std::string& ini, const std::vector<std::string>& files = {});
    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindowFixture m_main;
    QPalette m_palette;
};

void DesktopTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_palette = QApplication::palette();
}

void DesktopTest::cleanup() {
    m_main.reset();
    // A window that chose a palette gives the desktop's back when it goes.
    QCOMPARE(QApplication::palette().color(QPalette::Base), m_palette.color(QPalette::Base));
    QApplication::setPalette(m_palette);
    m_dir.reset();
}

MainWindow* DesktopTest::start(const std::string& ini, const std::vector<std::string>& files) {
    writeFile(*m_dir, "scrivlet.ini", ini);
    return m_main.start(files, str(m_dir->filePath("scrivlet.ini")));
}

void DesktopTest::lookFromTheSettings_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("paper");
    QTest::newRow("no line on a light desktop") << QByteArray("") << false << 0 << 0xFFFFFF;
    QTest::newRow("light") << QByteArray("theme=light\r\n") << false << 0 << 0xFFFFFF;
    QTest::newRow("dark") << QByteArray("theme=dark\r\n") << true << theme::kDarkText
                          << theme::kDarkPaper;
    QTest::newRow("dark, a set background wins")
        << QByteArray("theme=dark\r\nbgcolor=4194304\r\n") << true << theme::kDarkText << 0x400000;
    QTest::newRow("dark, a set font colour wins")
        << QByteArray("theme=dark\r\nfontcolor=65535\r\n") << true << 0x00FFFF << theme::kDarkPaper;
    QTest::newRow("dark, highlighting off") << QByteArray("theme=dark\r\nhighlighting=off\r\n")
                                            << true << theme::kDarkText << theme::kDarkPaper;
}

void DesktopTest::lookFromTheSettings() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, dark);
    QFETCH(int, text);
    QFETCH(int, paper);
    const std::string doc = writeFile(*m_dir, "doc.vgs", "alpha beta\r\n");
    MainWindow* w = start(ini.toStdString(), {doc});
    EditorControl* editor = w->editor();
    QCOMPARE(w->desktop()->darkLook(), dark);
    QCOMPARE(editor->look().text, text);
    QCOMPARE(editor->look().paper, paper);
    // What the component draws, highlighting and margins included.
    const auto plain = editor->styleLook(editor->lexer() ? highlight::Plain : 0);
    QCOMPARE(plain.foreground, text);
    QCOMPARE(plain.background, paper);
    const auto numbers = editor->styleLook(33); // the line-number margin
    QCOMPARE(numbers.background, editor->look().marginPaper);
    QCOMPARE(numbers.background != paper, dark);
    if (editor->lexer()) {
        const auto comment = editor->styleLook(highlight::Comment);
        QCOMPARE(comment.background, paper);
        QVERIFY(theme::contrast(comment.foreground, paper) >= 4.5);
    }
    // The other windows follow; the help viewer keeps its own colours.
    const QColor infoBase = w->analysis()->infoWindow()->palette().color(QPalette::Base);
    QCOMPARE(theme::isLight(colourValue(infoBase)), !dark);
    HtmlView* help = w->contextHelp()->viewer()->itemView;
    QCOMPARE(help->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(w->compiler()->errorConsole()->reportView->palette().color(QPalette::Base),
             QColor(Qt::black));
    // The caret's line is a tint of the paper drawn, not of the settings' white.
    QVERIFY(theme::contrast(editor->currentLineColour(), paper) < 1.5);
    QVERIFY(theme::contrast(editor->currentLineColour(), text) >= 4.5);
    // The list of matches follows too.
    editor->selectRange(0, 5);
    w->action(Command::FindInIncludes)->trigger();
    QVERIFY(w->existingFindResults());
    const QColor found = w->existingFindResults()->list->palette().color(QPalette::Base);
    QCOMPARE(theme::isLight(colourValue(found)), !dark);
    QCOMPARE(w->existingFindResults()->list->topLevelItemCount(), 1);

    // The settings keep the colours as they were set, not the dark look's.
    QVERIFY(w->close());
    const std::string written = readFile(str(m_dir->filePath("scrivlet.ini")));
    QVERIFY(
        written.find("bgcolor=" + std::to_string(paper == theme::kDarkPaper ? 0xFFFFFF : paper)) !=
        std::string::npos);
    QVERIFY(written.find("fontcolor=" + std::to_string(text == theme::kDarkText ? 0 : text)) !=
            std::string::npos);
}

void DesktopTest::followsTheDesktopPalette() {
    MainWindow* w = start("");
    QVERIFY(!w->editor()->look().dark);
    QApplication::setPalette(DesktopFeatures::darkPalette());
    QTRY_VERIFY(w->editor()->look().dark);
    QCOMPARE(w->editor()->styleLook(highlight::Plain).background, theme::kDarkPaper);
    QApplication::setPalette(m_palette);
    QTRY_VERIFY(!w->editor()->look().dark);
    QCOMPARE(w->editor()->styleLook(highlight::Plain).background, 0xFFFFFF);

    // A line that chose the look keeps it.
    m_main.reset();
    w = start("theme=light\r\n");
    QApplication::setPalette(DesktopFeatures::darkPalette());
    QTest::qWait(50);
    QVERIFY(!w->editor()->look().dark);
    m_main.reset();
    QApplication::setPalette(m_palette);
}

void DesktopTest::themeLineAppliesOnSave_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark to light")
        << QByteArray("theme=dark") << QByteArray("theme=light") << false;
    QTest::newRow("dark to the desktop's") << QByteArray("theme=dark") << QByteArray("") << false;
    QTest::newRow("light to dark") << QByteArray("theme=light") << QByteArray("theme=dark") << true;
    QTest::newRow("the desktop's to dark") << QByteArray("") << QByteArray("theme=dark") << true;
}

void DesktopTest::themeLineAppliesOnSave() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, dark);
    // The settings file open as the document, saved with another line.
    writeFile(*m_dir, "scrivlet.ini", before.toStdString() + "\r\n");
    const std::string ini = str(m_dir->filePath("scrivlet.ini"));
    MainWindow* w = m_main.start({ini}, ini);
    QCOMPARE(w->desktop()->darkLook(), before.contains("dark"));
    w->editor()->replaceLines(0, 0, {after.toStdString()});
    w->action(Command::Save)->trigger();
    QTRY_VERIFY(!w->isModified());
    QCOMPARE(w->desktop()->darkLook(), dark);
    QCOMPARE(w->editor()->look().dark, dark);
    const QColor window = QApplication::palette().color(QPalette::Window);
    QCOMPARE(theme::isLight(colourValue(window)), !dark);
    // Following the desktop again is the desktop's own palette, not a light one of ours.
    if (after.isEmpty())
        QCOMPARE(window, m_palette.color(QPalette::Window));
}

void DesktopTest::printsToAFile() {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "setvariable(line" + std::to_string(i) + ") # a comment\r\n";
    const std::string doc = writeFile(*m_dir, "long.vgs", text);
    MainWindow* w = start("theme=dark\r\n", {doc});
    EditorPrinter& printer = w->desktop()->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = str(m_dir->filePath("out.pdf"));
    printer.setOutputFileName(QString::fromStdString(pdf));
    QVERIFY(w->desktop()->printNow());
    const std::string bytes = readFile(pdf);
    QVERIFY(bytes.rfind("%PDF", 0) == 0);
    QVERIFY2(pdfPages(bytes) >= 3, qPrintable(QString::number(pdfPages(bytes))));
    QCOMPARE(printer.headerText(2), QStringLiteral("long.vgs - page 2"));
    // Printed on white; the screen keeps its dark look.
    QVERIFY(w->editor()->look().dark);
    QCOMPARE(w->editor()->styleLook(highlight::Plain).background, theme::kDarkPaper);
    QCOMPARE(w->editor()->wholeText(), text);

    // An empty document prints too.
    w->newDocument();
    QVERIFY(w->desktop()->printNow());
    QCOMPARE(printer.headerText(1), QStringLiteral("untitled.vgs - page 1"));
}

void DesktopTest::printingFailureIsTold() {
    MainWindow* w = start("");
    w->editor()->loadText("text\r\n");
    EditorPrinter& printer = w->desktop()->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir->filePath("missing/dir/out.pdf"));
    QString told;
    whenModalAppears([&told](QWidget* m) {
        auto* box = qobject_cast<QMessageBox*>(m);
        QVERIFY(box);
        told = box->text();
        box->accept();
    });
    QVERIFY(!w->desktop()->printNow());
    QVERIFY(told.contains("could not be printed"));
}

void DesktopTest::printingCanBeTurnedOff() {
    MainWindow* w = start("");
    QAction* print = w->action(Command::Print);
    QAction* preview = w->action(Command::PrintPreview);
    QVERIFY(print && preview);
    QCOMPARE(print->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QCOMPARE(preview->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    QVERIFY(print->isVisible() && print->isEnabled() && preview->isEnabled());
    // The keys reach the commands from the text, past the component's own keys.
    for (const auto& [modifiers, dialog] :
         {std::pair{Qt::KeyboardModifiers(Qt::ControlModifier), "printdialog"},
          std::pair{Qt::ControlModifier | Qt::ShiftModifier, "printpreview"}}) {
        QString shown;
        whenModalAppears([&shown](QWidget* m) {
            shown = m->objectName();
            m->close();
        });
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w->editor(), Qt::Key_P, modifiers);
        QTRY_COMPARE(shown, QString::fromLatin1(dialog));
    }
    m_main.reset();
    w = start("printing=off\r\n");
    QVERIFY(!w->action(Command::Print)->isVisible());
    QVERIFY(!w->action(Command::Print)->isEnabled());
    QVERIFY(!w->action(Command::PrintPreview)->isEnabled());
}

void DesktopTest::droppedFilesOpen_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("onWindow"); // dropped on the status line, not the text
    QTest::addColumn<QString>("opened");
    QTest::newRow("one file on the text")
        << QByteArray() << QStringList{"a.vgs"} << false << "a.vgs";
    QTest::newRow("one file on the window")
        << QByteArray() << QStringList{"a.vgs"} << true << "a.vgs";
    QTest::newRow("several: the rest in editors of their own, twice is twice")
        << QByteArray() << QStringList{"a.vgs", "b.vgs", "a.vgs"} << false << "a.vgs";
    QTest::newRow("turned off") << QByteArray("dragdrop=off\r\n") << QStringList{"a.vgs"} << true
                                << "untitled.vgs";
}

void DesktopTest::droppedFilesOpen() {
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, files);
    QFETCH(bool, onWindow);
    QFETCH(QString, opened);
    writeFile(*m_dir, "a.vgs", "text of a\r\n");
    writeFile(*m_dir, "b.vgs", "text of b\r\n");
    // Stands in for the editors started for the further files.
    const std::string log = str(m_dir->filePath("started.txt"));
    const std::string editor =
        writeFile(*m_dir, "editor.sh", "#!/bin/sh\necho \"$@\" >> '" + log + "'\n");
    QFile::setPermissions(QString::fromStdString(editor), QFile::ReadOwner | QFile::ExeOwner);
    MainWindow* w = start(ini.toStdString());
    w->desktop()->setEditorProgram(editor);
    std::vector<std::string> paths;
    QStringList further;
    for (const QString& name : files) {
        paths.push_back(str(m_dir->filePath(name)));
        if (paths.size() > 1)
            further << QString::fromStdString("-- " + paths.back());
    }
    std::unique_ptr<QMimeData> mime(filesMime(paths));
    QWidget* target = onWindow ? static_cast<QWidget*>(w) : w->editor()->viewport();
    const bool taken =
        dropOn(target, mime.get(), onWindow ? QPoint(5, w->height() - 5) : QPoint(20, 10));
    QCOMPARE(taken, !ini.contains("off"));
    QTRY_COMPARE(QString::fromStdString(w->document()->name()), opened);
    QTRY_COMPARE(w->desktop()->editorLauncher().runningCount(), 0);
    // The editors run side by side: the order they write in is theirs.
    QStringList started;
    if (QFile::exists(QString::fromStdString(log)))
        started = QString::fromStdString(readFile(log)).split('\n', Qt::SkipEmptyParts);
    started.sort();
    further.sort();
    QCOMPARE(started, further);
    if (opened != "untitled.vgs")
        QCOMPARE(w->editor()->wholeText(), std::string("text of a\r\n"));
    QVERIFY(!w->isModified());
}

void DesktopTest::droppedNamesAreBytes() {
    // A Latin-1 name, not valid UTF-8, as a file manager sends it.
    const std::string name = writeFileNamed(*m_dir, "caf\xe9.vgs", "text\r\n");
    MainWindow* w = start("");
    QMimeData mime;
    const QByteArray encoded = QUrl::fromLocalFile(m_dir->path()).toEncoded() + "/caf%E9.vgs";
    mime.setData(QStringLiteral("text/uri-list"), "# a comment\r\n" + encoded + "\r\n");
    QCOMPARE(droppedFiles(&mime), std::vector<std::string>{name});
    QVERIFY(dropOn(w->editor()->viewport(), &mime));
    QTRY_COMPARE(w->document()->path(), name);
    QCOMPARE(w->editor()->wholeText(), std::string("text\r\n"));
    // A name that is not UTF-8 is beyond the temporary directory's removal.
    m_main.reset();
    QCOMPARE(::unlink(name.c_str()), 0);
}

void DesktopTest::dropAsksBeforeLosingChanges() {
    const std::string a = writeFile(*m_dir, "a.vgs", "text of a\r\n");
    MainWindow* w = start("");
    w->editor()->setFocus();
    QTest::keyClicks(w->editor(), "precious");
    QVERIFY(w->isModified());
    std::unique_ptr<QMimeData> mime(filesMime({a}));
    QString question;
    whenModalAppears([&question](QWidget* m) {
        question = m->findChild<QPlainTextEdit*>()->toPlainText();
        QVERIFY(clickButton(m, "cancel"));
    });
    QVERIFY(dropOn(w->editor()->viewport(), mime.get()));
    QTRY_VERIFY(!question.isEmpty());
    QVERIFY(question.contains("before you open a different one"));
    QCOMPARE(w->editor()->wholeText(), std::string("precious"));
    QVERIFY(w->isModified());

    whenModalAppears([](QWidget* m) { QVERIFY(clickButton(m, "nope")); });
    QVERIFY(dropOn(w->editor()->viewport(), mime.get()));
    QTRY_COMPARE(w->editor()->wholeText(), std::string("text of a\r\n"));
}

void DesktopTest::textDropStaysTheEditors() {
    MainWindow* w = start("");
    w->editor()->loadText("one two\r\n");
    auto* mime = new QMimeData;
    mime->setText(QStringLiteral("dropped "));
    std::unique_ptr<QMimeData> owner(mime);
    // The filter leaves it alone; the component takes it as text.
    QVERIFY(droppedFiles(mime).empty());
    dropOn(w->editor()->viewport(), mime, w->editor()->characterCell(0).center());
    QCOMPARE(w->editor()->wholeText(), std::string("dropped one two\r\n"));
    QCOMPARE(QString::fromStdString(w->document()->name()), QStringLiteral("untitled.vgs"));
}

void DesktopTest::completionBeforeAnyScan_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("expected"); // the text after Down and Enter
    QTest::newRow("the reference's items")
        << QByteArray() << QByteArray("setv") << QByteArray("setvariable");
    QTest::newRow("the reference not read at start")
        << QByteArray("startreference=off\r\n") << QByteArray("setv") << QByteArray();
    QTest::newRow("a word far from the caret")
        << QByteArray() << QByteArray("uniq") << QByteArray("uniquewordalpha");
    QTest::newRow("words of the document turned off")
        << QByteArray("documentwords=off\r\n") << QByteArray("uniq") << QByteArray();
    QTest::newRow("a word just typed")
        << QByteArray() << QByteArray("gammaray gam") << QByteArray("gammaray gammaray");
    QTest::newRow("a word just typed, words turned off")
        << QByteArray("documentwords=off\r\n") << QByteArray("gammaray gam") << QByteArray();
}

// The turns of the event loop that long work lets through paint the windows;
// the gathering of the document's words goes on once the work is over.
void DesktopTest::documentWordsWaitForLongWork() {
    const std::string doc = writeFile(*m_dir, "doc.vgs", "alpha beta\r\n");
    MainWindow* w = start({}, {doc});
    DocumentWords* words = w->desktop()->documentWords();
    words->setPause(0);
    QTRY_VERIFY(!words->isGathering());
    const size_t before = w->completionSource()->documentWordCount();
    {
        LongTask work(w, QStringLiteral("work"), false);
        w->editor()->setSelStart(0);
        QTest::keyClicks(w->editor(), "gammaray ");
        for (int i = 0; i < 20; ++i)
            work.step(0, 0);
        QTest::qWait(100);
        QVERIFY(words->isGathering());
        QCOMPARE(w->completionSource()->documentWordCount(), before);
    }
    QTRY_VERIFY(!words->isGathering());
    QCOMPARE(w->completionSource()->documentWordCount(), before + 1);
}

void DesktopTest::completionBeforeAnyScan() {
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, expected);
    writeFile(*m_dir, "help/cmdreference.html", kReference);
    // The word is far beyond the words the list takes from around the caret.
    const std::string filler(std::string(60, '-') + "\r\n");
    std::string text = "uniquewordalpha\r\n";
    while (text.size() < 4 * CompletionPopup::kNearby)
        text += filler;
    const std::string doc = writeFile(*m_dir, "doc.vgs", text);
    MainWindow* w =
        start("helpfiles=" + str(m_dir->filePath("help/")) + "\r\n" + ini.toStdString(), {doc});
    QTRY_VERIFY(!w->desktop()->readingReference());
    QTRY_VERIFY(!w->desktop()->documentWords()->isGathering());
    // Neither F1 nor F2 has been asked for.
    QVERIFY(!w->contextHelp()->hasViewer());
    QVERIFY(!w->analysis()->existingInfoWindow());

    EditorControl* editor = w->editor();
    editor->setFocus();
    editor->setSelStart(editor->textLength());
    QTest::keyClicks(editor, typed.constData());
    if (expected.isEmpty()) {
        QVERIFY(!w->completionPopup()->isShown());
        return;
    }
    QVERIFY(w->completionPopup()->isShown());
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(QByteArray::fromStdString(editor->wholeText()),
             QByteArray::fromStdString(text) + expected);
}

QTEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
