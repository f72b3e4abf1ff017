// Wall and CPU time for the plain (non-Google-Benchmark) bench programs.
#pragma once

#include <chrono>
#include <ctime>

using BenchClock = std::chrono::steady_clock;

inline double SecondsSince(BenchClock::time_point t) {
  return std::chrono::duration<double>(BenchClock::now() - t).count();
}

// User and system time of this process so far.
inline double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}
