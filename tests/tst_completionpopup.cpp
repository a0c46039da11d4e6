/*
 * Types into a shown editor and checks when the completion list opens and closes and which keys
 * put a name into the text. Fixture joins the editor, a small name source and the popup, and
 * counts the editor's change signals. Two characters of a word open the list, but Enter and Tab
 * take a name only after the selection was moved; before that they act as ordinary keys.
 */
#include "features/edit/completionpopup.h"
#include "logic/edit/completion.h"
#include "platform/editorcontrol.h"

#include <QtTest>

namespace {

struct Fixture {
    // The popup holds on to the editor and the source, so both are declared before it: they are
    // built first and destroyed last.
    EditorControl editor;
    completion::CompletionSource source;
    CompletionPopup popup{editor, source};
    int changes = 0;
    Fixture() {
        // Sorted, "se" matches setcolour then setvariable, "sh" only showtext and "sc" only score;
        // the expected texts below rest on this.
        source.setItemNames({"setvariable", "setcolour", "showtext"});
        source.setScanNames({"score"});
        QObject::connect(&editor, &EditorControl::changed, [this] { ++changes; });
        editor.resize(400, 300);
        editor.show();
        editor.setFocus();
    }
};

} // namespace

class TestCompletionPopup : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void needsTwoCharacters();
    void singleCandidateNotTaken();
    void clickDoesNotInsert();
    void switchedOff();
};

void TestCompletionPopup::keys_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("shown");
    // Sent where the user's keys go, the widget with the focus, rather than to the editor.
    QTest::addColumn<bool>("toFocus");

    using L = QList<int>;
    QTest::newRow("list shown, nothing inserted") << L{} << QByteArray("se") << true << false;
    QTest::newRow("escape closes") << L{Qt::Key_Escape} << QByteArray("se") << false << false;
    QTest::newRow("escape closes, keys to the focus")
        << L{Qt::Key_Escape} << QByteArray("se") << false << true;
    QTest::newRow("enter without moving is a line break")
        << L{Qt::Key_Return} << QByteArray("se\r\n") << false << false;
    QTest::newRow("tab without moving is a tab")
        << L{Qt::Key_Tab} << QByteArray("se\t") << false << false;
    QTest::newRow("tab without moving is a tab, keys to the focus")
        << L{Qt::Key_Tab} << QByteArray("se\t") << false << true;
    QTest::newRow("down then enter takes the second name")
        << L{Qt::Key_Down, Qt::Key_Return} << QByteArray("setvariable") << false << false;
    QTest::newRow("down then enter takes the second name, keys to the focus")
        << L{Qt::Key_Down, Qt::Key_Return} << QByteArray("setvariable") << false << true;
    QTest::newRow("down then tab takes the second name")
        << L{Qt::Key_Down, Qt::Key_Tab} << QByteArray("setvariable") << false << false;
    // Up returns to the entry the list opened on, yet the selection has been moved, so Enter takes
    // it instead of breaking the line.
    QTest::newRow("down and up then enter takes the first")
        << L{Qt::Key_Down, Qt::Key_Up, Qt::Key_Enter} << QByteArray("setcolour") << false << false;
    QTest::newRow("escape after moving inserts nothing")
        << L{Qt::Key_Down, Qt::Key_Escape} << QByteArray("se") << false << false;
}

void TestCompletionPopup::keys() {
    QFETCH(QList<int>, keys);
    QFETCH(QByteArray, text);
    QFETCH(bool, shown);
    QFETCH(bool, toFocus);
    Fixture f;
    // Fetched before the list opens, so one widget gets the whole key sequence. focusWidget() may
    // return null, hence the check before typing.
    QWidget* target = toFocus ? f.editor.focusWidget() : &f.editor;
    QVERIFY(target);
    QTest::keyClicks(target, "se");
    QVERIFY(f.popup.isShown());
    for (int key : keys)
        QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(QByteArray::fromStdString(f.editor.wholeText()), text);
    QCOMPARE(f.popup.isShown(), shown);
    // Two signals come from typing "s" and "e", the third from the break, tab or name. Replacing
    // "se" by "setvariable" must therefore count as one change, not as a removal and an insertion.
    if (text.size() > 2) // the change was announced at once, as with typing
        QCOMPARE(f.changes, 3);
}

void TestCompletionPopup::needsTwoCharacters() {
    Fixture f;
    // Three characters are typed, but the word at the caret is only "s"; the "c" below makes it
    // "sc", which matches score.
    QTest::keyClicks(&f.editor, "x s");
    QVERIFY(!f.popup.isShown());
    QTest::keyClicks(&f.editor, "c");
    QVERIFY(f.popup.isShown());
    // Typing on narrows the list; a delimiter closes it without inserting.
    QTest::keyClicks(&f.editor, "o(");
    QVERIFY(!f.popup.isShown());
    QCOMPARE(f.editor.wholeText(), std::string("x sco("));
    // Inside a comment nothing is offered.
    QTest::keyClicks(&f.editor, " # sc");
    QVERIFY(!f.popup.isShown());
}

void TestCompletionPopup::singleCandidateNotTaken() {
    Fixture f;
    QTest::keyClicks(&f.editor, "sh");
    QVERIFY(f.popup.isShown());
    QCOMPARE(f.editor.wholeText(), std::string("sh"));
    // With a single entry there is no other row to go to, but the key still counts as a move, so
    // Return takes the name.
    QTest::keyClick(&f.editor, Qt::Key_Down);
    QTest::keyClick(&f.editor, Qt::Key_Return);
    QCOMPARE(f.editor.wholeText(), std::string("showtext"));
}

void TestCompletionPopup::clickDoesNotInsert() {
    Fixture f;
    QTest::keyClicks(&f.editor, "se");
    QVERIFY(f.popup.isShown());
    // A choice made other than by Enter or Tab after moving (a double click in
    // the list takes the same path inside the component) is refused.
    f.editor.takeCompletion();
    QVERIFY(!f.popup.isShown());
    QCOMPARE(f.editor.wholeText(), std::string("se"));
}

void TestCompletionPopup::switchedOff() {
    Fixture f;
    // Switched off before the first key, so this covers a list that must not open, not one already
    // open.
    f.popup.setEnabled(false);
    QTest::keyClicks(&f.editor, "se");
    QVERIFY(!f.popup.isShown());
}

QTEST_MAIN(TestCompletionPopup)
#include "tst_completionpopup.moc"
