// The editing tools on a real editor control: blocks and block files, the
// transforms, find and replace, and the view options.
#include "features/edit/editingtools.h"
#include "features/edit/findreplacedialog.h"
#include "features/edit/fontpicker.h"
#include "logic/settings/namevaluelist.h"
#include "logic/text/lines.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"
#include "support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

using namespace std::string_literals;

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(blocks::Lines)

namespace {

// Picks `path` in the file dialog, then runs `afterwards` (still inside the
// dialog's event loop, before the command goes on with the file).
void chooseFile(const std::string& path, std::function<void()> afterwards = {}) {
    testsupport::whenModalAppears([path, afterwards](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(QString::fromStdString(path));
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        if (afterwards)
            afterwards();
    });
}

void cancelDialog() {
    testsupport::whenModalAppears([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
}

// Answers the next message box and keeps its text.
void answerMessageBox(std::shared_ptr<QString> text) {
    testsupport::whenModalAppears([text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        *text = box->text();
        box->accept();
    });
}

} // namespace

class TestEditingTools : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void blockLimit_data();
    void blockLimit();
    void transformInEditor_data();
    void transformInEditor();
    void transformsChain();
    void columnTransform_data();
    void columnTransform();
    void columnBlockLimit();
    void sortCollated_data();
    void sortCollated();
    void sortFoldsCaseBeyondAscii_data();
    void sortFoldsCaseBeyondAscii();

    void readIn_data();
    void readIn();
    void readInTooBig();
    void readInUnreadable();
    void readInCancelled();
    void writeOut_data();
    void writeOut();
    void writeOutUnwritable();
    void columnReadIn_data();
    void columnReadIn();
    void columnWriteOut_data();
    void columnWriteOut();
    void blockFilesNamedInBytes();

    void findNextWraps();
    void findNextSetsUpDownColumn();
    void findClickTakesTheSelection();
    void replaceOnlyOnExactSelection();
    void columnFindAndReplace();
    void replaceAllFromTheStart();
    void replaceAllInPiecesIsOneUndoStep();
    void replaceAllSameAsOneByOne_data();
    void replaceAllSameAsOneByOne();
    void replaceAllFoldsTheDocumentsLetters_data();
    void replaceAllFoldsTheDocumentsLetters();

    void wrapFlip();
    void fontApplyThenCancel();
    void fontChoices_data();
    void fontChoices();
    void fontStyleAndFamily_data();
    void fontStyleAndFamily();
    void backgroundColour();

private:
    void setDocument(const std::string& bytes, int64_t start = 0, int64_t length = 0);
    void runCommand(const QString& command);

    std::unique_ptr<QWidget> m_window;
    EditorControl* m_text = nullptr;
    NameValueList m_cur;
    EditorFileDialog* m_openDialog = nullptr;
    EditorFileDialog* m_saveDialog = nullptr;
    QAction* m_wrap = nullptr;
    QAction* m_undo = nullptr;
    std::vector<std::string> m_alerts;
    std::unique_ptr<EditingTools> m_tools;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestEditingTools::init() {
    m_window = std::make_unique<QWidget>();
    m_text = new EditorControl(m_window.get());
    m_openDialog = new EditorFileDialog(m_window.get(), EditorFileDialog::Open);
    m_saveDialog = new EditorFileDialog(m_window.get(), EditorFileDialog::Save);
    m_openDialog->setEditorFilter("all files|*.*");
    m_saveDialog->setEditorFilter("all files|*.*");
    m_wrap = new QAction("&wrap", m_window.get());
    m_undo = new QAction("&undo", m_window.get());
    m_dir = std::make_unique<QTemporaryDir>();
    m_cur.clear();
    m_cur.setValue("localdir", QFile::encodeName(m_dir->path()).toStdString() + "/");
    m_alerts.clear();
    m_tools = std::make_unique<EditingTools>(
        m_window.get(), *m_text, [this] { return m_cur.value("localdir"); }, *m_openDialog,
        *m_saveDialog, [this](const std::string& message) { m_alerts.push_back(message); }, m_wrap,
        m_undo);
    m_window->show();
}

void TestEditingTools::cleanup() {
    m_tools.reset();
    m_window.reset();
    m_dir.reset();
}

void TestEditingTools::setDocument(const std::string& bytes, int64_t start, int64_t length) {
    m_text->loadText(bytes);
    m_text->selectRange(start, length);
}

// Blocks ------------------------------------------------------------------------

void TestEditingTools::blockLimit_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("32,767 characters") << 32767 << true;
    QTest::newRow("32,768 characters") << 32768 << false;
}

void TestEditingTools::blockLimit() {
    QFETCH(int, size);
    QFETCH(bool, accepted);
    // Line breaks count as two characters.
    std::string doc;
    while (int(doc.size()) < size)
        doc += "line\r\n";
    doc.resize(size_t(size));
    setDocument(doc + "tail", 0, size);
    m_tools->indentBlock();
    if (accepted) {
        QVERIFY(m_alerts.empty());
        QCOMPARE(m_text->rangeText(0, 5), " line"s);
    } else {
        QCOMPARE(m_alerts, std::vector<std::string>{"unable to work with blocks bigger than 32k"});
        QCOMPARE(m_text->wholeText(), doc + "tail");
        QCOMPARE(m_text->selLength(), int64_t(size));
        QVERIFY(!m_text->canUndoNow());
    }
}

void TestEditingTools::transformInEditor_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<std::string>("document");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<std::string>("result");
    QTest::addColumn<int>("resultLength");

