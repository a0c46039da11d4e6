// The editor as a screen reader meets it: over the accessibility bus, with
// the calls and events that such a reader uses. Runs in its own session bus
// on a virtual display (see CMakeLists.txt), where Qt's bridge is on.
#include "app/mainwindow.h"
#include "features/analysis/scriptanalysis.h"
#include "features/analysis/scriptinfowindow.h"
#include "features/compiler/compilerintegration.h"
#include "features/compiler/errorconsole.h"
#include "features/help/contexthelp.h"
#include "features/help/helpviewer.h"
#include "platform/editorcontrol.h"
#include "platform/showntext.h"
#include "support/atspireader.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <optional>

using namespace atspi;

namespace {

std::string bytesOf(const QByteArray& a) {
    return std::string(a.constData(), size_t(a.size()));
}

const QByteArray kUtf8Script = "gr\xC3\xBC\xC3\x9F"
                               "e w\xC3\xB6rld\r\n"
                               "note \xF0\x9D\x84\x9E two. Next one\r\n";
const QByteArray kLatin1Script = "gr\xFC\xDF"
                                 "e w\xF6rld\r\n"
                                 "note \xA7 two. Next one\r\n";

// The events sent for one object, as the bridge would get them (it gets none
// meanwhile).
class EventLog {
public:
    explicit EventLog(QObject* object) {
        s_object = object;
        s_events.clear();
        m_bridge = QAccessible::installUpdateHandler(&EventLog::record);
    }
    ~EventLog() {
        QAccessible::installUpdateHandler(m_bridge);
        s_object = nullptr;
    }
    // What came since the last call, one line each: "insert 3 text",
    // "remove 3 text", "caret 3", "selection 1 4", "focus".
    QStringList take() {
        QStringList events;
        events.swap(s_events);
        return events;
    }

private:
    static void record(QAccessibleEvent* event) {
        if (event->object() != s_object)
            return;
        switch (event->type()) {
        case QAccessible::TextInserted: {
            auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
            s_events << QString("insert %1 %2").arg(e->changePosition()).arg(e->textInserted());
            break;
        }
        case QAccessible::TextRemoved: {
            auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
            s_events << QString("remove %1 %2").arg(e->changePosition()).arg(e->textRemoved());
            break;
        }
        case QAccessible::TextCaretMoved:
            s_events << QString("caret %1")
                            .arg(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
            break;
        case QAccessible::TextSelectionChanged: {
            auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
            s_events << QString("selection %1 %2").arg(e->selectionStart()).arg(e->selectionEnd());
            break;
        }
        case QAccessible::Focus:
            s_events << QStringLiteral("focus");
            break;
        default:
            break;
        }
    }
    QAccessible::UpdateHandler m_bridge = nullptr;
    static inline QObject* s_object = nullptr;
    static inline QStringList s_events;
};

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsTypesAndFollowsTheCaret_data();
    void readsTypesAndFollowsTheCaret();
    void tellsEditsCaretAndSelection_data();
    void tellsEditsCaretAndSelection();
    void tellsFocus();
    void windowsAreMetByTheirCaptions();

private:
    // The editor's text object once the bridge tells it events: the caret is
    // moved until one arrives.
    void findEditor(EditorControl& editor, const QString& name, Object& found);

    ScreenReader m_reader;
    QTemporaryDir m_dir;
    testsupport::MainWindowFixture m_window;
};

void ScreenReaderTest::initTestCase() {
    QString why;
    if (!bridgeCanRun(&why))
        QSKIP(qPrintable(why + QStringLiteral(": run it through CTest, with xvfb-run and "
                                              "dbus-run-session installed")));
    // The reader's question for the bus starts it; the bridge waits for that.
    if (!m_reader.connectToBus())
        QSKIP("the accessibility bus did not start (at-spi2-core installs it)");
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), kTimeoutMs);
}

void ScreenReaderTest::findEditor(EditorControl& editor, const QString& name, Object& found) {
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const std::optional<Object> hit = m_reader.findTextAnywhere(name);
            if (hit)
                found = *hit;
            return bool(hit);
        }(),
        kTimeoutMs);
    // The bridge learns of the listeners from the registry on its own time.
    QDeadlineTimer deadline(kTimeoutMs);
    for (int64_t at = 1; !deadline.hasExpired(); at = 1 - at) {
        editor.setSelStart(at);
        if (m_reader.await(
                found, "TextCaretMoved", [](const Event&) { return true; }, 200))
            break;
    }
}

