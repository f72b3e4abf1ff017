// Many menu entries coming and going in the main window: an image of many sources loaded as
// "О&браз" "&Загрузка" does (the tree and one "&Окна" entry per source; the window holds the same
// image when each load starts, so the old entries go as the new ones come), and "&Листья" of a
// branch of many bookmarked leaves with its undo, which takes the "&Закладки" entries away and
// brings them back.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <string>

#include "app/Unit1.h"
#include "bench/qt_bench_main.h"
#include "image/tree_image.h"
#include "platform/menu_entries.h"

namespace {

// Sources of a few lines each, the shape of a small C file.
std::string WriteImage(int sources) {
  TTreeNodes nodes;
  for (int i = 0; i < sources; ++i) {
    TTreeNode* root = nodes.AddChild(nullptr, "/src/module_" + std::to_string(i) + ".c");
    TTreeNode* f = nodes.AddChild(root, "int main(void)");
    nodes.AddChild(f, "return 0;");
  }
  std::string path = QDir::tempPath().toStdString() + "/ramulix_image_load_bench.sve";
  if (!SaveTreeImage(nodes, nodes.ViewProps(), path)) return {};
  return path;
}

void BM_LoadImageOfSources(benchmark::State& state) {
  std::string path = WriteImage(static_cast<int>(state.range(0)));
  if (path.empty()) return state.SkipWithError("image not written");
  TRamulixcn w;
  w.OpenDialog2.FileName = path;
  for (auto _ : state) {
    w.N49Click(nullptr);
    QCoreApplication::sendPostedEvents();
  }
  state.counters["sources"] = double(w.SourceList.Count());
}

void BM_DeleteAndRestoreBookmarkedLeaves(benchmark::State& state) {
  TRamulixcn w;
  TTreeNode* root = w.Nodes.AddChild(nullptr, "/src/leaves.c");
  AddSourceListEntry(w.SourceList, root);
  for (int64_t i = 0; i < state.range(0); ++i)
    w.Nodes.AddChild(root, "leaf")->SetData(w.Bookmarks.Append("&leaf"));
  w.Nodes.Select(root);
  for (auto _ : state) {
    w.N14Click(nullptr);
    w.N54Click(nullptr);
    QCoreApplication::sendPostedEvents();
  }
  state.counters["bookmarks"] = double(w.Bookmarks.Count());
}

}  // namespace

BENCHMARK(BM_DeleteAndRestoreBookmarkedLeaves)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_LoadImageOfSources)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

RAMULIX_QT_BENCHMARK_MAIN();