    const std::string doc = "  ab\r\n\r\n\tcd\r\n";
    for (const char* command : {"sort", "upper", "lower", "strip", "indent", "unindent"})
        QTest::addRow("%s, nothing selected", command) << command << doc << 3 << 0 << doc << 0;
    QTest::newRow("indent inside a line")
        << "indent" << doc << 3 << 7 << "  a b\r\n \r\n \tcd\r\n"s << 10;
    QTest::newRow("unindent whole lines")
        << "unindent" << doc << 0 << 13 << " ab\r\n\r\ncd\r\n"s << 11;
    QTest::newRow("strip whole lines") << "strip" << doc << 0 << 13 << "  ab\r\n\tcd\r\n"s << 11;
    QTest::newRow("upper inside a line") << "upper"
                                         << "abc\xe9"s << 1 << 3 << "aBC\xe9"s << 3;
    QTest::newRow("sort whole lines") << "sort"
                                      << "b\r\na\r\nc"s << 0 << 6 << "a\r\nb\r\nc"s << 6;
}

void TestEditingTools::runCommand(const QString& command) {
    const std::map<QString, void (EditingTools::*)()> commands = {
        {"sort", &EditingTools::sortBlock},     {"upper", &EditingTools::toUpperCase},
        {"lower", &EditingTools::toLowerCase},  {"strip", &EditingTools::stripBlanks},
        {"indent", &EditingTools::indentBlock}, {"unindent", &EditingTools::unindentBlock}};
    (m_tools.get()->*commands.at(command))();
}

void TestEditingTools::transformInEditor() {
    QFETCH(QString, command);
    QFETCH(std::string, document);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(std::string, result);
    QFETCH(int, resultLength);
    setDocument(document, start, length);
    int changes = 0;
    connect(m_text, &EditorControl::changed, this, [&changes] { ++changes; });

    runCommand(command);

    QCOMPARE(m_text->wholeText(), result);
    QCOMPARE(m_text->selStart(), int64_t(start));
    QCOMPARE(m_text->selLength(), int64_t(resultLength));
    if (length == 0) {
        QCOMPARE(changes, 0);
        QVERIFY(!m_text->canUndoNow());
    } else {
        // One undo step gives the text back.
        m_tools->undoLastEdit();
        QCOMPARE(m_text->wholeText(), document);
    }
}

void TestEditingTools::transformsChain() {
    // Each result stays selected, so the commands apply one after the other.
    setDocument("b\r\n\r\na\r\n", 0, 8);
    m_tools->stripBlanks();
    m_tools->sortBlock();
    m_tools->indentBlock();
    m_tools->toUpperCase();
    QCOMPARE(m_text->wholeText(), " A\r\n B\r\n"s);
    QCOMPARE(m_text->selLength(), int64_t(8));
    m_tools->undoLastEdit();
    QCOMPARE(m_text->wholeText(), " a\r\n b\r\n"s);
}

void TestEditingTools::columnTransform_data() {
    // The column is made with the keys from `start`; `columns` and `lines` as
    // in testsupport::selectColumn. The line commands leave the lines they
    // changed selected (resultLength); the case commands keep the column
    // (resultLength -1).
    QTest::addColumn<QString>("command");
    QTest::addColumn<std::string>("document");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("lines");
    QTest::addColumn<std::string>("result");
    QTest::addColumn<int>("resultLength");

    QTest::newRow("upper, the columns only")
        << "upper"
        << "one\r\ntwo\r\nsix\r\nend"s << 1 << 2 << 2 << "oNE\r\ntWO\r\nsIX\r\nend"s << -1;
    QTest::newRow("lower, column made up and left")
        << "lower"
        << "ONE\r\nTWO\r\nSIX\r\nEND"s << 13 << -2 << -2 << "One\r\nTwo\r\nSix\r\nEND"s << -1;
    QTest::newRow("upper over a short line")
        << "upper"
        << "one\r\nt\r\nsix\r\nend"s << 1 << 2 << 2 << "oNE\r\nt\r\nsIX\r\nend"s << -1;
    QTest::newRow("upper, column without width")
        << "upper"
        << "one\r\ntwo\r\nsix"s << 1 << 0 << 2 << "one\r\ntwo\r\nsix"s << -1;
    QTest::newRow("sort, whole lines")
        << "sort"
        << "two\r\nsix\r\none\r\nend"s << 1 << 2 << 2 << "one\r\nsix\r\ntwo\r\nend"s << 15;
    QTest::newRow("sort, down to the last line")
        << "sort"
        << "two\r\nsix\r\none"s << 1 << 2 << 2 << "one\r\nsix\r\ntwo"s << 13;
    QTest::newRow("strip, whole lines")
        << "strip"
        << "one\r\n  \r\nsix\r\nend"s << 1 << 2 << 2 << "one\r\nsix\r\nend"s << 10;
    QTest::newRow("indent, whole lines")
        << "indent"
        << "one\r\ntwo\r\nsix\r\nend"s << 1 << 2 << 2 << " one\r\n two\r\n six\r\nend"s << 18;
    QTest::newRow("indent, column without width")
        << "indent"
        << "one\r\ntwo\r\nsix\r\nend"s << 1 << 0 << 1 << " one\r\n two\r\nsix\r\nend"s << 12;
    QTest::newRow("unindent, whole lines")
        << "unindent"
        << "  one\r\n two\r\n  six\r\nend"s << 2 << 1 << 2 << " one\r\ntwo\r\n six\r\nend"s << 17;
}

