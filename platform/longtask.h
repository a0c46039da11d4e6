// A long piece of work on the UI thread, done in steps: after a short delay it
// shows a progress window over the main window (with a Cancel button when
// stopping loses nothing), and at each step it lets the windows paint. Only
// the progress window takes input while it is shown. Without a step the work
// never shows anything: quick work costs a clock reading per step.
#pragma once

#include "logic/text/progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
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
    // step() as a callback for the logic.
    ProgressCallback callback();

    // Waits for work running on another thread, the windows painting
    // meanwhile. False when cancelled first: the result is then left to the
    // other thread, which must not touch anything of the caller's.
    template <typename T> bool wait(std::future<T>& result) {
        while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            if (!step(0, 0))
                return false;
        return true;
    }

    // How long the work runs before the window shows, in milliseconds.
    static int showDelay();
    static void setShowDelay(int ms);

private:
    void show();

    QPointer<QWidget> m_window;
    QString m_label;
    bool m_cancellable;
    bool m_cancelled = false;
    QElapsedTimer m_clock;
    qint64 m_lastEvents = 0;
    std::unique_ptr<QProgressDialog> m_dialog;
};
