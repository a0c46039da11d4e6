#include "platform/longtask.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressDialog>
#include <QWidget>

#include <thread>

namespace {

int g_showDelay = 500;
int g_running = 0;

// Painting needs a turn of the event loop about once a frame; more often
// would only slow the work down.
constexpr qint64 kEventsEveryMs = 16;

// The progress window. Escape does nothing, as in the editor's other
// dialogs; the close box cancels when the work can be cancelled and is
// ignored otherwise.
class ProgressWindow : public QProgressDialog {
public:
    explicit ProgressWindow(bool cancellable) : m_cancellable(cancellable) {}

    void reject() override {}
    void disallowCancel() { m_cancellable = false; }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (m_cancellable)
            QProgressDialog::closeEvent(event);
        else
            event->ignore();
    }

private:
    bool m_cancellable;
};

} // namespace

LongTask::LongTask(QWidget* window, const QString& label, bool cancellable)
    : m_window(window), m_label(label), m_cancellable(cancellable) {
    ++g_running;
    m_clock.start();
}

LongTask::~LongTask() {
    --g_running;
    if (!m_dialog)
        return;
    const bool hadKeyboard = m_dialog->isActiveWindow();
    m_dialog.reset();
    // The progress window is a window of its own: the window manager need
    // not give the keyboard back to the window that had it.
    QWidget* back = m_returnTo ? m_returnTo.data() : m_window ? m_window->window() : nullptr;
    if (hadKeyboard && back)
        back->activateWindow();
}

void LongTask::disallowCancel() {
    if (!m_cancellable)
        return;
    m_cancellable = false;
    if (!m_dialog)
        return;
    static_cast<ProgressWindow*>(m_dialog.get())->disallowCancel();
    m_dialog->setCancelButton(nullptr);
}

void LongTask::aboutToBlock(qint64 ms) {
    if (m_dialog || m_clock.elapsed() + ms < g_showDelay)
        return;
    show();
    m_lastEvents = m_clock.elapsed();
    // Keys and clicks wait: the work goes on at once.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool LongTask::runAside(const std::function<bool()>& work) {
    std::promise<bool> promise;
    std::future<bool> result = promise.get_future();
    std::thread worker([&] {
        try {
            promise.set_value(work());
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    });
    // A first step at once: with no delay the window shows before the work ends.
    do
        step(0, 0);
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
    worker.join();
    return result.get();
}

bool LongTask::anyRunning() {
    return g_running > 0;
}

int LongTask::showDelay() {
    return g_showDelay;
}

void LongTask::setShowDelay(int ms) {
    g_showDelay = ms;
}

ProgressCallback LongTask::callback() {
    return [this](uint64_t done, uint64_t total) { return step(done, total); };
}

bool LongTask::step(uint64_t done, uint64_t total) {
    if (m_cancelled)
        return false;
    const qint64 now = m_clock.elapsed();
    if (now - m_lastEvents < kEventsEveryMs && (m_dialog || now < g_showDelay))
        return true;
    m_lastEvents = now;
    if (!m_dialog) {
        if (now < g_showDelay) {
            // The windows paint; keys and clicks wait until the work is done,
            // as they would for work that let no event through.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return !m_cancelled;
        }
        show();
    }
    if (total == 0) {
        m_dialog->setRange(0, 0);
    } else {
        m_dialog->setRange(0, 1000);
        m_dialog->setValue(int(std::min(done, total) * 1000 / total));
    }
    QCoreApplication::processEvents();
    return !m_cancelled;
}

void LongTask::show() {
    // A window of its own, modal for the whole application: a child of the
    // main window would be disabled with it while a scan runs.
    m_returnTo = QApplication::activeWindow();
    m_dialog = std::make_unique<ProgressWindow>(m_cancellable);
    m_dialog->setObjectName(QStringLiteral("progress"));
    m_dialog->setWindowTitle(QStringLiteral("Scrivlet"));
    m_dialog->setLabelText(m_label);
    m_dialog->setAccessibleName(m_label);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    if (m_cancellable)
        QObject::connect(m_dialog.get(), &QProgressDialog::canceled,
                         [this] { m_cancelled = true; });
    else
        m_dialog->setCancelButton(nullptr);
    m_dialog->adjustSize();
    if (m_window) {
        QRect frame = m_dialog->frameGeometry();
        frame.moveCenter(m_window->window()->frameGeometry().center());
        m_dialog->move(frame.topLeft());
    }
    m_dialog->show();
}