void TestEditingTools::columnTransform() {
    QFETCH(QString, command);
    QFETCH(std::string, document);
    QFETCH(int, start);
    QFETCH(int, columns);
    QFETCH(int, lines);
    QFETCH(std::string, result);
    QFETCH(int, resultLength);
    setDocument(document);
    testsupport::selectColumn(*m_text, start, columns, lines);
    QVERIFY(m_text->columnSelection());
    const auto pieces = m_text->selectionPieces();

    runCommand(command);
    QVERIFY(m_alerts.empty());
    QCOMPARE(m_text->wholeText(), result);
    if (resultLength < 0) {
        QCOMPARE(m_text->selectionPieces(), pieces);
    } else {
        QVERIFY(!m_text->columnSelection());
        QCOMPARE(m_text->selStart(), int64_t(0));
        QCOMPARE(m_text->selLength(), int64_t(resultLength));
    }
    if (result == document) {
        QVERIFY(!m_text->canUndoNow());
    } else {
        m_tools->undoLastEdit();
        QCOMPARE(m_text->wholeText(), document);
    }
}

void TestEditingTools::columnBlockLimit() {
    // Three short pieces of lines that are too long for a block together.
    const std::string line(11000, 'x');
    const std::string doc = line + "\r\n" + line + "\r\n" + line;
    setDocument(doc);
    testsupport::selectColumn(*m_text, 0, 1, 2);
    const auto pieces = m_text->selectionPieces();
    m_tools->indentBlock();
    QCOMPARE(m_alerts, std::vector<std::string>{"unable to work with blocks bigger than 32k"});
    QCOMPARE(m_text->wholeText(), doc);
    QCOMPARE(m_text->selectionPieces(), pieces);
    m_tools->toUpperCase();
    QCOMPARE(m_alerts.size(), size_t(1));
    QCOMPARE(m_text->rangeText(0, 2), "Xx"s);
}

void TestEditingTools::sortCollated_data() {
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<std::string>("e_acute");
    QTest::addColumn<QLocale>("locale");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("8-bit document") << false << "\xe9"s << english;
    QTest::newRow("UTF-8 document") << true << "\xc3\xa9"s << english;
    QTest::newRow("C locale, UTF-8") << true << "\xc3\xa9"s << QLocale::c();
    QTest::newRow("C locale, 8-bit") << false << "\xe9"s << QLocale::c();
}

void TestEditingTools::sortCollated() {
    QFETCH(bool, utf8);
    QFETCH(std::string, e_acute);
    QFETCH(QLocale, locale);
    blocks::Lines lines = {"f", "B", e_acute, "a", "", "e", "A", "b"};
    sortLinesCollated(lines, utf8, locale);
    QCOMPARE(lines.size(), size_t(8));
    QCOMPARE(lines[0], ""s);
    // Case is ignored: "a" and "A" come together in either order, then the b's.
    QCOMPARE(QByteArray::fromStdString(lines[1]).toLower(), "a");
    QCOMPARE(QByteArray::fromStdString(lines[2]).toLower(), "a");
    QCOMPARE(QByteArray::fromStdString(lines[3]).toLower(), "b");
    QCOMPARE(QByteArray::fromStdString(lines[4]).toLower(), "b");
    // The accented letter sorts with its base letter and keeps its bytes.
    QCOMPARE(lines[5], "e"s);
    // The C locale orders by code point: the accented letter after "f".
    QCOMPARE(lines[6], locale == QLocale::c() ? "f"s : e_acute);
    QCOMPARE(lines[7], locale == QLocale::c() ? e_acute : "f"s);
}

void TestEditingTools::sortFoldsCaseBeyondAscii_data() {
    // Byte order would put capital E acute (C3 89) before the small one.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<blocks::Lines>("sorted");
    QTest::newRow("C locale, code points") << QLocale::c()
                                           << blocks::Lines{"ea", "Eb",
                                                            "\xc3\xa9"
                                                            "a",
                                                            "\xc3\x89"
                                                            "b"};
    QTest::newRow("English, accents after letters")
        << QLocale(QLocale::English, QLocale::UnitedStates)
        << blocks::Lines{"ea",
                         "\xc3\xa9"
                         "a",
                         "Eb",
                         "\xc3\x89"
                         "b"};
}

