// Node editing commands on a source of a million nodes as the user sees them: the command and the
// tree view's next paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <memory>

#include "bench/qt_bench_main.h"
#include "bench/tree_shape.h"
#include "editing/node_commands.h"
#include "platform/qt/tree_view.h"

namespace {
constexpr uint32_t kNodes = 1000000;

struct Fixture {
  TTreeNodes nodes;
  TMenuEntryList windows;
  TTreeView view{&nodes};
  explicit Fixture(bool expandAll) {
    view.resize(800, 600);
    view.show();
    nodes.BeginUpdate();
    BuildRealisticTree(nodes, kNodes);
    AddSourceListEntry(windows, nodes.Root(0));
    if (expandAll) nodes.FullExpand();
    nodes.Select(nodes.Root(0));
    nodes.EndUpdate();
    view.grab();
  }
};

// "&Узел" on the root of a fully expanded source, then paint.
void BM_DeleteSourceRootAndPaint(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<Fixture>(true);
    state.ResumeTiming();
    DeleteNode(f->nodes);
    QPixmap p = f->view.grab();
    benchmark::DoNotOptimize(p.width());
    state.PauseTiming();
    f.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteSourceRootAndPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

// "&Развернуть" on the root of a collapsed source, then paint; then "&Свернуть".
void BM_ExpandBranchAndPaint(benchmark::State& state) {
  Fixture f(false);
  for (auto _ : state) {
    state.PauseTiming();
    f.nodes.BeginUpdate();
    f.nodes.FullCollapse();
    f.nodes.EndUpdate();
    f.view.grab();
    state.ResumeTiming();
    ExpandBranch(f.nodes);
    QPixmap p = f.view.grab();
    benchmark::DoNotOptimize(p.width());
  }
}
BENCHMARK(BM_ExpandBranchAndPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CollapseBranchAndPaint(benchmark::State& state) {
  Fixture f(true);
  for (auto _ : state) {
    state.PauseTiming();
    f.nodes.BeginUpdate();
    f.nodes.FullExpand();
    f.nodes.EndUpdate();
    f.view.grab();
    state.ResumeTiming();
    CollapseBranch(f.nodes);
    QPixmap p = f.view.grab();
    benchmark::DoNotOptimize(p.width());
  }
}
BENCHMARK(BM_CollapseBranchAndPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

// One node added before a line in the middle of the expanded source, then paint; taken away again
// untimed. A single edit must not cost the whole tree.
void BM_AddBeforeInTheMiddleAndPaint(benchmark::State& state) {
  Fixture f(true);
  TTreeNode* middle = f.nodes.At(kNodes / 2);
  for (auto _ : state) {
    f.nodes.Select(middle);
    f.nodes.SetTopItem(middle);
    TTreeNode* added = AddBefore(f.nodes);
    QPixmap p = f.view.grab();
    benchmark::DoNotOptimize(p.width());
    state.PauseTiming();
    if (!added) state.SkipWithError("nothing added");
    f.nodes.Delete(added);
    f.view.grab();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddBeforeInTheMiddleAndPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

RAMULIX_QT_BENCHMARK_MAIN()
