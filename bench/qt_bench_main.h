// The main of a benchmark that needs a QApplication: offscreen unless a display is given.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#define RAMULIX_QT_BENCHMARK_MAIN()                                 \
  int main(int argc, char** argv) {                                 \
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) \
      setenv("QT_QPA_PLATFORM", "offscreen", 1);                    \
    QApplication app(argc, argv);                                   \
    benchmark::Initialize(&argc, argv);                             \
    benchmark::RunSpecifiedBenchmarks();                            \
    benchmark::Shutdown();                                          \
    return 0;                                                       \
  }