void TestEditingTools::sortFoldsCaseBeyondAscii() {
    QFETCH(QLocale, locale);
    blocks::Lines lines = {"\xc3\x89"
                           "b",
                           "\xc3\xa9"
                           "a",
                           "Eb", "ea"};
    sortLinesCollated(lines, true, locale);
    QTEST(lines, "sorted");
}

// Block files --------------------------------------------------------------------

void TestEditingTools::readIn_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<std::string>("inserted");
    QTest::newRow("CR LF, no break at the end") << "a\r\nb"s
                                                << "a\r\nb\r\n"s;
    QTest::newRow("LF only") << "a\nb\n"s
                             << "a\r\nb\r\n"s;
    QTest::newRow("CR only") << "a\rb"s
                             << "a\r\nb\r\n"s;
    QTest::newRow("binary with NUL") << "\0\x01\x80\xff\r\n\0"s
                                     << "\0\x01\x80\xff\r\n\0\r\n"s;
    QTest::newRow("empty file deletes the selection") << ""s
                                                      << ""s;
    std::string full(32767, 'x');
    QTest::newRow("exactly 32,767 bytes") << full << full + "\r\n";
}

void TestEditingTools::readIn() {
    QFETCH(std::string, bytes);
    QFETCH(std::string, inserted);
    const std::string path = testsupport::writeFile(*m_dir, "block.txt", bytes);
    setDocument("XselY", 1, 3);
    chooseFile(path);
    m_tools->readBlock();
    QVERIFY(m_alerts.empty());
    QCOMPARE(m_text->wholeText(), "X" + inserted + "Y");
    QCOMPARE(m_text->selStart(), int64_t(1));
    QCOMPARE(m_text->selLength(), int64_t(inserted.size()));
    QCOMPARE(m_cur.value("localdir"), QFile::encodeName(m_dir->path()).toStdString() + "/");
}

void TestEditingTools::readInTooBig() {
    const std::string path = testsupport::writeFile(*m_dir, "big.txt", std::string(32768, 'x'));
    setDocument("XselY", 1, 3);
    chooseFile(path);
    m_tools->readBlock();
    QCOMPARE(m_alerts, std::vector<std::string>{"unable to load a block bigger than 32k"});
    QCOMPARE(m_text->wholeText(), "XselY"s);
    QCOMPARE(m_text->selLength(), int64_t(3));
}

void TestEditingTools::readInUnreadable() {
    const std::string path = testsupport::writeFile(*m_dir, "gone.txt", "abc");
    setDocument("XselY", 1, 3);
    auto report = std::make_shared<QString>();
    // The file goes away between the choice and the read.
    chooseFile(path, [path, report] {
        QFile::remove(QString::fromStdString(path));
        answerMessageBox(report);
    });
    m_tools->readBlock();
    QCOMPARE(*report, QString::fromStdString("Cannot open file " + path + "."));
    QCOMPARE(m_text->wholeText(), "XselY"s);
    QCOMPARE(m_text->selStart(), int64_t(1));
    QCOMPARE(m_text->selLength(), int64_t(3));
    QVERIFY(!m_text->canUndoNow());
}

void TestEditingTools::readInCancelled() {
    setDocument("XselY", 1, 3);
    cancelDialog();
    m_tools->readBlock();
    QCOMPARE(m_text->wholeText(), "XselY"s);
    QVERIFY(!m_text->canUndoNow());
}

void TestEditingTools::writeOut_data() {
    QTest::addColumn<std::string>("document");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<std::string>("written");
    const std::string doc = "one\r\ntwo\r\nthree";
    QTest::newRow("inside a line") << doc << 5 << 2 << "tw\r\n"s;
    QTest::newRow("whole lines with their break") << doc << 0 << 10 << "one\r\ntwo\r\n\r\n"s;
    QTest::newRow("partial first and last lines") << doc << 1 << 11 << "ne\r\ntwo\r\nth\r\n"s;
    QTest::newRow("whole document") << doc << 0 << 15 << "one\r\ntwo\r\nthree\r\n"s;
    QTest::newRow("NUL bytes") << "a\0b\r\n\0"s << 0 << 6 << "a\0b\r\n\0\r\n"s;
    // The block file takes the document's line breaks.
    QTest::newRow("document with LF breaks") << "one\ntwo\nthree"s << 0 << 10 << "one\ntwo\n\n"s;
    QTest::newRow("document with CR breaks") << "one\rtwo\rthree"s << 1 << 11 << "ne\rtwo\rth\r"s;
    QTest::newRow("nothing selected") << doc << 3 << 0 << ""s;
}

void TestEditingTools::writeOut() {
    QFETCH(std::string, document);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(std::string, written);
    // An existing file is replaced without a question.
    const std::string path = testsupport::writeFile(*m_dir, "out.txt", "old contents");
    setDocument(document);
    if (length == int(document.size()))
        m_tools->selectAllText();
    else
        m_text->selectRange(start, length);
    chooseFile(path);
    m_tools->writeBlock();
    QCOMPARE(testsupport::readFile(path), written);
    QCOMPARE(m_text->wholeText(), toCrLf(document));
    QCOMPARE(m_text->selLength(), int64_t(length));
    QVERIFY(!m_text->canUndoNow());
}

