// The document on its own: its name kept as bytes, open and save with the
// errors they return, the line breaks a save gives back, and its signals.
#include "document/document.h"
#include "logic/text/linebreaks.h"
#include "platform/editorcontrol.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

namespace {
// Document takes paths as the file system's bytes, so Qt's strings are encoded before they are
// passed or compared.
std::string str(const QString& s) {
    return QFile::encodeName(s).toStdString();
}
} // namespace

class TestDocument : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pathSplitsIntoDirectoryAndName_data();
    void pathSplitsIntoDirectoryAndName();
    void saveGivesTheFileItsOwnLineBreaks_data();
    void saveGivesTheFileItsOwnLineBreaks();
    void missingFileKeepsTheNewName();
    void unreadableFileGivesThePreviousNameBack();
    void namedRunsBeforeTheFileIsRead();
    void failedSaveKeepsTheChanges();
    void clearStartsUntitledInTheSameDirectory();
    void signalsOnlyForChanges();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EditorControl> m_editor;
    std::unique_ptr<Document> m_document;
};

void TestDocument::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_editor = std::make_unique<EditorControl>();
    m_document = std::make_unique<Document>(*m_editor);
}

// The reverse of init(): the document goes first because it was built on a reference to the
// editor, and the directory last, when nothing uses its files any more.
void TestDocument::cleanup() {
    m_document.reset();
    m_editor.reset();
    m_dir.reset();
}

// The split is at the last slash, which stays with the directory, so directory plus name gives the
// path again. The columns are byte arrays because a QString could not carry bytes such as FF FE
// unchanged.
void TestDocument::pathSplitsIntoDirectoryAndName_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("directory");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("file") << QByteArray("/home/me/game.vgs") << QByteArray("/home/me/")
                          << QByteArray("game.vgs");
    QTest::newRow("at the root") << QByteArray("/game.vgs") << QByteArray("/")
                                 << QByteArray("game.vgs");
    QTest::newRow("directory only")
        << QByteArray("/home/me/") << QByteArray("/home/me/") << QByteArray();
    // Names that are not valid UTF-8 stay the file system's bytes.
    QTest::newRow("bytes") << QByteArray("/d\xe9j\xe0/n\xff\xfe.vgs") << QByteArray("/d\xe9j\xe0/")
                           << QByteArray("n\xff\xfe.vgs");
}

void TestDocument::pathSplitsIntoDirectoryAndName() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, directory);
    QFETCH(QByteArray, name);
    QSignalSpy renamed(m_document.get(), &Document::identityChanged);
    m_document->setPath(path.toStdString());
    QCOMPARE(m_document->directory(), directory.toStdString());
    QCOMPARE(m_document->name(), name.toStdString());
    QCOMPARE(m_document->path(), path.toStdString());
    // Directory and name change together but are announced once, so a listener does not see a
    // half-changed path.
    QCOMPARE(renamed.count(), 1);
}

void TestDocument::saveGivesTheFileItsOwnLineBreaks_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("style");
    QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\n") << int(LineBreakStyle::CrLf);
    // An empty line and no break at the end: the save must neither drop the first nor add the
    // second.
    QTest::newRow("LF") << QByteArray("one\ntwo\n\nthree") << int(LineBreakStyle::Lf);
    QTest::newRow("CR") << QByteArray("one\rtwo\r") << int(LineBreakStyle::Cr);
}

// Opens a file, then saves it under a second name and compares the bytes. The break style is taken
// from the file at open() and must survive setPath(), since the save needs it to write the breaks
// back. Both open() and save() return an empty string on success.
void TestDocument::saveGivesTheFileItsOwnLineBreaks() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, style);
    const std::string original = writeFile(*m_dir, "in.vgs", bytes.toStdString());
    QCOMPARE(m_document->open(original), std::string());
    QCOMPARE(int(m_document->lineBreakStyle()), style);
    QVERIFY(!m_document->isModified());

    const std::string copy = str(m_dir->filePath("out.vgs"));
    m_document->setPath(copy);
    m_document->setModified(true);
    QCOMPARE(m_document->save(), std::string());
    QCOMPARE(readFile(copy), bytes.toStdString());
    QVERIFY(!m_document->isModified());
}

