// A long piece of work on the UI thread, done in steps: at its steps the
// windows paint (about once a frame), and after a short delay it shows a
// progress window over the main window, with a Cancel button when stopping
// loses nothing. Until then keys and clicks wait for the work to end; while
// the window is shown only it takes input.
#pragma once

#include "logic/text/progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>

class QProgressDialog;
class QWidget;

class LongTask {
public:
    // `window` is the window the work is for (may be null); `label` says what
    // is being done, in a line.
    LongTask(QWidget* window, const QString& label, bool cancellable);
    ~LongTask();
    LongTask(const LongTask&) = delete;
    LongTask& operator=(const LongTask&) = delete;

    // One step: `done` of `total` (0 for a total not known). False once the
    // user cancelled; the work then stops and leaves everything as it was.
    bool step(uint64_t done, uint64_t total);
    bool cancelled() const { return m_cancelled; }
    // From here on the work cannot be cancelled: the Cancel button goes.
    void disallowCancel();
    // The work is about to block for about `ms` without a step (one change
    // of a huge text, made by the component in one go): when it would run
    // past the show delay by then, the window shows and paints first, rather
    // than not at all.
    void aboutToBlock(qint64 ms);
    // step() as a callback for the logic.
    ProgressCallback callback();

    // Waits for work running on another thread (a future of a std::promise:
    // one of std::async would wait for the work when given up), the windows
    // painting meanwhile. False when cancelled first.
    template <typename T> bool wait(std::future<T>& result) {
        while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            if (!step(0, 0))
                return false;
        return true;
    }

    // Runs `work` on another thread and waits for it to end, the windows
    // painting meanwhile; for work that cannot stop half-way (a task without
    // Cancel). Its result, or its exception.
    bool runAside(const std::function<bool()>& work);

    // Whether some long work is under way: what its turns of the event loop
    // let through must not start other work meanwhile.
    static bool anyRunning();

    // How long the work runs before the window shows, in milliseconds.
    static int showDelay();
    static void setShowDelay(int ms);

private:
    void show();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_returnTo; // the window with the keyboard when the progress showed
    QString m_label;
    bool m_cancellable;
    bool m_cancelled = false;
    QElapsedTimer m_clock;
    qint64 m_lastEvents = 0;
    std::unique_ptr<QProgressDialog> m_dialog;
};
