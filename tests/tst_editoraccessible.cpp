#include "platform/editorcontrol.h"
#include "platform/showntext.h"

#include <QAccessible>
#include <QtTest>

namespace {

std::string bytesOf(const QByteArray& a) {
    return std::string(a.constData(), size_t(a.size()));
}

// The component's accessible text, as a screen reader reaches it.
QAccessibleInterface* accessibleOf(EditorControl& editor) {
    return QAccessible::queryAccessibleInterface(editor.focusProxy());
}

// The line of `text` (its break included) that holds `offset`, as [start, end).
std::pair<int, int> referenceLine(const QString& text, int offset) {
    int start = 0;
    for (;;) {
        const int br = int(text.indexOf(QLatin1String("\r\n"), start));
        const int end = br < 0 ? int(text.size()) : br + 2;
        if (offset < end || br < 0)
            return {start, end};
        start = end;
    }
}

const QByteArray kUtf8Script = "gr\xC3\xBC\xC3\x9F"
                               "e w\xC3\xB6rld\r\n"
                               "note \xF0\x9D\x84\x9E two. Next one\r\n"
                               "\r\n"
                               "\xE2\x82\xAC end";
const QByteArray kLatin1Script = "gr\xFC\xDF"
                                 "e w\xF6rld\r\n"
                                 "note \xA7 two. Next one\r\n"
                                 "\r\n"
                                 "\xE9 end";

} // namespace

class EditorAccessibleTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EditorControl::installPlainAccessibility(); }
    void roleAndName();
    void readsAsTheShownText_data();
    void readsAsTheShownText();
    void wordsAndSentences_data();
    void wordsAndSentences();
    void editsThroughTheInterface_data();
    void editsThroughTheInterface();
};

void EditorAccessibleTest::roleAndName() {
    EditorControl editor;
    editor.setDocumentName(QStringLiteral("main.vgs"));
    QAccessibleInterface* iface = accessibleOf(editor);
    QVERIFY(iface && iface->textInterface() && iface->editableTextInterface());
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("main.vgs"));
    QVERIFY(iface->state().editable && iface->state().multiLine);
    editor.setReadOnly(true);
    QVERIFY(iface->state().readOnly && !iface->state().editable);
}

void EditorAccessibleTest::readsAsTheShownText_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("utf-8") << kUtf8Script;
    QTest::newRow("latin-1") << kLatin1Script;
    QTest::newRow("ends in a break") << QByteArray("a\xC3\xA4\r\nb\r\n");
    QTest::newRow("empty") << QByteArray();
}

// Every offset, before and after an edit that shifts the lines below it:
// characters, lines and ranges read as the same offsets of the shown text.
void EditorAccessibleTest::readsAsTheShownText() {
    QFETCH(QByteArray, script);
    EditorControl editor;
    editor.loadText(bytesOf(script));
    QAccessibleTextInterface* t = accessibleOf(editor)->textInterface();
    for (int round = 0; round < 2; ++round) {
        const QString shown = shownText(editor.wholeText(), editor.isUtf8());
        QCOMPARE(t->characterCount(), int(shown.size()));
        QCOMPARE(t->text(0, t->characterCount()), shown);
        for (int offset = 0; offset <= shown.size(); ++offset) {
            int start = -1, end = -1;
            const QString line = t->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
            const auto [lineStart, lineEnd] = referenceLine(shown, offset);
            QCOMPARE(std::make_pair(start, end), std::make_pair(lineStart, lineEnd));
            QCOMPARE(line, shown.mid(start, end - start));
            const QString ch = t->textAtOffset(offset, QAccessible::CharBoundary, &start, &end);
            QCOMPARE(ch, shown.mid(start, end - start));
            if (offset < shown.size())
                QVERIFY2(start <= offset && offset < end && end - start <= 2, qPrintable(ch));
            // An offset inside a pair of surrogates reads from the pair's start.
            if (offset == shown.size() || !shown.at(offset).isLowSurrogate())
                QCOMPARE(t->text(offset, int(shown.size())), shown.mid(offset));
        }
        // The caret set through the interface lands on the same character.
        int last = int(shown.size()) - 1;
        while (last >= 0 && (shown.at(last) == '\r' || shown.at(last) == '\n'))
            --last;
        if (last >= 0) {
            t->setCursorPosition(last);
            QCOMPARE(t->cursorPosition(), last);
            QCOMPARE(shownText(editor.rangeText(editor.selStart(), editor.textLength()),
                               editor.isUtf8()),
                     shown.mid(last));
        }
        // A letter beyond ASCII typed in the first line moves every later one.
        editor.setSelStart(0);
        editor.replaceSelection(editor.isUtf8() ? "\xC3\x84" : "\xC4");
    }
}

