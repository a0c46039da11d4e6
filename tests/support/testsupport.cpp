#include "support/testsupport.h"

#include "platform/editorcontrol.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// A test run that was killed leaves its recovery copies behind, and the next
// run's editor would stop at start-up to offer them: every test program starts
// from an empty state directory. Only a directory the test was given is cleared.
const bool g_stateCleared = [] {
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    if (!state.isEmpty())
        QDir(QFile::decodeName(state) + QStringLiteral("/scrivlet")).removeRecursively();
    return true;
}();
} // namespace

namespace testsupport {

void whenModalAppears(std::function<void(QWidget*)> act, int timeoutMs) {
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, before, act, elapsed, timeoutMs] {
        *elapsed += 10;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != before.data() && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
            return;
        }
        if (*elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            qWarning("whenModalAppears: no modal widget appeared");
        }
    });
    timer->start();
}

bool clickButton(QWidget* dialog, const QString& nameOrCaption) {
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        QString caption = b->text();
        caption.remove(QLatin1Char('&'));
        if (b->objectName() == nameOrCaption || caption == nameOrCaption) {
            b->click();
            return true;
        }
    }
    return false;
}

void acceptFileDialog(QWidget* dialog, const QString& path) {
    auto* fd = qobject_cast<QFileDialog*>(dialog);
    if (!fd)
        qFatal("not a file dialog");
    // A file selected in the list would win over the typed name.
    for (QAbstractItemView* view : fd->findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            view->selectionModel()->clearSelection();
    if (auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(path);
    else
        fd->selectFile(path);
    QMetaObject::invokeMethod(fd, "accept", Qt::DirectConnection);
}

void rejectDialog(QWidget* dialog) {
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->reject();
    else
        dialog->close();
}

void closeWindow(QWidget* window) {
    window->close();
}

std::string writeFile(const QTemporaryDir& dir, const QString& name, const std::string& bytes) {
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write fixture");
    f.write(bytes.data(), qint64(bytes.size()));
    f.close();
    return QFile::encodeName(path).toStdString();
}

std::string readFile(const std::string& path) {
    QFile f(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll().toStdString();
}

void selectColumn(EditorControl& editor, int64_t start, int columns, int lines) {
    editor.setSelStart(start);
    const Qt::KeyboardModifiers keys = Qt::AltModifier | Qt::ShiftModifier;
    for (int i = 0; i < std::abs(lines); ++i)
        QTest::keyClick(&editor, lines < 0 ? Qt::Key_Up : Qt::Key_Down, keys);
    for (int i = 0; i < std::abs(columns); ++i)
        QTest::keyClick(&editor, columns < 0 ? Qt::Key_Left : Qt::Key_Right, keys);
}

} // namespace testsupport