void TestEditingTools::columnReadIn_data() {
    // The pieces go and the block goes in where the first one was.
    QTest::addColumn<int>("columns");
    QTest::addColumn<std::string>("result");
    QTest::newRow("column of two characters") << 2 << "oA\r\nB\r\n\r\nt\r\ns\r\nend"s;
    QTest::newRow("column without width") << 0 << "oA\r\nB\r\nne\r\ntwo\r\nsix\r\nend"s;
}

void TestEditingTools::columnReadIn() {
    QFETCH(int, columns);
    QFETCH(std::string, result);
    const std::string doc = "one\r\ntwo\r\nsix\r\nend";
    const std::string path = testsupport::writeFile(*m_dir, "block.txt", "A\nB");
    setDocument(doc);
    testsupport::selectColumn(*m_text, 1, columns, 2);
    chooseFile(path);
    m_tools->readBlock();
    QCOMPARE(m_text->wholeText(), result);
    QCOMPARE(m_text->selStart(), int64_t(1));
    QCOMPARE(m_text->selLength(), int64_t(6));
    m_tools->undoLastEdit();
    QCOMPARE(m_text->wholeText(), doc);
}

void TestEditingTools::columnWriteOut_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("columns");
    QTest::addColumn<std::string>("written");
    // Pieces one to a line, as a block file always ends with a line break.
    QTest::newRow("column of two characters") << 1 << 2 << "ne\r\n\r\nix\r\n"s;
    QTest::newRow("column made leftwards") << 3 << -2 << "ne\r\n\r\nix\r\n"s;
    QTest::newRow("column without width") << 1 << 0 << "\r\n\r\n\r\n"s;
}

void TestEditingTools::columnWriteOut() {
    QFETCH(int, start);
    QFETCH(int, columns);
    QFETCH(std::string, written);
    const std::string doc = "one\r\nt\r\nsix\r\nend";
    const std::string path = testsupport::writeFile(*m_dir, "out.txt", "old contents");
    setDocument(doc);
    testsupport::selectColumn(*m_text, start, columns, 2);
    const auto pieces = m_text->selectionPieces();
    chooseFile(path);
    m_tools->writeBlock();
    QCOMPARE(testsupport::readFile(path), written);
    QCOMPARE(m_text->wholeText(), doc);
    QCOMPARE(m_text->selectionPieces(), pieces);
}

void TestEditingTools::writeOutUnwritable() {
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    const std::string dir = QFile::encodeName(m_dir->filePath("sub")).toStdString();
    const std::string path = dir + "/out.txt";
    setDocument("abc", 0, 2);
    auto report = std::make_shared<QString>();
    // The directory goes away between the choice and the write.
    chooseFile(path, [dir, report] {
        QVERIFY(QDir().rmdir(QString::fromStdString(dir)));
        answerMessageBox(report);
    });
    m_tools->writeBlock();
    QCOMPARE(*report, QString::fromStdString("Cannot create file " + path + "."));
    QVERIFY(!QFile::exists(QString::fromStdString(path)));
    QCOMPARE(m_text->wholeText(), "abc"s);
    QCOMPARE(m_text->selLength(), int64_t(2));
}

// Find and replace -------------------------------------------------------------------

void TestEditingTools::findNextWraps() {
    setDocument("Word word\r\nword", 15);
    FindReplaceDialog& finder = m_tools->finder();
    finder.findEdit->setText("word");
    // From the end of the text the search goes on at the start, case ignored.
    m_tools->findNext();
    QCOMPARE(m_text->selStart(), int64_t(0));
    QCOMPARE(m_text->selLength(), int64_t(4));
    finder.findNextButton->click();
    QCOMPARE(m_text->selStart(), int64_t(5));
    finder.matchCaseBox->setChecked(true);
    finder.findNextButton->click();
    QCOMPARE(m_text->selStart(), int64_t(11));
    m_tools->findNext();
    QCOMPARE(m_text->selStart(), int64_t(5));
}

void TestEditingTools::findNextSetsUpDownColumn() {
    setDocument("abcdefgh\r\nij\r\nklmnopqr\r\nstuvwxyz");
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(m_text, Qt::Key_Right);
    m_tools->finder().findEdit->setText("lm");
    m_tools->findNext();
    QCOMPARE(m_text->caretColumn(), 3);
    QTest::keyClick(m_text, Qt::Key_Down);
    QCOMPARE(m_text->caretLine(), 3);
    QCOMPARE(m_text->caretColumn(), 3);
}

void TestEditingTools::findClickTakesTheSelection() {
    setDocument("abc def", 4, 3);
    FindReplaceDialog& finder = m_tools->finder();
    m_tools->showFind();
    QVERIFY(finder.isVisible());
    QVERIFY(!finder.isModal());
    QCOMPARE(finder.findText(), QString("def"));
    m_text->selectRange(1, 0);
    finder.close();
    m_tools->showFind();
    QCOMPARE(finder.findText(), QString("def"));
    // An empty find text finds nothing and changes nothing.
    finder.findEdit->clear();
    finder.replaceEdit->setText("x");
    m_tools->findNext();
    m_tools->replaceFound();
    QCOMPARE(m_text->selStart(), int64_t(1));
    QCOMPARE(m_text->wholeText(), "abc def"s);
}

