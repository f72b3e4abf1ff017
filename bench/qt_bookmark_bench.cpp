// Bookmarks on a large tree: 10,000 bookmarks spread over a million nodes. Opening the bookmark
// dialog (its list filled from the menu) and choosing a bookmark in "&Закладки" (the holder
// found by the walk of absolute indices, selected, put on top and painted).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPixmap>

#include "app/Unit1.h"
#include "bench/qt_bench_main.h"
#include "bench/tree_shape.h"
#include "editing/Unit4.h"
#include "editing/bookmarks.h"
#include "editing/entry_holder.h"

namespace {
constexpr uint32_t kNodes = 1000000;
constexpr uint32_t kBookmarks = 10000;

struct Fixture {
  TRamulixcn w;
  TRamulixmisc1 dialog{&w.Nodes, &w.Bookmarks, &w};
  Fixture() {
    w.Ramulixmisc1 = &dialog;
    w.resize(800, 600);
    w.show();
    w.Nodes.BeginUpdate();
    BuildRealisticTree(w.Nodes, kNodes);
    AddSourceListEntry(w.SourceList, w.Nodes.Root(0));
    // Evenly spread, the last one on the very last node: its holder is the farthest to find.
    for (uint32_t k = 1; k <= kBookmarks; ++k) {
      w.Nodes.Select(w.Nodes.At(k * (kNodes / kBookmarks) - 1));
      AddBookmark(w.Nodes, w.Bookmarks, "bookmark " + std::to_string(k));
    }
    w.Nodes.Select(w.Nodes.At(1));
    w.Nodes.EndUpdate();
    QApplication::processEvents();
  }
  QAction* Entry(size_t k) {
    QList<QAction*> all = w.N42->menu()->actions();
    return all[all.indexOf(w.N44) + 1 + static_cast<qsizetype>(k)];
  }
};

// Built once for all benchmarks and left to the end of the process: its widgets must not outlive
// the application object in a static destructor.
Fixture& Shared() {
  static Fixture* f = new Fixture;
  return *f;
}

// The list fill alone, as the dialog does it at every opening.
void BM_FillList(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    f.dialog.FormShow();
    benchmark::DoNotOptimize(f.dialog.ComboBox1->count());
  }
  state.counters["lines"] = f.dialog.ComboBox1->count();
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond);

// The dialog shown (fill, layout, first paint) and closed again, as F11 opens it.
void BM_OpenDialog(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    f.dialog.show();
    QPixmap p = f.dialog.grab();
    benchmark::DoNotOptimize(p.width());
    state.PauseTiming();
    f.dialog.hide();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenDialog)->Unit(benchmark::kMillisecond);

// Choosing the bookmark whose holder is the last node, then the tree's next paint; the first
// bookmark is chosen in between so that every choice moves the selection.
void BM_ChooseLastBookmark(benchmark::State& state) {
  Fixture& f = Shared();
  QAction* last = f.Entry(kBookmarks - 1);
  QAction* first = f.Entry(0);
  for (auto _ : state) {
    state.PauseTiming();
    first->trigger();
    f.w.TreeView1->grab();
    state.ResumeTiming();
    last->trigger();
    QPixmap p = f.w.TreeView1->grab();
    benchmark::DoNotOptimize(p.width());
  }
  if (f.w.Nodes.Selected() != f.w.Nodes.At(kNodes - 1)) state.SkipWithError("wrong node");
}
BENCHMARK(BM_ChooseLastBookmark)->Unit(benchmark::kMillisecond);

// The holder search alone over the whole tree: an entry held by no node.
void BM_HolderSearchMiss(benchmark::State& state) {
  Fixture& f = Shared();
  TMenuEntryList loose;
  TMenuEntry* none = loose.Append("none");
  for (auto _ : state) benchmark::DoNotOptimize(FindEntryHolder(f.w.Nodes, none));
}
BENCHMARK(BM_HolderSearchMiss)->Unit(benchmark::kMillisecond);

}  // namespace

RAMULIX_QT_BENCHMARK_MAIN()
