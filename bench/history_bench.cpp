// Undo and redo on a big source: deleting a source of a million nodes, taking the deletion back
// and making it again; and what recording steps adds to a load and to the editing commands
// (each command measured without a history and inside a step of one).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "analysis/tree_builder.h"
#include "bench/c_family_rules.h"
#include "bench/corpus_file.h"
#include "bench/tree_shape.h"
#include "editing/bookmarks.h"
#include "editing/edit_history.h"
#include "editing/find_replace.h"
#include "editing/move_commands.h"
#include "editing/node_commands.h"

namespace {
constexpr uint32_t kNodes = 1000000;

// One source of kNodes nodes listed under "&Окна", a bookmark on every 1000th node, and a small
// second source; the big one selected. With or without a history.
struct Source {
  TTreeNodes nodes;
  TMenuEntryList windows, bookmarks;
  std::unique_ptr<TEditHistory> history;
  explicit Source(bool withHistory) {
    BuildRealisticTree(nodes, kNodes);
    AddSourceListEntry(windows, nodes.Root(0));
    for (uint32_t i = 1000; i < kNodes; i += 1000) nodes.At(i)->SetData(bookmarks.Append("&mark"));
    AddSourceListEntry(windows, nodes.AddChild(nullptr, "other.c"));
    nodes.AddChild(nodes.Root(1), "line");
    nodes.Select(nodes.Root(0));
    if (withHistory)
      history = std::make_unique<TEditHistory>(nodes, std::vector{&windows, &bookmarks});
  }
};

// "&Узел" on the big source root, then its undo and its redo, each timed on its own. The first
// use of the order index after each (as the next repaint makes it) is timed with the step, so
// that the figure is what the user waits for before the view can be drawn.
void BM_DeleteUndoRedo(benchmark::State& state) {
  Source s(true);
  auto first = [&] { benchmark::DoNotOptimize(s.nodes.At(0)); };
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0:
        s.history->BeginStep(kStepDeleteNode);
        DeleteNode(s.nodes);
        s.history->EndStep();
        first();
        state.PauseTiming();
        s.history->Undo();
        first();
        state.ResumeTiming();
        break;
      case 1:
        state.PauseTiming();
        {
          TStepGuard step(s.history.get(), kStepDeleteNode);
          DeleteNode(s.nodes);
        }
        first();
        state.ResumeTiming();
        s.history->Undo();
        first();
        break;
      case 2:
        state.PauseTiming();
        {
          TStepGuard step(s.history.get(), kStepDeleteNode);
          DeleteNode(s.nodes);
        }
        s.history->Undo();
        first();
        state.ResumeTiming();
        s.history->Redo();
        first();
        state.PauseTiming();
        s.history->Undo();
        first();
        state.ResumeTiming();
        break;
    }
    if (s.nodes.Count() != kNodes + 2) state.SkipWithError("undo did not bring the source back");
  }
}
BENCHMARK(BM_DeleteUndoRedo)
    ->ArgName("0delete_1undo_2redo")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// The same deletion with no history at all, for comparison: the branch is freed.
void BM_DeleteWithoutHistory(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Source>(false);
    state.ResumeTiming();
    DeleteNode(s->nodes);
    benchmark::DoNotOptimize(s->nodes.At(0));
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteWithoutHistory)->Unit(benchmark::kMillisecond);

