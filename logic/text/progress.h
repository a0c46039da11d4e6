// Progress of a long piece of work, and the way to stop it: the work calls
// back now and then with how far it got, and stops when the answer is false.
#pragma once

#include <cstdint>
#include <functional>

// `done` of `total` in the work's own unit (bytes, lines); a total of 0 says
// the work cannot tell how far it is. False asks the work to stop, leaving
// what it would have changed as it was.
using ProgressCallback = std::function<bool(uint64_t done, uint64_t total)>;

// Calls `progress` when there is one; true means go on.
inline bool reportProgress(const ProgressCallback& progress, uint64_t done, uint64_t total) {
    return !progress || progress(done, total);
}
