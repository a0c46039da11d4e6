// Timing helpers shared by the benchmark programs. Each program prints one
// line per figure:
//   ROW<TAB>operation<TAB>size<TAB>median ms<TAB>baseline ms<TAB>ratio goal<TAB>absolute goal ms
// (a goal that does not apply is "-"); bench/run-all.sh gathers them into one table.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

inline double median(std::vector<double> samples) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

// Runs `work` `runs` times and returns the median time in ms.
inline double timeMedian(int runs, const std::function<void()>& work) {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const double t0 = nowMs();
        work();
        samples.push_back(nowMs() - t0);
    }
    return median(samples);
}

// Medians of `work` and of its `baseline`, timed in turns, so that both see
// the machine in the same state: on a shared machine the speed drifts, and
// timing one after the other moved their ratio by a fifth.
inline std::pair<double, double> timeMediansInTurn(int runs, const std::function<void()>& work,
                                                   const std::function<void()>& baseline) {
    std::vector<double> works, baselines;
    for (int i = 0; i < runs; ++i) {
        double t0 = nowMs();
        work();
        works.push_back(nowMs() - t0);
        t0 = nowMs();
        baseline();
        baselines.push_back(nowMs() - t0);
    }
    return {median(works), median(baselines)};
}

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 when it cannot be read.
inline long statusKb(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, std::strlen(field)) == 0)
            kb = std::atol(line + std::strlen(field));
    std::fclose(f);
    return kb;
}

// ratioGoal <= 0 or absGoalMs <= 0 means that goal does not apply.
inline void row(const std::string& operation, const std::string& size, double medianMs,
                double baselineMs, double ratioGoal, double absGoalMs) {
    std::printf("ROW\t%s\t%s\t%.4f\t%.4f\t", operation.c_str(), size.c_str(), medianMs, baselineMs);
    if (ratioGoal > 0)
        std::printf("%.2f\t", ratioGoal);
    else
        std::printf("-\t");
    if (absGoalMs > 0)
        std::printf("%.4f\n", absGoalMs);
    else
        std::printf("-\n");
    std::fflush(stdout);
}

} // namespace bench
