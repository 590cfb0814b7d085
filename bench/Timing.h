// Small helpers for the timing programs: a clock, medians, peak memory, and reading files.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace bench {

/// Seconds since an arbitrary start, from the monotonic clock.
inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Processor seconds this process and its waited-for children have used so far. On shared
/// cores it counts only the work done, not the time spent waiting for a core.
inline double ProcessorSeconds() {
    timespec self{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &self);
    struct rusage children {};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return self.tv_sec + self.tv_nsec / 1e9 + seconds(children.ru_utime) +
           seconds(children.ru_stime);
}

/// Durations of one job: wall-clock and processor seconds.
struct Times {
    double wall = 0;
    double processor = 0;
};

/// Runs job once to warm up, then runs times more and returns the median wall-clock and the
/// median processor duration, each taken on its own.
inline Times MedianTimes(int times, const std::function<void()>& job) {
    job();
    std::vector<double> walls, processors;
    for (int i = 0; i < times; ++i) {
        const double start = Now(), startProcessor = ProcessorSeconds();
        job();
        walls.push_back(Now() - start);
        processors.push_back(ProcessorSeconds() - startProcessor);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(processors.begin(), processors.end());
    return {walls[walls.size() / 2], processors[processors.size() / 2]};
}

/// The process's peak resident memory so far, in mebibytes.
inline double PeakResidentMiB() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace bench
