// Node tree: build, walk every absolute index, move branches, delete everything; memory per node.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>

#include "bench/tree_shape.h"

namespace {
constexpr uint32_t kNodes = 1000000;

void BM_Build(benchmark::State& state) {
  for (auto _ : state) {
    TTreeNodes nodes;
    BuildRealisticTree(nodes, kNodes);
    benchmark::DoNotOptimize(nodes.Count());
    state.PauseTiming();
    state.counters["top-level lines"] = nodes.Root(0)->Count();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

// Bytes per node: everything, and beyond the texts (nodes, child lists, pre-order index).
void BM_BytesPerNode(benchmark::State& state) {
  TTreeNodes nodes;
  BuildRealisticTree(nodes, kNodes);
  // An edit forces the order to be rebuilt, as it is after any move, so its vector counts too.
  nodes.MoveTo(nodes.Root(0)->Item(5), nodes.Root(0)->Item(1));
  nodes.At(0);
  size_t textBytes = 0;
  for (uint32_t i = 0; i < nodes.Count(); ++i) textBytes += nodes.At(i)->Text().size();
  for (auto _ : state) benchmark::DoNotOptimize(nodes.Count());
  state.counters["all B/node"] = double(nodes.MemoryUsage()) / nodes.Count();
  state.counters["text B/node"] = double(textBytes) / nodes.Count();
  state.counters["beyond text B/node"] = double(nodes.MemoryUsage() - textBytes) / nodes.Count();
}
BENCHMARK(BM_BytesPerNode)->Iterations(1);

void BM_WalkAbsoluteIndices(benchmark::State& state) {
  TTreeNodes nodes;
  BuildRealisticTree(nodes, kNodes);
  TTreeNode* root = nodes.Root(0);
  for (auto _ : state) {
    state.PauseTiming();
    nodes.MoveTo(root->Item(7), root->Item(2));  // the walk starts with a stale order
    state.ResumeTiming();
    uint64_t sum = 0;
    for (uint32_t i = 0; i < nodes.Count(); ++i)
      sum += nodes.At(i)->AbsoluteIndex() + nodes.At(i)->Level();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_WalkAbsoluteIndices)->Unit(benchmark::kMillisecond);

// Moves of top-level branches, each followed by an absolute-index lookup, so the order is
// rebuilt every time: what one drag and drop costs on a big source.
void BM_MoveBranchWithLookup(benchmark::State& state) {
  TTreeNodes nodes;
  BuildRealisticTree(nodes, kNodes);
  TTreeNode* root = nodes.Root(0);
  uint32_t k = 0;
  for (auto _ : state) {
    uint32_t n = root->Count();
    TTreeNode* a = root->Item((k * 7919) % n);
    TTreeNode* b = root->Item((k * 104729 + 13) % n);
    ++k;
    nodes.MoveTo(a, b);
    benchmark::DoNotOptimize(a->AbsoluteIndex());
  }
}
BENCHMARK(BM_MoveBranchWithLookup)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_MoveBranch(benchmark::State& state) {
  TTreeNodes nodes;
  BuildRealisticTree(nodes, kNodes);
  TTreeNode* root = nodes.Root(0);
  uint32_t k = 0;
  for (auto _ : state) {
    uint32_t n = root->Count();
    nodes.MoveTo(root->Item((k * 7919) % n), root->Item((k * 104729 + 13) % n));
    ++k;
  }
}
BENCHMARK(BM_MoveBranch)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// Line by line from the end, then the root: the way repeated deletes empty a source.
void BM_DeleteEverythingLineByLine(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TTreeNodes nodes;
    BuildRealisticTree(nodes, kNodes);
    TTreeNode* root = nodes.Root(0);
    state.ResumeTiming();
    while (root->HasChildren()) nodes.Delete(root->GetLastChild());
    nodes.Delete(root);
    benchmark::DoNotOptimize(nodes.Count());
  }
}
BENCHMARK(BM_DeleteEverythingLineByLine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteRootBranch(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TTreeNodes nodes;
    BuildRealisticTree(nodes, kNodes);
    state.ResumeTiming();
    nodes.Delete(nodes.Root(0));
    benchmark::DoNotOptimize(nodes.Count());
  }
}
BENCHMARK(BM_DeleteRootBranch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak RSS: %.1f MiB\n", ru.ru_maxrss / 1024.0);
  benchmark::Shutdown();
  return 0;
}
