// The property check of the fuzz targets: names the property that failed, so
// a fault found reads at once, then aborts so libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void checkAt(bool condition, const char* what, int line) {
    if (condition)
        return;
    std::fprintf(stderr, "property failed at line %d: %s\n", line, what);
    std::abort();
}
#define check(condition) checkAt((condition), #condition, __LINE__)