// A source load of the corpus, with (1) and without (0) its step being recorded.
void BM_LoadSource(benchmark::State& state) {
  std::string file = CorpusFile("corpus-10M.crlf.c");
  if (file.empty()) return state.SkipWithError("no corpus in /tmp/ramulix-corpus");
  std::string rules = "/tmp/ramulix-history-bench-" + std::to_string(getpid()) + ".sss";
  TParse parse;
  if (!WriteSyntaxFile(CFamilyRules(), rules) || !parse.LoadSyntax(rules.c_str()))
    return state.SkipWithError("rules did not load");
  std::remove(rules.c_str());
  TSettings settings;
  for (auto _ : state) {
    state.PauseTiming();
    auto nodes = std::make_unique<TTreeNodes>();
    TMenuEntryList windows, bookmarks;
    std::unique_ptr<TEditHistory> history;
    if (state.range(0))
      history = std::make_unique<TEditHistory>(*nodes, std::vector{&windows, &bookmarks});
    state.ResumeTiming();
    {
      TStepGuard step(history.get(), kStepLoadSource);
      TTreeNode* root = nullptr;
      LoadSourceTree(parse, settings, *nodes, windows, file, root);
    }
    state.PauseTiming();
    state.counters["nodes"] = nodes->Count();
    history.reset();
    nodes.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadSource)
    ->ArgName("history")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Small commands on the big tree, in batches of kBatch, each command one step when the history
// is on (argument 1). Between batches (untimed) the commands are taken back: by the history, or
// by hand without one.
constexpr int kBatch = 100;

template <typename Command, typename PutBack>
void RunBatches(benchmark::State& state, Command command, PutBack putBack) {
  bool withHistory = state.range(0) != 0;
  Source s(withHistory);
  s.nodes.Expand(s.nodes.Root(0), false);
  TTreeNode* node = s.nodes.Root(0)->Item(500);  // an inner node in the middle of the source
  if (TMenuEntry* e = node->Data()) {            // the bookmark commands want it unmarked
    node->SetData(nullptr);
    ReleaseEntry(e);
  }
  for (auto _ : state) {
    state.PauseTiming();
    s.nodes.Select(node);
    benchmark::DoNotOptimize(s.nodes.At(0));  // the order index current, as after a repaint
    state.ResumeTiming();
    for (int i = 0; i < kBatch; ++i) {
      TStepGuard step(s.history.get(), "bench");
      command(s.nodes, s.bookmarks, node, i);
    }
    state.PauseTiming();
    if (withHistory)
      for (int i = 0; i < kBatch; ++i) s.history->Undo();
    else
      for (int i = kBatch; i-- > 0;) putBack(s.nodes, s.bookmarks, node, i);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_AddBefore(benchmark::State& state) {
  RunBatches(
      state, [](TTreeNodes& t, TMenuEntryList&, TTreeNode*, int) { AddBefore(t); },
      [](TTreeNodes& t, TMenuEntryList&, TTreeNode* n, int) { t.Delete(n->GetPrevSibling()); });
}
BENCHMARK(BM_AddBefore)
    ->ArgName("history")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->Unit(benchmark::kMicrosecond);

// Each small command without (0) and with (1) the history; the untimed undo between batches is
// slow on a million nodes, so the iterations are few.
void WithAndWithout(benchmark::internal::Benchmark* b) {
  b->ArgName("history")->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMicrosecond);
}

// Batches of an even length: the commands below undo each other in pairs, so that a batch
// leaves the tree as it found it.
void Nothing(TTreeNodes&, TMenuEntryList&, TTreeNode*, int) {}

void BM_EditText(benchmark::State& state) {
  RunBatches(
      state,
      [](TTreeNodes& t, TMenuEntryList&, TTreeNode* n, int i) {
        StoreEditedText(t, n, i % 2 ? "int x = 0;" : "int y = 1;");
      },
      Nothing);
}
BENCHMARK(BM_EditText)->Apply(WithAndWithout);

void BM_Replace(benchmark::State& state) {
  RunBatches(
      state,
      [](TTreeNodes& t, TMenuEntryList&, TTreeNode*, int i) {
        ReplaceInSelected(t, i % 2 ? "fi" : "if", i % 2 ? "if" : "fi");
      },
      Nothing);
}
BENCHMARK(BM_Replace)->Apply(WithAndWithout);

// Moves the node in front of the node two places below it, then back.
void BM_Move(benchmark::State& state) {
  RunBatches(
      state,
      [](TTreeNodes& t, TMenuEntryList&, TTreeNode* n, int i) {
        TTreeNode* p = n->Parent();
        uint32_t at = n->Index();
        MoveBranch(t, n, p->Item(i % 2 ? at - 1 : at + 2));
      },
      Nothing);
}
BENCHMARK(BM_Move)->Apply(WithAndWithout);

void BM_AddAndDeleteBookmark(benchmark::State& state) {
  RunBatches(
      state,
      [](TTreeNodes& t, TMenuEntryList& marks, TTreeNode* n, int i) {
        if (i % 2 == 0)
          AddBookmark(t, marks, "b");
        else
          DeleteBookmark(t, marks, static_cast<int>(marks.Count()) - 1);
      },
      Nothing);
}
BENCHMARK(BM_AddAndDeleteBookmark)->Apply(WithAndWithout);

}  // namespace

BENCHMARK_MAIN();
