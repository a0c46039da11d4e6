// How long work on the UI thread keeps the window from painting: the longest
// time between two turns of the event loop while it runs, and when its
// progress window first showed.
#pragma once

#include "benchutil.h"

#include <QApplication>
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
        if (stalls.progressAfter >= 0)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog*>(w) && w->isVisible())
                stalls.progressAfter = now - start;
    });
    ticker.start();
    work();
    const double end = nowMs();
    stalls.longest = std::max(stalls.longest, end - last);
    stalls.total = end - start;
    return stalls;
}

} // namespace bench