void EditorAccessibleTest::wordsAndSentences_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("boundary");
    QTest::addColumn<QString>("around");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("after");
    const int word = QAccessible::WordBoundary, sentence = QAccessible::SentenceBoundary;
    QTest::newRow("utf-8 word") << kUtf8Script << word << QString::fromUtf8("w\xC3\xB6r")
                                << QString(" ") << QString::fromUtf8("w\xC3\xB6rld")
                                << QString("\r\n");
    QTest::newRow("latin-1 word") << kLatin1Script << word << QString::fromLatin1("w\xF6r")
                                  << QString(" ") << QString::fromLatin1("w\xF6rld")
                                  << QString("\r\n");
    QTest::newRow("word after a pair")
        << kUtf8Script << word << QString("tw") << QString(" ") << QString("two") << QString(".");
    QTest::newRow("sentence") << kUtf8Script << sentence << QString("Nex")
                              << QString::fromUtf8("note \xF0\x9D\x84\x9E two. ")
                              << QString("Next one\r\n") << QString("\r\n");
}

void EditorAccessibleTest::wordsAndSentences() {
    QFETCH(QByteArray, script);
    QFETCH(int, boundary);
    QFETCH(QString, around);
    QFETCH(QString, before);
    QFETCH(QString, at);
    QFETCH(QString, after);
    EditorControl editor;
    editor.loadText(bytesOf(script));
    QAccessibleTextInterface* t = accessibleOf(editor)->textInterface();
    const QString shown = shownText(editor.wholeText(), editor.isUtf8());
    const int offset = int(shown.indexOf(around)) + int(around.size()) - 1;
    QVERIFY(offset >= 0);
    const auto type = QAccessible::TextBoundaryType(boundary);
    int start = -1, end = -1;
    QCOMPARE(t->textAtOffset(offset, type, &start, &end), at);
    QCOMPARE(shown.mid(start, end - start), at);
    QCOMPARE(t->textBeforeOffset(offset, type, &start, &end), before);
    QCOMPARE(shown.mid(start, end - start), before);
    QCOMPARE(t->textAfterOffset(offset, type, &start, &end), after);
    QCOMPARE(shown.mid(start, end - start), after);
}

void EditorAccessibleTest::editsThroughTheInterface_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("utf-8") << kUtf8Script << QString::fromUtf8("\xC3\xA9t\xC3\xA9 ")
                           << QByteArray("gr\xC3\xBC\xC3\x9F"
                                         "e w\xC3\xB6rld\r\n"
                                         "note \xF0\x9D\x84\x9E \xC3\xA9t\xC3\xA9 two. Next one");
    QTest::newRow("latin-1") << kLatin1Script << QString::fromLatin1("\xE9t\xE9 ")
                             << QByteArray("gr\xFC\xDF"
                                           "e w\xF6rld\r\n"
                                           "note \xA7 \xE9t\xE9 two. Next one");
}

// Text goes in where the offset says, in the script's own encoding, and a
// range deleted by offsets takes exactly its characters.
void EditorAccessibleTest::editsThroughTheInterface() {
    QFETCH(QByteArray, script);
    QFETCH(QString, inserted);
    QFETCH(QByteArray, expected);
    EditorControl editor;
    editor.loadText(bytesOf(script));
    QAccessibleInterface* iface = accessibleOf(editor);
    const QString shown = shownText(editor.wholeText(), editor.isUtf8());
    iface->editableTextInterface()->insertText(int(shown.indexOf("two")), inserted);
    QCOMPARE(QByteArray::fromStdString(editor.lineText(1)),
             expected.mid(expected.indexOf('\n') + 1));
    const QString now = shownText(editor.wholeText(), editor.isUtf8());
    const int from = int(now.indexOf("\r\n")) + 2;
    iface->editableTextInterface()->deleteText(from, int(now.indexOf(" one")));
    QCOMPARE(QByteArray::fromStdString(editor.lineText(1)), QByteArray(" one"));
    QCOMPARE(iface->textInterface()->cursorPosition(), from);
    int start = 0, end = 0;
    iface->textInterface()->setSelection(0, from, from + 2);
    QCOMPARE(iface->textInterface()->selectionCount(), 1);
    iface->textInterface()->selection(0, &start, &end);
    QCOMPARE(std::make_pair(start, end), std::make_pair(from, from + 2));
    QCOMPARE(QByteArray::fromStdString(editor.selectedText()), QByteArray(" o"));
}

QTEST_MAIN(EditorAccessibleTest)
#include "tst_editoraccessible.moc"
