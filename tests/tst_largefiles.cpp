// Large and strange documents through the real main window: each is opened,
// scanned, jumped through, searched and saved. A file with CR LF line breaks
// comes back byte for byte; any other comes back with CR LF line breaks and
// no other byte changed.
#include "app/mainwindow.h"
#include "document/document.h"
#include "features/analysis/scriptanalysis.h"
#include "features/analysis/scriptinfowindow.h"
#include "logic/text/lines.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

namespace {

std::string str(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

std::string fileBytes(const QString& path) {
    std::string bytes;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        bytes.resize(size_t(f.size()));
        bytes.resize(size_t(std::max<qint64>(f.read(bytes.data(), qint64(bytes.size())), 0)));
    }
    return bytes;
}

// Compares without printing megabytes when they differ.
bool sameBytes(std::string_view a, std::string_view b) {
    return a.size() == b.size() && a == b;
}

// What a generated file is, and what the editor must make of it.
struct GeneratedFile {
    std::string original; // the bytes on disk
    std::string loaded;   // the text the editor holds: CR LF line breaks
    int lineCount = 0;
    std::string lastLine;
    std::string needle;
    int64_t needleAt = -1;
};

void writeInChunks(const QString& path, const std::string& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write the document");
    const size_t chunk = 1 << 20;
    for (size_t at = 0; at < bytes.size(); at += chunk)
        f.write(bytes.data() + at, qint64(std::min(chunk, bytes.size() - at)));
}

GeneratedFile describe(std::string bytes, const std::string& needle) {
    GeneratedFile d;
    d.original = std::move(bytes);
    d.loaded = isCrLfOnly(d.original) ? d.original : toCrLf(d.original);
    // The line count leaves out an empty last line.
    const size_t n = d.loaded.size();
    size_t breaks = 0;
    for (size_t at = d.loaded.find("\r\n"); at != std::string::npos;
         at = d.loaded.find("\r\n", at + 2))
        ++breaks;
    const bool endsWithBreak = n >= 2 && d.loaded.compare(n - 2, 2, "\r\n") == 0;
    d.lineCount = int(breaks) + (endsWithBreak || n == 0 ? 0 : 1);
    const size_t end = endsWithBreak ? n - 2 : n;
    const size_t previous = end == 0 ? std::string::npos : d.loaded.rfind("\r\n", end - 1);
    const size_t begin = previous == std::string::npos ? 0 : previous + 2;
    d.lastLine = d.loaded.substr(begin, end - begin);
    d.needle = needle;
    d.needleAt = int64_t(d.loaded.find(needle));
    return d;
}

// A script of about 100 MB: a few declarations and an include that is not
// there, then long lines of code and comment.
std::string largeScript() {
    const std::string head = "include, absent.vgi\r\nglobal variable (1, score)\r\n"
                             "define constant (10, max hp)\r\nscript, main, begin\r\n";
    std::string filler = "  set x (x, 1) # ";
    filler += std::string(1024 - filler.size() - 2, '-') + "\r\n";
    const std::string tail = "  marker near the end\r\nend\r\n";
    std::string bytes;
    bytes.reserve(head.size() + 100 * 1024 * filler.size() + tail.size());
    bytes += head;
    for (int i = 0; i < 100 * 1024; ++i)
        bytes += filler;
    bytes += tail;
    return bytes;
}

const char kMixed[] = "a\rb\nc\r\ndefine constant (3, mixed)\n\rlast\0\x80";

} // namespace

Q_DECLARE_METATYPE(std::string)

class LargeFilesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openScanJumpSearchSave_data();
    void openScanJumpSearchSave();

private:
    // Recovery copies of this run only, whatever other runs left behind.
    QTemporaryDir m_state;
    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindowFixture m_main;
};

void LargeFilesTest::initTestCase() {
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
}

void LargeFilesTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

void LargeFilesTest::cleanup() {
    m_main.reset();
    m_dir.reset();
}

