// Node editing commands on a big source: "&Узел" on its root (the release step and the delete)
// and "&Развернуть" / "&Свернуть" of its whole branch.
#include <benchmark/benchmark.h>

#include "bench/tree_shape.h"
#include "editing/node_commands.h"

namespace {
constexpr uint32_t kNodes = 1000000;

// One source of kNodes nodes listed under "&Окна", with a bookmark on every `bookmarkEvery`-th
// node; `others` small sources after it, each listed and with a bookmark of its own.
struct Source {
  TTreeNodes nodes;
  TMenuEntryList windows, bookmarks;
  Source(uint32_t bookmarkEvery, int others) {
    BuildRealisticTree(nodes, kNodes);
    AddSourceListEntry(windows, nodes.Root(0));
    for (uint32_t i = bookmarkEvery; i < kNodes; i += bookmarkEvery)
      nodes.At(i)->SetData(bookmarks.Append("&mark"));
    for (int k = 0; k < others; ++k) {
      TTreeNode* root = nodes.AddChild(nullptr, "other.c");
      AddSourceListEntry(windows, root);
      nodes.AddChild(root, "line")->SetData(bookmarks.Append("&other"));
    }
    nodes.Select(nodes.Root(0));
  }
};

// Arguments: bookmark every n-th node, number of other sources.
void BM_DeleteSourceRoot(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Source>(static_cast<uint32_t>(state.range(0)),
                                      static_cast<int>(state.range(1)));
    state.ResumeTiming();
    DeleteNode(s->nodes);
    benchmark::DoNotOptimize(s->nodes.Count());
    state.PauseTiming();
    if (s->windows.Count() != static_cast<size_t>(state.range(1)) ||
        s->bookmarks.Count() != static_cast<size_t>(state.range(1)))
      state.SkipWithError("entries of the deleted branch left behind");
    s.reset();  // freeing the other sources' storage is not part of the command
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_DeleteSourceRoot)
    ->Args({1000, 0})    // the only source, 1k bookmarks
    ->Args({1000, 100})  // among 100 other sources
    ->Args({10, 100})    // 100k bookmarks in the branch, 100 kept elsewhere
    ->Unit(benchmark::kMillisecond);

void BM_ExpandBranch(benchmark::State& state) {
  Source s(1000, 0);
  for (auto _ : state) {
    state.PauseTiming();
    s.nodes.FullCollapse();
    s.nodes.Select(s.nodes.Root(0));
    state.ResumeTiming();
    ExpandBranch(s.nodes);
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_ExpandBranch)->Unit(benchmark::kMillisecond);

void BM_CollapseBranch(benchmark::State& state) {
  Source s(1000, 0);
  for (auto _ : state) {
    state.PauseTiming();
    s.nodes.FullExpand();
    s.nodes.Select(s.nodes.Root(0));
    state.ResumeTiming();
    CollapseBranch(s.nodes);
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_CollapseBranch)->Unit(benchmark::kMillisecond);

// The release step alone on the root: a walk of a million nodes.
void BM_ReleaseBranchEntries(benchmark::State& state) {
  Source s(1000, 0);
  for (auto _ : state) {
    ReleaseBranchEntries(s.nodes);
    benchmark::DoNotOptimize(s.bookmarks.Count());
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_ReleaseBranchEntries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