void ScreenReaderTest::readsTypesAndFollowsTheCaret_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("inserted");
    QTest::newRow("utf-8") << QByteArray("gr\xC3\xBC\xC3\x9F"
                                         "e w\xC3\xB6rld\r\n"
                                         "\xE2\x82\xAC zw\xC3\xB6lf \xF0\x9D\x84\x9E\r\n"
                                         "ende\r\n")
                           << QString::fromUtf8("zw\xC3\xB6lf") << QByteArray("\xC3\xA9t\xC3\xA9");
    QTest::newRow("latin-1") << QByteArray("gr\xFC\xDF"
                                           "e w\xF6rld\r\n"
                                           "\xA7 zw\xF6lf \xE9\r\n"
                                           "ende\r\n")
                             << QString::fromLatin1("zw\xF6lf") << QByteArray("\xE9t\xE9");
}

void ScreenReaderTest::readsTypesAndFollowsTheCaret() {
    QFETCH(QByteArray, script);
    QFETCH(QString, word);
    QFETCH(QByteArray, inserted);
    const QString name = QString::fromLatin1(QTest::currentDataTag()) + ".vgs";
    const std::string path = testsupport::writeFile(m_dir, name, bytesOf(script));
    MainWindow* main = m_window.start({path}, m_dir.filePath("settings.ini").toStdString(), true);
    EditorControl& editor = *main->editor();
    const bool utf8 = editor.isUtf8();
    QCOMPARE(utf8, QByteArray(QTest::currentDataTag()) == "utf-8");
    const QString shown = shownText(bytesOf(script), utf8);
    const QStringList lines = shown.split("\r\n");
    Object text;
    findEditor(editor, name, text);
    QVERIFY(!text.path.isEmpty());
    QCOMPARE(m_reader.text(text, 0, -1), shown);

    // Down from the start: the caret event, then the line at the caret.
    editor.setSelStart(0);
    QVERIFY(m_reader.await(
        text, "TextCaretMoved", [](const Event& e) { return e.detail1 == 0; }, kTimeoutMs));
    QTest::keyClick(editor.focusProxy(), Qt::Key_Down);
    const int second = int(lines[0].size()) + 2;
    QVERIFY(m_reader.await(
        text, "TextCaretMoved", [&](const Event& e) { return e.detail1 == second; }, kTimeoutMs));
    QCOMPARE(m_reader.caret(text), second);
    const auto [line, lineStart, lineEnd] = m_reader.textAt(text, second, kLineStart);
    QCOMPARE(line, lines[1] + "\r\n");
    QCOMPARE(std::make_pair(lineStart, lineEnd), std::make_pair(second, second + int(line.size())));

    // The word at an offset inside it.
    const int inWord = int(shown.indexOf(word)) + 2;
    const auto [found, wordStart, wordEnd] = m_reader.textAt(text, inWord, kWordStart);
    QVERIFY2(found.startsWith(word), qPrintable(found));
    QCOMPARE(wordStart, int(shown.indexOf(word)));
    QCOMPARE(shown.mid(wordStart, wordEnd - wordStart), found);

    // Text inserted through the editable text goes in as the script's own
    // bytes, and is announced.
    m_reader.dropEvents();
    const QString insertedText = shownText(bytesOf(inserted), utf8);
    const QDBusMessage reply = m_reader.call(text, "org.a11y.atspi.EditableText", "InsertText",
                                             {inWord, insertedText, int(insertedText.size())});
    QCOMPARE(reply.arguments().value(0).toBool(), true);
    const QByteArray line1 = script.split('\n')[1].chopped(1);
    const int at = int(line1.indexOf(utf8 ? word.toUtf8() : word.toLatin1())) + 2;
    QCOMPARE(QByteArray::fromStdString(editor.lineText(1)),
             line1.left(at) + inserted + line1.mid(at));
    QVERIFY(m_reader.await(
        text, "TextChanged",
        [&](const Event& e) {
            return e.kind == "insert" && e.detail1 == inWord && e.data.toString() == insertedText;
        },
        kTimeoutMs));

    // Going to a line tells where the caret went.
    const int third = std::get<2>(m_reader.textAt(text, second, kLineStart));
    m_reader.dropEvents();
    main->jumpToLine(0, 2, std::string(), false);
    QVERIFY(m_reader.await(
        text, "TextCaretMoved", [&](const Event& e) { return e.detail1 == third; }, kTimeoutMs));
    QCOMPARE(std::get<0>(m_reader.textAt(text, third, kLineStart)), QStringLiteral("ende\r\n"));
    m_window.reset();
}

