// Find next over a big source: a find text that matches nothing walks every node of the source
// after the selected one (the worst case of the command). The source is loaded once with the
// shipped C syntax:
//   find_bench [--syntax FILE.sss] [--source FILE] [benchmark flags]
// Defaults: syntaxes/c.sss beside this program and the 100 MB CR LF corpus (bench/corpus_file.h).
// Allocations during the walk are counted: any at all fails the benchmark.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "analysis/settings.h"
#include "analysis/tree_builder.h"
#include "bench/corpus_file.h"
#include "editing/find_replace.h"
#include "platform/menu_entries.h"
#include "syntax/parse.h"

namespace {
std::atomic<uint64_t> gAllocations{0};
}  // namespace

// Every allocation through operator new is counted; they pair with free below, which GCC cannot
// see through the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}

namespace {

std::string gSyntax, gSource;

struct Loaded {
  TParse parse;
  TSettings settings;
  TTreeNodes nodes;
  TMenuEntryList sources;
  TTreeNode* root = nullptr;
  uint64_t textBytes = 0;
};

// The source, loaded at the first use; null (with a message) when it cannot be.
Loaded* Source() {
  static std::unique_ptr<Loaded> loaded = [] {
    auto l = std::make_unique<Loaded>();
    if (!l->parse.LoadSyntax(gSyntax.c_str())) {
      std::fprintf(stderr, "cannot load syntax %s\n", gSyntax.c_str());
      return std::unique_ptr<Loaded>();
    }
    l->root = LoadSourceTree(l->parse, l->settings, l->nodes, l->sources, gSource);
    if (!l->root) {
      std::fprintf(stderr, "cannot load source %s\n", gSource.c_str());
      return std::unique_ptr<Loaded>();
    }
    for (uint32_t i = 0; i < l->nodes.Count(); ++i) l->textBytes += l->nodes.At(i)->Text().size();
    std::fprintf(stderr, "%s: %u nodes, %.1f MB of node text\n", gSource.c_str(), l->nodes.Count(),
                 l->textBytes / 1e6);
    return l;
  }();
  return loaded.get();
}

// Find texts that occur nowhere in the corpus: with a rare first byte, with the most common
// one, and with a prefix that matches on a great many lines.
const char* const kMisses[] = {"zzq_no_such_name", "e_no_such_name", "return no_such_value;"};

// Argument: index into kMisses. The source root is selected, so the whole source is walked.
void BM_FindNextNoMatch(benchmark::State& state) {
  Loaded* l = Source();
  if (!l) {
    state.SkipWithError("no source");
    return;
  }
  const char* what = kMisses[state.range(0)];
  state.SetLabel(what);
  l->nodes.Select(l->root);
  FindNextNode(l->nodes, what);  // a stale order index is rebuilt once, outside the timing
  uint64_t before = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(FindNextNode(l->nodes, what));
  if (gAllocations.load() != before) state.SkipWithError("the walk allocated memory");
  if (FindNextNode(l->nodes, what)) state.SkipWithError("the find text occurs in the source");
  state.SetItemsProcessed(state.iterations() * l->nodes.Count());
  state.SetBytesProcessed(state.iterations() * l->textBytes);
}
BENCHMARK(BM_FindNextNoMatch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same after an edit near the top: display order is no longer creation order, so the walk
// goes through the order index.
void BM_FindNextNoMatchAfterEdit(benchmark::State& state) {
  Loaded* l = Source();
  if (!l) {
    state.SkipWithError("no source");
    return;
  }
  static bool edited = false;
  if (!edited) {
    l->nodes.Insert(l->root->GetFirstChild(), "inserted");
    edited = true;
  }
  l->nodes.Select(l->root);
  const char* what = kMisses[0];
  FindNextNode(l->nodes, what);
  uint64_t before = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(FindNextNode(l->nodes, what));
  if (gAllocations.load() != before) state.SkipWithError("the walk allocated memory");
  state.SetItemsProcessed(state.iterations() * l->nodes.Count());
}
BENCHMARK(BM_FindNextNoMatchAfterEdit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::error_code ec;
  gSyntax =
      (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "syntaxes" / "c.sss")
          .string();
  gSource = CorpusFile();
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--syntax") && i + 1 < argc)
      gSyntax = argv[++i];
    else if (!std::strcmp(argv[i], "--source") && i + 1 < argc)
      gSource = argv[++i];
    else
      rest.push_back(argv[i]);
  }
  if (gSource.empty()) {
    std::fprintf(stderr, "no corpus: give --source FILE\n");
    return 2;
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
