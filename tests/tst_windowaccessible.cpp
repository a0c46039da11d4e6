// The windows around the editor as a screen reader meets them: their roles
// and names, the names of their fields and lists, the keys that reach them.
#include "app/mainwindow.h"
#include "features/analysis/scriptinfowindow.h"
#include "features/compiler/compileroptionsdialog.h"
#include "features/compiler/errorconsole.h"
#include "features/dialogs/locatedialog.h"
#include "features/dialogs/messagedialog.h"
#include "features/edit/findreplacedialog.h"
#include "features/edit/findresultswindow.h"
#include "features/edit/fontpicker.h"
#include "features/edit/gotolinedialog.h"
#include "features/help/helpviewer.h"
#include "logic/analysis/scanner.h"
#include "platform/editorcontrol.h"
#include "support/testsupport.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

// A bridge that listens and hears nothing: events are made and their
// interfaces kept, as when a screen reader runs.
void ignoreEvent(QAccessibleEvent*) {}

struct Windows {
    DeclarationLists lists;
    EditorControl editor;
    std::unique_ptr<QWidget> window;
};

// The window a row names, made as the main window makes it.
void make(Windows& w, const QByteArray& which) {
    if (which == "information")
        w.window = std::make_unique<ScriptInfoWindow>(nullptr, w.lists, [](int) {});
    else if (which == "help")
        w.window = std::make_unique<HelpViewer>(nullptr, [] { return std::string(); });
    else if (which == "errors")
        w.window = std::make_unique<ErrorConsole>(
            nullptr, [](int32_t, int32_t, const std::string&, bool) {});
    else if (which == "go to line")
        w.window = std::make_unique<GoToLineDialog>(w.editor);
    else if (which == "locate")
        w.window = std::make_unique<LocateDialog>();
    else if (which == "message")
        w.window = std::make_unique<MessageDialog>();
    else if (which == "compiler options")
        w.window = std::make_unique<CompilerOptionsDialog>();
    else if (which == "replace")
        w.window = std::make_unique<FindReplaceDialog>();
    else if (which == "font")
        w.window = std::make_unique<FontPicker>();
    else if (which == "matches")
        w.window = std::make_unique<FindResultsWindow>();
    else if (which == "main")
        w.window.reset(createWindows({}));
}

// The roles that a reader only knows by their names.
bool needsName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Document:
        return true;
    default:
        return false;
    }
}

// A combo box's name is its current choice where Qt's bridge runs: its
// caption is the label it is tied to.
bool named(QAccessibleInterface* iface) {
    if (iface->role() == QAccessible::ComboBox)
        return !iface->relations(QAccessible::Label).isEmpty();
    return !iface->text(QAccessible::Name).trimmed().isEmpty();
}

// The fields and lists under `iface` that have no name, by object name.
void collectUnnamed(QAccessibleInterface* iface, QStringList& unnamed, int depth = 0) {
    if (!iface || depth > 20)
        return;
    // A read-only text view (help text, a report) is static text to be read.
    const bool view = iface->role() == QAccessible::StaticText && iface->textInterface();
    if ((needsName(iface->role()) || view) && !named(iface))
        unnamed << (iface->object() ? iface->object()->objectName() : QStringLiteral("?")) +
                       QStringLiteral(" (role %1)").arg(int(iface->role()));
    // The rows of a list are named by their text; a combo box's own list and
    // field are read as the box.
    if (iface->role() == QAccessible::List || iface->role() == QAccessible::Table ||
        iface->role() == QAccessible::Tree || iface->role() == QAccessible::ComboBox)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        collectUnnamed(iface->child(i), unnamed, depth + 1);
}

QAccessibleInterface* accessibleOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class WindowAccessibleTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowsAreAnnouncedByCaption_data();
    void windowsAreAnnouncedByCaption();
    void everyFieldAndListIsNamed_data();
    void everyFieldAndListIsNamed();
    void locateFieldSaysWhatIsSought();
    void goToLineFieldsHaveMnemonics();
    void messageTextIsReadable();
    void completionListIsNamed();
};

void WindowAccessibleTest::initTestCase() {
    QAccessible::installUpdateHandler(ignoreEvent);
    QAccessible::setActive(true);
}

