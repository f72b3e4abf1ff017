// Duplicating and moving a branch of a million nodes (nesting up to 20 levels) while the tree
// view shows the tree: the command and the view's next paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <memory>

#include "bench/qt_bench_main.h"
#include "bench/tree_shape.h"
#include "editing/edit_history.h"
#include "editing/move_commands.h"
#include "platform/qt/tree_view.h"

namespace {
constexpr uint32_t kBranch = 1000000;

// Two sources: "one" holds a few lines and the branch "big" of kBranch nodes below them,
// "two" a few lines. With `expandBig` the whole branch is expanded (a million rows to lay out).
struct Fixture {
  TTreeNodes nodes;
  TTreeView view{&nodes};
  TTreeNode* big;
  TTreeNode* target;
  explicit Fixture(bool expandBig) {
    view.resize(800, 600);
    view.show();
    nodes.BeginUpdate();
    TTreeNode* one = nodes.AddChild(nullptr, "one.c");
    for (int i = 0; i < 10; ++i) nodes.AddChild(one, "int x;");
    big = nodes.AddChild(one, "void big(void)");
    BuildRealisticBranch(nodes, big, kBranch - 1);
    nodes.AddChild(one, "int y;");
    TTreeNode* two = nodes.AddChild(nullptr, "two.c");
    for (int i = 0; i < 10; ++i) nodes.AddChild(two, "int z;");
    target = two->Item(5);
    nodes.Expand(one, false);
    nodes.Expand(two, false);
    if (expandBig) nodes.Expand(big, true);
    nodes.Select(big);
    nodes.EndUpdate();
    QApplication::processEvents();
    view.grab();
  }
};

// "Д&ублировать" on the branch (its drag start left out), then paint.
void BM_DuplicateBranchAndPaint(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<Fixture>(state.range(0) != 0);
    state.ResumeTiming();
    TTreeNode* copy = DuplicateBranch(f->nodes);
    QPixmap p = f->view.grab();
    benchmark::DoNotOptimize(p.width());
    state.PauseTiming();
    if (!copy || f->nodes.Count() != 2 * kBranch + 23) state.SkipWithError("no copy");
    f.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DuplicateBranchAndPaint)
    ->ArgName("expanded")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The branch moved into the other source, then paint; then moved back, untimed. With `history`
// the move is a step of an undo history, as in the window.
void BM_MoveBranchBetweenSourcesAndPaint(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  TMenuEntryList windows, bookmarks;
  std::unique_ptr<TEditHistory> history;
  if (state.range(1))
    history = std::make_unique<TEditHistory>(f.nodes, std::vector{&windows, &bookmarks});
  TTreeNode* home = f.big->GetNextSibling();
  for (auto _ : state) {
    bool moved;
    {
      TStepGuard step(history.get(), kStepMove);
      moved = MoveBranch(f.nodes, f.big, f.target);
    }
    QPixmap p = f.view.grab();
    benchmark::DoNotOptimize(p.width());
    state.PauseTiming();
    if (!moved || f.big->Parent() != f.target->Parent()) state.SkipWithError("not moved");
    {
      TStepGuard step(history.get(), kStepMove);
      MoveBranch(f.nodes, f.big, home);
    }
    if (state.range(0)) {
      f.nodes.BeginUpdate();
      f.nodes.Expand(f.big, true);
      f.nodes.EndUpdate();
    }
    f.view.grab();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MoveBranchBetweenSourcesAndPaint)
    ->ArgNames({"expanded", "history"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The move alone, without the view: what the core spends.
void BM_MoveBranchCore(benchmark::State& state) {
  TTreeNodes nodes;
  TTreeNode* one = nodes.AddChild(nullptr, "one.c");
  TTreeNode* big = nodes.AddChild(one, "void big(void)");
  BuildRealisticBranch(nodes, big, kBranch - 1);
  TTreeNode* home = nodes.AddChild(one, "int y;");
  TTreeNode* two = nodes.AddChild(nullptr, "two.c");
  TTreeNode* target = nodes.AddChild(two, "int z;");
  for (auto _ : state) {
    MoveBranch(nodes, big, target);
    MoveBranch(nodes, big, home);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_MoveBranchCore)->Unit(benchmark::kMillisecond);

}  // namespace

RAMULIX_QT_BENCHMARK_MAIN()