void ScreenReaderTest::tellsEditsCaretAndSelection_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("letter");
    QTest::newRow("utf-8") << kUtf8Script << QByteArray("\xC3\xA9");
    QTest::newRow("latin-1") << kLatin1Script << QByteArray("\xE9");
}

// Each change is told at its offset with its text (the first characters of a
// long one), in the order the changes came; the caret and selection follow.
void ScreenReaderTest::tellsEditsCaretAndSelection() {
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, letter);
    EditorControl editor;
    EventLog log(editor.focusProxy());
    editor.loadText(bytesOf(script));
    const bool utf8 = editor.isUtf8();
    const QString shown = shownText(bytesOf(script), utf8);
    const QString e = shownText(bytesOf(letter), utf8);
    QCOMPARE(log.take(), QStringList({"insert 0 " + shown, "caret 0"}));

    // Text put over a selection: the selected text goes, the new comes, in
    // one change of the component's.
    const int two = int(shown.indexOf("two"));
    editor.selectRange(int64_t(script.indexOf("two")), 3);
    QCOMPARE(log.take().mid(1), QStringList({QString("caret %1").arg(two + 3),
                                             QString("selection %1 %2").arg(two).arg(two + 3)}));
    editor.replaceSelection("x");
    QCOMPARE(
        log.take(),
        QStringList({QString("remove %1 two").arg(two), QString("insert %1 x").arg(two),
                     QString("caret %1").arg(two + 1), QString("selection %1 %1").arg(two + 1)}));

    // A long paste is told by its first characters, never half of one.
    editor.setSelStart(0);
    log.take();
    editor.replaceSelection(letter.repeated(5000).toStdString());
    const QStringList events = log.take();
    QCOMPARE(events.size(), 2);
    const QString told = events[0].mid(int(strlen("insert 0 ")));
    QVERIFY(events[0].startsWith("insert 0 "));
    QVERIFY2(told.size() >= 1000 && told.size() < 5000, qPrintable(QString::number(told.size())));
    QCOMPARE(told, e.repeated(int(told.size())));
    QCOMPARE(events[1], QString("caret 5000"));

    // A removal across characters beyond ASCII, told by unit offsets.
    editor.selectRange(4999 * int64_t(letter.size()), int64_t(letter.size()) + 4);
    log.take();
    editor.replaceSelection("");
    QCOMPARE(log.take(), QStringList({"remove 4999 " + e + shownText(bytesOf(script.left(4)), utf8),
                                      "caret 4999", "selection 4999 4999"}));
}

// The text area tells when it takes the focus, as the window's other fields do.
void ScreenReaderTest::tellsFocus() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* editor = new EditorControl(&window);
    layout->addWidget(other);
    layout->addWidget(editor);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    EventLog log(editor->focusProxy());
    editor->setFocus();
    QVERIFY(log.take().contains("focus"));
}

// The windows beside the editor are met as frames named by their captions,
// among the application's windows.
void ScreenReaderTest::windowsAreMetByTheirCaptions() {
    MainWindow* main = m_window.start(std::vector<std::string>(),
                                      m_dir.filePath("settings.ini").toStdString(), true);
    const std::vector<QWidget*> windows = {main->analysis()->infoWindow(),
                                           main->compiler()->errorConsole(),
                                           main->contextHelp()->viewer()};
    for (QWidget* window : windows)
        window->show();
    for (QWidget* window : windows) {
        const QString caption = window->windowTitle();
        QString role;
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                for (const Object& app : m_reader.children({kRegistry, kRootPath}))
                    for (const Object& w : m_reader.children(app))
                        if (m_reader.property(w, kAccessible, "Name").toString() == caption) {
                            role = m_reader.call(w, kAccessible, "GetRoleName")
                                       .arguments()
                                       .value(0)
                                       .toString();
                            return true;
                        }
                return false;
            }(),
            qPrintable(caption), kTimeoutMs);
        QCOMPARE(role, QStringLiteral("frame"));
    }
    m_window.reset();
}

QTEST_MAIN(ScreenReaderTest)
#include "tst_screenreader.moc"