void LargeFilesTest::openScanJumpSearchSave_data() {
    QTest::addColumn<QString>("kind");
    // The declaration the scan must find: list, name, value ("" for none).
    QTest::addColumn<QString>("list");
    QTest::addColumn<std::string>("name");
    QTest::addColumn<std::string>("value");
    // Whether the script names an include file that is not there.
    QTest::addColumn<bool>("missingInclude");
    QTest::newRow("100 MB script")
        << "large"
        << "globals" << std::string("1") << std::string("(score)") << true;
    QTest::newRow("5 MB single line")
        << "longline"
        << "globals" << std::string("7") << std::string("(wide)") << false;
    QTest::newRow("only NUL bytes") << "nul"
                                    << "" << std::string() << std::string() << false;
    QTest::newRow("invalid UTF-8")
        << "latin"
        << "globals" << std::string("2") << std::string("(caf\xe9)") << true;
    QTest::newRow("mixed CR, LF and CR LF")
        << "mixed"
        << "constants" << std::string("mixed") << std::string("3") << false;
}

void LargeFilesTest::openScanJumpSearchSave() {
    QFETCH(QString, kind);
    QFETCH(QString, list);
    QFETCH(std::string, name);
    QFETCH(std::string, value);
    QFETCH(bool, missingInclude);

    GeneratedFile d;
    if (kind == "large")
        d = describe(largeScript(), "marker near the end");
    else if (kind == "longline")
        d = describe("global variable (7, wide) " + std::string(5 * 1024 * 1024, 'w') +
                         " tail marker",
                     "tail marker");
    else if (kind == "nul")
        d = describe(std::string(64 * 1024, '\0'), std::string(3, '\0'));
    else if (kind == "latin")
        d = describe("include, gone.vgi\r\nglobal variable (2, caf\xe9)\r\n\xff\xfe\x80\x81 "
                     "text\r\nlast \xc3\x28 line",
                     "\xff\xfe\x80");
    else
        d = describe(std::string(kMixed, sizeof kMixed - 1), "mixed");
    const QString path = m_dir->filePath("doc.vgs");
    writeInChunks(path, d.original);

    m_main.start(std::vector<std::string>{}, str(m_dir->filePath("scrivlet.ini")));
    MainWindow* w = m_main.get();

    // Open.
    w->openDialog()->setFileName(str(path));
    w->openChosenFile();
    QCOMPARE(w->document()->name(), std::string("doc.vgs"));
    QCOMPARE(w->isModified(), false);
    QVERIFY(sameBytes(w->editor()->textView(), d.loaded));
    QCOMPARE(w->editor()->lineCount(), d.lineCount);

    // Scan; an include that is not there is asked for, and the question closed.
    QString asked;
    if (missingInclude)
        whenModalAppears([&](QWidget* dialog) {
            asked = dialog->windowTitle();
            closeWindow(dialog);
        });
    w->analysis()->showScriptInfo();
    if (missingInclude)
        QVERIFY2(asked.startsWith("Where is the include file "), qPrintable(asked));
    QVERIFY(w->analysis()->infoWindow()->isVisible());
    const DeclarationLists& lists = w->analysis()->lists();
    if (list == "globals")
        QCOMPARE(lists.globals.value(name), value);
    else if (list == "constants")
        QCOMPARE(lists.constants.value(name), value);
    else
        QCOMPARE(lists.globals.count() + lists.constants.count() + lists.scripts.count(), 0);
    QCOMPARE(w->isModified(), false);
    // Jump to the last line, selecting it.
    const int last = d.lineCount - 1;
    w->jumpToLine(0, last, w->document()->path(), true);
    QCOMPARE(w->editor()->caretLine(), last);
    QVERIFY(sameBytes(w->editor()->selectedText(), d.lastLine));

    // Search from the start.
    QCOMPARE(w->editor()->findText(d.needle, 0, w->editor()->textLength(), true, false),
             d.needleAt);

    // Save: the same bytes for a CR LF file; CR LF line breaks otherwise.
    w->action(Command::Save)->trigger();
    QCOMPARE(w->isModified(), false);
    const std::string saved = fileBytes(path);
    QVERIFY(sameBytes(saved, d.loaded));
    if (kind != "mixed")
        QVERIFY(sameBytes(saved, d.original));
}

QTEST_MAIN(LargeFilesTest)
#include "tst_largefiles.moc"
