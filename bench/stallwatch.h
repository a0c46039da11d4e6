// How long work on the UI thread keeps the window from painting: the longest
// time between two turns of the event loop while it runs, and when its
// progress window first showed.
#pragma once

#include "benchutil.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace bench {

struct Stalls {
    double total = 0;          // ms the work took
    double longest = 0;        // ms of the longest wait for the event loop
    double progressAfter = -1; // ms until the progress window showed; -1 if never
};

// Notes when a progress window first shows: the work may show it just
// before it blocks, with no tick of the timer in between.
class ProgressShown : public QObject {
public:
    explicit ProgressShown(double start) : m_start(start) {}
    double after = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (after < 0 && event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched))
            after = nowMs() - m_start;
        return false;
    }

private:
    double m_start;
};

inline Stalls watchStalls(const std::function<void()>& work) {
    Stalls stalls;
    QCoreApplication::processEvents();
    QTimer ticker;
    ticker.setInterval(1);
    const double start = nowMs();
    double last = start;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = nowMs();
        stalls.longest = std::max(stalls.longest, now - last);
        last = now;
    });
    ProgressShown shown(start);
    qApp->installEventFilter(&shown);
    ticker.start();
    work();
    const double end = nowMs();
    qApp->removeEventFilter(&shown);
    stalls.longest = std::max(stalls.longest, end - last);
    stalls.total = end - start;
    stalls.progressAfter = shown.after;
    return stalls;
}

} // namespace bench
