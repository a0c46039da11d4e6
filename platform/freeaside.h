// Freeing what holds many small blocks (a table of words, lists of half a
// million declarations) takes tens of milliseconds: a pool thread does it,
// and the window goes on meanwhile.
#pragma once

#include <QThreadPool>

#include <memory>
#include <utility>

template <typename T> void freeAside(T value) {
    auto taken = std::make_shared<T>(std::move(value));
    QThreadPool::globalInstance()->start([taken]() mutable { taken.reset(); });
}
