// The tree view over a million nodes: first paint after loading, after expanding everything, and
// after jumping to the middle; and a chain nested a million levels deep opened, scrolled to its
// end and closed (peak memory of the process as a counter).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <cstdlib>

#include "bench/qt_bench_main.h"
#include "bench/tree_shape.h"
#include "platform/qt/tree_view.h"

namespace {
constexpr uint32_t kNodes = 1000000;

struct Fixture {
  TTreeNodes nodes;
  TTreeView view{&nodes};
  Fixture() {
    view.resize(800, 600);
    view.show();
  }
  void Load() {
    nodes.BeginUpdate();  // a load is one bulk update
    BuildRealisticTree(nodes, kNodes);
    nodes.Expand(nodes.Root(0), false);
    nodes.Select(nodes.Root(0));
    nodes.EndUpdate();
  }
};

// Load into the view, then the first paint: the source root expanded, its top-level lines shown.
void BM_LoadAndFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Fixture f;
    state.ResumeTiming();
    f.Load();
    QPixmap p = f.view.grab();
    benchmark::DoNotOptimize(p.width());
  }
}
BENCHMARK(BM_LoadAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstPaintOnly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Fixture f;
    f.Load();
    state.ResumeTiming();
    QPixmap p = f.view.grab();
    benchmark::DoNotOptimize(p.width());
  }
}
BENCHMARK(BM_FirstPaintOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// Expand every node in one bulk update, then paint.
void BM_ExpandAllAndPaint(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Fixture f;
    f.Load();
    f.view.grab();
    state.ResumeTiming();
    f.nodes.BeginUpdate();
    f.nodes.FullExpand();
    f.nodes.EndUpdate();
    QPixmap p = f.view.grab();
    benchmark::DoNotOptimize(p.width());
  }
}
BENCHMARK(BM_ExpandAllAndPaint)->Unit(benchmark::kMillisecond)->Iterations(2);

// Select a node in the middle (top item jump) and paint.
void BM_JumpToMiddleAndPaint(benchmark::State& state) {
  Fixture f;
  f.Load();
  f.view.grab();
  uint32_t k = 0;
  for (auto _ : state) {
    TTreeNode* n = f.nodes.At(kNodes / 2 + (k++ * 977) % 1000);
    f.nodes.Select(n);
    f.nodes.SetTopItem(n);
    QPixmap p = f.view.grab();
    benchmark::DoNotOptimize(p.width());
  }
}
BENCHMARK(BM_JumpToMiddleAndPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

struct DeepChain {
  static constexpr int kDepth = 1000000;
  TTreeNodes nodes;
  TTreeView view{&nodes};
  DeepChain() {
    TTreeNode* n = nullptr;
    for (int i = 0; i < kDepth; ++i) n = nodes.AddChild(n, "{");
    nodes.Select(nodes.Root(0));
    view.resize(800, 600);
    view.show();
    view.grab();
  }
  void SetAllExpanded(bool expand) {
    TTreeUpdate update(nodes);
    if (expand)
      nodes.FullExpand();
    else
      nodes.FullCollapse();
  }
};

double PeakMiB() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_maxrss) / 1024;
}

// "Развернуть" of everything on a chain a million levels deep, then the first paint.
void BM_DeepChainExpandAllAndPaint(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    DeepChain c;
    state.ResumeTiming();
    c.SetAllExpanded(true);
    QPixmap p = c.view.grab();
    benchmark::DoNotOptimize(p.width());
  }
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_DeepChainExpandAllAndPaint)->Unit(benchmark::kMillisecond)->Iterations(2);

// The End key on the open chain (the deepest row selected and scrolled to), then a paint.
void BM_DeepChainEndKeyAndPaint(benchmark::State& state) {
  DeepChain c;
  c.SetAllExpanded(true);
  c.view.grab();
  for (auto _ : state) {
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(&c.view, &home);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(&c.view, &end);
    QPixmap p = c.view.grab();
    benchmark::DoNotOptimize(p.width());
  }
}
BENCHMARK(BM_DeepChainEndKeyAndPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// "Свернуть" of everything on the open chain, then a paint.
void BM_DeepChainCollapseAllAndPaint(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    DeepChain c;
    c.SetAllExpanded(true);
    c.view.grab();
    state.ResumeTiming();
    c.SetAllExpanded(false);
    QPixmap p = c.view.grab();
    benchmark::DoNotOptimize(p.width());
  }
}
BENCHMARK(BM_DeepChainCollapseAllAndPaint)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

RAMULIX_QT_BENCHMARK_MAIN()