void TestEditingTools::replaceOnlyOnExactSelection() {
    setDocument("Word word");
    FindReplaceDialog& finder = m_tools->finder();
    finder.findEdit->setText("word");
    finder.replaceEdit->setText("X");
    m_tools->findNext();
    QCOMPARE(m_text->selStart(), int64_t(0));
    // "Word" was found case-blind, but replace wants the find text exactly.
    finder.replaceButton->click();
    QCOMPARE(m_text->wholeText(), "Word word"s);
    finder.findNextButton->click();
    finder.replaceButton->click();
    QCOMPARE(m_text->wholeText(), "Word X"s);
    QCOMPARE(m_text->selStart(), int64_t(6));
    QCOMPARE(m_text->selLength(), int64_t(0));
    finder.replaceButton->click();
    QCOMPARE(m_text->wholeText(), "Word X"s);
}

void TestEditingTools::columnFindAndReplace() {
    // The find text is the first piece that holds text; replace changes each
    // piece that is the find text.
    const std::string doc = "ab\r\nb foo\r\nc fox\r\nd foo\r\nfoo";
    setDocument(doc);
    testsupport::selectColumn(*m_text, 2, 3, 3);
    QCOMPARE(m_text->selectionPieces().size(), size_t(4));
    FindReplaceDialog& finder = m_tools->finder();
    m_tools->showFind();
    QCOMPARE(finder.findText(), QString("foo"));
    finder.replaceEdit->setText("bar\n");
    finder.replaceButton->click();
    QCOMPARE(m_text->wholeText(), "ab\r\nb bar\r\n\r\nc fox\r\nd bar\r\n\r\nfoo"s);
    // The caret after the last replacement, so find next goes on from there.
    QCOMPARE(m_text->selStart(), int64_t(27));
    QCOMPARE(m_text->selLength(), int64_t(0));
    m_tools->undoLastEdit();
    QCOMPARE(m_text->wholeText(), doc);

    // No piece is the find text: nothing changes.
    testsupport::selectColumn(*m_text, 5, 2, 2);
    finder.replaceButton->click();
    QCOMPARE(m_text->wholeText(), doc);
    QVERIFY(m_text->columnSelection());
}

void TestEditingTools::replaceAllFromTheStart() {
    setDocument("cat a cat\r\ncat", 12, 2);
    FindReplaceDialog& finder = m_tools->finder();
    finder.findEdit->setText("cat");
    finder.replaceEdit->setText("concat");
    int changes = 0;
    connect(m_text, &EditorControl::changed, this, [&changes] { ++changes; });
    finder.replaceAllButton->click();
    QCOMPARE(m_text->wholeText(), "concat a concat\r\nconcat"s);
    QCOMPARE(m_text->selStart(), int64_t(23));
    QCOMPARE(m_text->selLength(), int64_t(0));
    QVERIFY(changes >= 1);
    // One undo step.
    m_tools->undoLastEdit();
    QCOMPARE(m_text->wholeText(), "cat a cat\r\ncat"s);
}

void TestEditingTools::replaceAllInPiecesIsOneUndoStep() {
    std::string far;
    while (far.size() < (3 << 20))
        far += "\r\nbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
    const std::string doc = "cat" + far + " cat" + far + " cat cat\r\n";
    setDocument(doc, 0, 0);
    FindReplaceDialog& finder = m_tools->finder();
    finder.findEdit->setText("cat");
    finder.replaceEdit->setText("dog");
    finder.replaceAllButton->click();
    QCOMPARE(m_text->wholeText(), "dog" + far + " dog" + far + " dog dog\r\n");
    m_tools->undoLastEdit();
    QCOMPARE(m_text->wholeText(), doc);
}

void TestEditingTools::replaceAllFoldsTheDocumentsLetters_data() {
    QTest::addColumn<std::string>("document");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<std::string>("result");
    // An 8-bit document is one that is not UTF-8.
    QTest::newRow("UTF-8") << "\xc3\xa9 \xc3\x89 e"s << QString("É") << QString("ê")
                           << "\xc3\xaa \xc3\xaa e"s;
    QTest::newRow("8-bit") << "\xe9 \xc9 e"s << QString("É") << QString("ê") << "\xea \xea e"s;
    QTest::newRow("8-bit, find text it cannot hold")
        << "a?b \xe9"s << QString("€") << QString("x") << "a?b \xe9"s;
    QTest::newRow("8-bit, replace text it cannot hold")
        << "a?b \xe9"s << QString("?") << QString("€") << "a?b \xe9"s;
    QTest::newRow("UTF-8, the euro sign")
        << "\xe2\x82\xac?"s << QString("€") << QString("?") << "??"s;
}

void TestEditingTools::replaceAllFoldsTheDocumentsLetters() {
    QFETCH(std::string, document);
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(std::string, result);
    setDocument(document);
    FindReplaceDialog& finder = m_tools->finder();
    finder.findEdit->setText(find);
    finder.replaceEdit->setText(replace);
    finder.replaceAllButton->click();
    QCOMPARE(m_text->wholeText(), result);
    if (result == document) {
        // Find next finds nothing either when it cannot be written.
        m_text->selectRange(0, 0);
        finder.findNextButton->click();
        QCOMPARE(m_text->selLength() > 0, find == "?");
    }
}