void TestDocument::missingFileKeepsTheNewName() {
    const std::string path = str(m_dir->filePath("later.vgs"));
    QCOMPARE(m_document->open(path), "Cannot open file " + path);
    // A save creates the file under the name asked for.
    QCOMPARE(m_document->path(), path);
    // hasFile() is true although nothing is on disk yet: it tells that the document has a name of
    // its own, not that the file exists.
    QVERIFY(m_document->hasFile());
}

// A FIFO exists but is refused as a document. Unlike a missing file, this failure restores the
// earlier path and leaves the text alone, so a later save still goes to mine.vgs.
void TestDocument::unreadableFileGivesThePreviousNameBack() {
    const std::string before = writeFile(*m_dir, "mine.vgs", "mine\r\n");
    QCOMPARE(m_document->open(before), std::string());
    const std::string fifo = makeFifo(*m_dir, "pipe.vgs");
    if (fifo.empty())
        QSKIP("no FIFO here");
    FifoRelease guard(fifo);
    const std::string error = m_document->open(fifo);
    // A search backwards from position 0 can only match at the start, so this tests the beginning
    // of the message; the reason after it is left open.
    QVERIFY2(error.rfind("Cannot open file " + fifo + ". ", 0) == 0, error.c_str());
    QCOMPARE(m_document->path(), before);
    QCOMPARE(m_editor->wholeText(), std::string("mine\r\n"));
}

// The callback runs between the two halves of open(): the document already has its new name, while
// the editor still holds the old text. Code that depends on either must keep to this order.
void TestDocument::namedRunsBeforeTheFileIsRead() {
    const std::string path = writeFile(*m_dir, "next.vgs", "next\r\n");
    m_editor->loadText("old\r\n");
    std::string nameSeen, textSeen;
    QCOMPARE(m_document->open(path,
                              [&] {
                                  nameSeen = m_document->name();
                                  textSeen = m_editor->wholeText();
                              }),
             std::string());
    QCOMPARE(nameSeen, std::string("next.vgs"));
    QCOMPARE(textSeen, std::string("old\r\n"));
    QCOMPARE(m_editor->wholeText(), std::string("next\r\n"));
}

// The directory does not exist, so the file cannot be created. The modified flag has to stay set,
// or the unsaved text could be dropped without a question.
void TestDocument::failedSaveKeepsTheChanges() {
    m_editor->loadText("text\r\n");
    m_document->setModified(true);
    const std::string path = str(m_dir->filePath("no/such/dir/x.vgs"));
    m_document->setPath(path);
    QCOMPARE(m_document->save(), "Cannot create file " + path);
    QVERIFY(m_document->isModified());
}

// clear() empties the text and takes the name away but keeps the directory. The slash is added in
// the comparison because QTemporaryDir gives its path without one.
void TestDocument::clearStartsUntitledInTheSameDirectory() {
    const std::string path = writeFile(*m_dir, "doc.vgs", "text\r\n");
    QCOMPARE(m_document->open(path), std::string());
    m_document->setModified(true);
    m_document->clear();
    QCOMPARE(m_document->name(), std::string(Document::kUntitled));
    QCOMPARE(m_document->directory(), str(m_dir->path()) + "/");
    QVERIFY(!m_document->hasFile());
    QCOMPARE(m_editor->wholeText(), std::string());
    QVERIFY(!m_document->isModified());
}

void TestDocument::signalsOnlyForChanges() {
    QSignalSpy modified(m_document.get(), &Document::modifiedChanged);
    m_document->setModified(false);
    QCOMPARE(modified.count(), 0);
    m_document->setModified(true);
    m_document->setModified(true);
    m_document->setModified(false);
    // Four calls, two signals: the first call repeats the initial false and the third repeats
    // true, and neither is announced. The signal's argument is the new value.
    QCOMPARE(modified.count(), 2);
    QCOMPARE(modified.at(0).at(0).toBool(), true);
    QCOMPARE(modified.at(1).at(0).toBool(), false);
}

QTEST_MAIN(TestDocument)
#include "tst_document.moc"
