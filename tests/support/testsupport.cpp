#include "support/testsupport.h"

#include "platform/editorcontrol.h"
#include "platform/htmlview.h"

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
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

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
        // The progress window of long work (shown when a step is slow, as a
        // save's flush can be on a busy machine) is not the one waited for.
        if (modal && modal != before.data() && modal->isVisible() &&
            !qobject_cast<QProgressDialog*>(modal)) {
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
    // By the bytes of the name: a name that is not UTF-8 does not survive QFile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return "<unreadable>";
    std::string bytes;
    char buffer[1 << 16];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, size_t(got));
    ::close(fd);
    return got < 0 ? "<unreadable>" : bytes;
}

std::string writeFileNamed(const QTemporaryDir& dir, const std::string& name,
                           const std::string& bytes) {
    const std::string path = QFile::encodeName(dir.path()).toStdString() + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        qFatal("cannot write fixture");
    ::close(fd);
    return path;
}

std::string makeFifo(const QTemporaryDir& dir, const std::string& name) {
    const std::string path = QFile::encodeName(dir.path()).toStdString() + "/" + name;
    return ::mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
}

struct FifoRelease::State {
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<bool> released{false};
};

FifoRelease::FifoRelease(const std::string& fifo, int timeoutMs)
    : m_state(std::make_shared<State>()) {
    m_thread = std::thread([state = m_state, fifo, timeoutMs] {
        std::unique_lock<std::mutex> lock(state->mutex);
        auto wait = std::chrono::milliseconds(timeoutMs);
        while (!state->wake.wait_for(lock, wait, [&] { return state->done; })) {
            // Fails while nobody has it open for reading.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                state->released = true;
            }
            wait = std::chrono::milliseconds(50);
        }
    });
}

FifoRelease::~FifoRelease() {
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->done = true;
    }
    m_state->wake.notify_all();
    m_thread.join();
}

bool FifoRelease::released() const {
    return m_state->released;
}

void selectColumn(EditorControl& editor, int64_t start, int columns, int lines) {
    editor.setSelStart(start);
    const Qt::KeyboardModifiers keys = Qt::AltModifier | Qt::ShiftModifier;
    for (int i = 0; i < std::abs(lines); ++i)
        QTest::keyClick(&editor, lines < 0 ? Qt::Key_Up : Qt::Key_Down, keys);
    for (int i = 0; i < std::abs(columns); ++i)
        QTest::keyClick(&editor, columns < 0 ? Qt::Key_Left : Qt::Key_Right, keys);
}

int countFiles(const QTemporaryDir& dir) {
    int files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(QFile::encodeName(dir.path()).toStdString()))
        files += entry.is_regular_file() ? 1 : 0;
    return files;
}

const std::vector<HostilePage>& hostilePages() {
    static const std::vector<HostilePage> pages = [] {
        const std::string after = R"(<p>end <a href="#about-after">after</a></p>)";
        std::vector<HostilePage> list;
        auto nested = [&](const char* name, const std::string& open, const std::string& close,
                          int depth) {
            HostilePage page{name, {}, "deepest"};
            std::string line;
            for (int i = 0; i < depth; ++i)
                line += open;
            line += "deepest";
            for (int i = 0; i < depth; ++i)
                line += close;
            page.lines = {line, after};
            list.push_back(page);
        };
        nested("tables nested 3000 deep", "<table><tr><td>", "</td></tr></table>", 3000);
        nested("spans nested 20000 deep", "<span>", "</span>", 20000);
        HostilePage table{"table of 2000 rows by 50 cells", {"<table border=1>"}, "r1999c49"};
        for (int r = 0; r < 2000; ++r) {
            std::string row = "<tr>";
            for (int c = 0; c < 50; ++c)
                row += "<td>r" + std::to_string(r) + "c" + std::to_string(c) + "</td>";
            table.lines.push_back(row + "</tr>");
        }
        table.lines.push_back("</table>");
        table.lines.push_back(after);
        list.push_back(table);
        HostilePage page{"long page", {}, "line 19999"};
        for (int i = 0; i < 20000; ++i)
            page.lines.push_back("<p>line " + std::to_string(i) + " <b>of</b> <a href=\"#about-l" +
                                 std::to_string(i) + "\">a long page</a></p>");
        page.lines.push_back(after);
        list.push_back(page);
        return list;
    }();
    return pages;
}

std::string linkTarget(const QTextDocument* page, const QString& text) {
    const QTextCursor found = page->find(text);
    if (found.isNull())
        return {};
    QTextCursor inside(const_cast<QTextDocument*>(page));
    inside.setPosition(found.selectionStart() + 1);
    return inside.charFormat().anchorHref().toStdString();
}

} // namespace testsupport