void TestEditingTools::replaceAllSameAsOneByOne_data() {
    QTest::addColumn<std::string>("document");
    QTest::addColumn<std::string>("find");
    QTest::addColumn<std::string>("replace");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");

    const std::string words = "cat Cat concat cat_ cat-cat cat.cat\r\ncat";
    QTest::newRow("plain") << words << "cat"s
                           << "dog"s << false << false;
    QTest::newRow("match case") << words << "Cat"s
                                << "x"s << true << false;
    QTest::newRow("whole words") << words << "cat"s
                                 << "dog"s << false << true;
    QTest::newRow("whole words, empty replacement") << words << "cat"s
                                                    << ""s << false << true;
    QTest::newRow("whole word next to a replacement") << "a-a-a- a-"s
                                                      << "a-"s
                                                      << "b"s << false << true;
    QTest::newRow("whole word, punctuation replacement") << "-a-a"s
                                                         << "-a"s
                                                         << "+"s << false << true;
    QTest::newRow("replacement with the find text") << words << "cat"s
                                                    << "cats"s << false << false;
    QTest::newRow("across line breaks") << words << "\r\ncat"s
                                        << "|"s << false << false;
    QTest::newRow("find ends in CR") << words << "cat\r"s
                                     << "|"s << false << false;
    QTest::newRow("replacement with line breaks") << words << " "s
                                                  << "\n"s << false << false;
    QTest::newRow("UTF-8, letters beyond ASCII")
        << "\xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89 \xc3\xa9t\xc3\xa9"s
        << "\xc3\xa9t\xc3\xa9"s
        << "x"s << false << false;
    QTest::newRow("UTF-8, Kelvin sign folds to k") << "k \xe2\x84\xaa K k"s
                                                   << "k"s
                                                   << "m"s << false << false;
    QTest::newRow("UTF-8, whole words with letters beyond ASCII")
        << "\xe2\x84\xaa-k-k k_ \xc3\xa9s-\xc3\x89S"s
        << "k-"s
        << "m"s << false << true;
    // Changed a piece of a few megabytes at a time.
    std::string far;
    while (far.size() < (3 << 20))
        far += "\r\nbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
    QTest::newRow("matches megabytes apart") << "cat" + far + "cat" + far + "cat cat"
                                             << "cat"s
                                             << "dog\n"s << false << false;
    QTest::newRow("8-bit, bytes above 127") << "\xe9t\xe9 \xc9T\xc9"s
                                            << "\xe9t\xe9"s
                                            << "x"s << false << false;
}

void TestEditingTools::replaceAllSameAsOneByOne() {
    QFETCH(std::string, document);
    QFETCH(std::string, find);
    QFETCH(std::string, replace);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    FindOptions options;
    options.findText = find;
    options.replaceText = replace;
    options.matchCase = matchCase;
    options.wholeWord = wholeWord;

    setDocument(document, 2, 1);
    EditorFindTarget target(*m_text);
    const int64_t expectedCount = findreplace::replaceAllOneByOne(target, options);
    const std::string expected = m_text->wholeText();
    const int64_t caret = m_text->selStart();
    QVERIFY(expectedCount > 0);

    setDocument(document, 2, 1);
    QCOMPARE(findreplace::replaceAll(target, options), expectedCount);
    QCOMPARE(m_text->wholeText(), expected);
    QCOMPARE(m_text->selStart(), caret);
    QCOMPARE(m_text->selLength(), int64_t(0));
}

// View options ----------------------------------------------------------------------------

void TestEditingTools::wrapFlip() {
    setDocument("some text");
    QVERIFY(!m_text->wrapping());
    m_tools->toggleWrap();
    QVERIFY(m_text->wrapping());
    QVERIFY(m_wrap->isChecked());
    m_tools->toggleWrap();
    QVERIFY(!m_text->wrapping());
    QVERIFY(!m_wrap->isChecked());
    QCOMPARE(m_text->wholeText(), "some text"s);
}

void TestEditingTools::fontApplyThenCancel() {
    EditorFont font;
    font.size = 9;
    m_text->setEditorFont(font);
    int sizeAfterApply = -1;
    testsupport::whenModalAppears([this, &sizeAfterApply](QWidget* w) {
        auto* picker = qobject_cast<FontPicker*>(w);
        QVERIFY(picker);
        QCOMPARE(picker->sizeEdit->text(), QString("9"));
        picker->sizeEdit->setText("14");
        picker->applyButton->click();
        sizeAfterApply = m_text->editorFont().size;
        picker->sizeEdit->setText("20");
        picker->reject();
    });
    m_tools->chooseFont();
    QCOMPARE(sizeAfterApply, 14);
    QCOMPARE(m_text->editorFont().size, 14);
}