void WindowAccessibleTest::windowsAreAnnouncedByCaption_data() {
    QTest::addColumn<QByteArray>("which");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    const int window = QAccessible::Window;
    const int dialog = QAccessible::Dialog;
    QTest::newRow("information") << QByteArray("information") << window << "Script Information";
    QTest::newRow("help") << QByteArray("help") << window << "Verdigan Help";
    QTest::newRow("errors") << QByteArray("errors") << window << "Errors and Warnings";
    QTest::newRow("matches") << QByteArray("matches") << window
                             << "Find in the script and its includes";
    QTest::newRow("go to line") << QByteArray("go to line") << dialog << "Goto Line";
    // Its caption is blank.
    QTest::newRow("message") << QByteArray("message") << dialog << "Message";
}

// Each window is met as a window of its own, named by its caption, also when
// a reader asked about it while it was being made.
void WindowAccessibleTest::windowsAreAnnouncedByCaption() {
    QFETCH(QByteArray, which);
    QFETCH(int, role);
    QFETCH(QString, name);
    Windows w;
    make(w, which);
    w.window->show();
    QAccessibleInterface* iface = accessibleOf(w.window.get());
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
}

void WindowAccessibleTest::everyFieldAndListIsNamed_data() {
    QTest::addColumn<QByteArray>("which");
    for (const char* which : {"main", "information", "help", "errors", "go to line", "locate",
                              "message", "compiler options", "replace", "font", "matches"})
        QTest::newRow(which) << QByteArray(which);
}

void WindowAccessibleTest::everyFieldAndListIsNamed() {
    QFETCH(QByteArray, which);
    Windows w;
    make(w, which);
    w.window->show();
    QStringList unnamed;
    collectUnnamed(accessibleOf(w.window.get()), unnamed);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
}

// The one field of the locate dialog is named by what it asks for.
void WindowAccessibleTest::locateFieldSaysWhatIsSought() {
    LocateDialog dialog;
    QString name;
    whenModalAppears([&](QWidget* modal) {
        name = accessibleOf(dialog.directoryEdit)->text(QAccessible::Name);
        rejectDialog(modal);
    });
    std::string result;
    dialog.askForDirectory("/tmp/", "compiler|vgcomp.exe", "Where is the compiler?", result);
    QVERIFY2(name.contains("Where is the compiler?"), qPrintable(name));
}

// Alt and a field's underlined letter go to the field, which is named by its
// caption.
void WindowAccessibleTest::goToLineFieldsHaveMnemonics() {
    EditorControl editor;
    editor.loadText("one\r\ntwo\r\n");
    GoToLineDialog dialog(editor);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.columnField);
    QTest::keyClick(&dialog, Qt::Key_L, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.lineField);
    QCOMPARE(accessibleOf(dialog.lineField)->text(QAccessible::Name), QStringLiteral("Line:"));
    QCOMPARE(accessibleOf(dialog.columnField)->text(QAccessible::Name), QStringLiteral("Row:"));
}

// The message is the dialog's description, and its text can be read.
void WindowAccessibleTest::messageTextIsReadable() {
    MessageDialog dialog;
    const QString message = QStringLiteral("Save the changes to named.vgs?");
    QString description;
    QString read;
    whenModalAppears([&](QWidget* modal) {
        description = accessibleOf(&dialog)->text(QAccessible::Description);
        QAccessibleInterface* field = accessibleOf(dialog.messageText);
        QAccessible::State state = field->state();
        if (field->textInterface() && !state.invisible)
            read = field->textInterface()->text(0, field->textInterface()->characterCount());
        rejectDialog(modal);
    });
    dialog.showQuestion(message.toStdString());
    QCOMPARE(description, message);
    QCOMPARE(read, message);
}

// The component's own list of completions, shown under the caret.
void WindowAccessibleTest::completionListIsNamed() {
    EditorControl editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.loadText("al");
    editor.setSelStart(2);
    editor.showCompletionList(2, {"alpha", "also"});
    QVERIFY(editor.completionListShown());
    QStringList lists;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* list = qobject_cast<QAbstractItemView*>(w); list && list->isVisible())
            lists << accessibleOf(list)->text(QAccessible::Name);
    QCOMPARE(lists, QStringList({"Completions"}));
}

QTEST_MAIN(WindowAccessibleTest)
#include "tst_windowaccessible.moc"