void TestEditingTools::fontChoices_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("stored");
    QTest::newRow("size 0") << "0" << 0;
    QTest::newRow("size 5000") << "5000" << 5000;
    QTest::newRow("size 12") << "12" << 12;
}

void TestEditingTools::fontChoices() {
    QFETCH(QString, size);
    QFETCH(int, stored);
    EditorFont font;
    font.name = "Fixedsys";
    m_text->setEditorFont(font);
    testsupport::whenModalAppears([size](QWidget* w) {
        auto* picker = qobject_cast<FontPicker*>(w);
        QVERIFY(picker);
        picker->sizeEdit->setText(size);
        picker->underlineBox->setChecked(true);
        picker->strikeoutBox->setChecked(true);
        picker->colourBox->setCurrentIndex(picker->colourBox->findText("Red"));
        picker->accept();
    });
    m_tools->chooseFont();
    const EditorFont chosen = m_text->editorFont();
    QCOMPARE(chosen.size, stored);
    QCOMPARE(chosen.name, "Fixedsys"s); // not installed: the name is kept
    QVERIFY(chosen.underline);
    QVERIFY(chosen.strikeout);
    QCOMPARE(chosen.color, 0x0000FF);
}

void TestEditingTools::fontStyleAndFamily_data() {
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("next"); // the style picked then
    QTest::newRow("regular") << false << false << "Regular"
                             << "Italic";
    QTest::newRow("italic") << false << true << "Italic"
                            << "Bold";
    QTest::newRow("bold") << true << false << "Bold"
                          << "Bold Italic";
    QTest::newRow("bold italic") << true << true << "Bold Italic"
                                 << "Regular";
}

void TestEditingTools::fontStyleAndFamily() {
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, shown);
    QFETCH(QString, next);
    EditorFont font;
    font.name = "Fixedsys";
    font.bold = bold;
    font.italic = italic;
    font.color = 0x123456; // not in the list
    m_text->setEditorFont(font);
    auto picked = std::make_shared<QString>();
    testsupport::whenModalAppears([shown, next, picked](QWidget* w) {
        auto* picker = qobject_cast<FontPicker*>(w);
        QVERIFY(picker);
        QCOMPARE(picker->styleBox->currentText(), shown);
        QCOMPARE(picker->colourBox->currentData().toInt(), 0x123456);
        picker->styleBox->setCurrentIndex(picker->styleBox->findText(next));
        // Another family than the one shown for the missing face.
        QFontComboBox* families = picker->familyBox;
        QVERIFY(families->count() >= 2);
        families->setCurrentIndex(families->currentIndex() == 0 ? 1 : 0);
        *picked = families->currentFont().family();
        picker->accept();
    });
    m_tools->chooseFont();
    const EditorFont chosen = m_text->editorFont();
    QCOMPARE(chosen.name, picked->toStdString());
    QCOMPARE(chosen.bold, next.startsWith("Bold"));
    QCOMPARE(chosen.italic, next.endsWith("Italic"));
    QCOMPARE(chosen.color, 0x123456);
    QCOMPARE(chosen.size, 9);
}

void TestEditingTools::backgroundColour() {
    m_text->setBackgroundColour(0x123456);
    auto shown = std::make_shared<QColor>();
    testsupport::whenModalAppears([shown](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        QVERIFY(dialog);
        *shown = dialog->currentColor();
        dialog->setCurrentColor(QColor(1, 2, 3));
        dialog->accept();
    });
    m_tools->chooseBackgroundColour();
    QCOMPARE(*shown, QColor(Qt::white));
    QCOMPARE(m_text->backgroundColour(), 1 + 256 * 2 + 65536 * 3);

    // The next time it opens on the colour chosen last; cancel changes nothing.
    testsupport::whenModalAppears([shown](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        *shown = dialog->currentColor();
        dialog->setCurrentColor(QColor(9, 9, 9));
        dialog->reject();
    });
    m_tools->chooseBackgroundColour();
    QCOMPARE(*shown, QColor(1, 2, 3));
    QCOMPARE(m_text->backgroundColour(), 1 + 256 * 2 + 65536 * 3);
}

void TestEditingTools::blockFilesNamedInBytes() {
    // Latin-1 names, chosen in the dialog as it shows them.
    const std::string in = testsupport::writeFileNamed(*m_dir, "in\xe9.txt", "read");
    const std::string out = testsupport::writeFileNamed(*m_dir, "out\xe9.txt", "old contents");
    setDocument("XselY", 1, 3);
    chooseFile(QFile::decodeName(in.c_str()).toStdString());
    m_tools->readBlock();
    QCOMPARE(m_text->wholeText(), "Xread\r\nY"s);

    m_text->selectRange(1, 4);
    chooseFile(QFile::decodeName(out.c_str()).toStdString());
    m_tools->writeBlock();
    const std::string written = testsupport::readFile(out);
    const int files = testsupport::countFiles(*m_dir);
    // QTemporaryDir cannot remove names it cannot hold.
    std::filesystem::remove_all(QFile::encodeName(m_dir->path()).toStdString());
    QCOMPARE(written, "read\r\n"s);
    QCOMPARE(files, 2);
}

QTEST_MAIN(TestEditingTools)
#include "tst_editingtools.moc"
