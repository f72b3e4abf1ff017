// The window's recovery write with a large source loaded (the 100 MB corpus by default: 3.3
// million nodes): how long the window is held per write (the fork that takes the snapshot), and
// how fast the child writes the image (to the end of its rename, fsync included).
//   qt_recovery_bench [--benchmark_...]   (RAMULIX_CORPUS names another source)
// The syntax is the shipped C syntax next to this program (syntaxes/c.sss). Wall times: on a
// shared machine, say how loaded it was.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "app/qt/recovery_keeper.h"
#include "bench/corpus_file.h"
#include "bench/qt_bench_main.h"

namespace {

using Clock = std::chrono::steady_clock;

// One window for every benchmark: loading the corpus takes seconds.
struct TLoadedWindow {
  std::unique_ptr<TRamulixcn> w;
  std::string folder, problem;

  TLoadedWindow() {
    const std::string corpus = CorpusFile();
    const std::string syntax =
        QCoreApplication::applicationDirPath().toStdString() + "/syntaxes/c.sss";
    folder = "/tmp/ramulix-recovery-bench-" + std::to_string(::getpid()) + "/recovery";
    w = std::make_unique<TRamulixcn>();
    if (corpus.empty()) {
      problem = "no corpus (bench/README.md)";
      return;
    }
    if (!w->Parse.LoadSyntax(syntax.c_str())) {
      problem = "no syntax at " + syntax;
      return;
    }
    // A source load: a change no save has written.
    w->OpenDialog2.FileName = corpus;
    w->N5Click(nullptr);
    w->StartRecovery(folder);
    if (!w->Recovery->Active()) problem = w->Recovery->Problem().toStdString();
    if (!w->History.Unwritten()) problem = "the load left nothing unwritten";
  }
};

// Made once and never destroyed: the application object is gone before static objects are, and
// a window must not outlive it. Only the folder is cleaned up at the end.
TLoadedWindow& Window() {
  static TLoadedWindow* loaded = [] {
    auto* l = new TLoadedWindow;
    static const std::string folder = l->folder;
    std::atexit([] { std::filesystem::remove_all(std::filesystem::path(folder).parent_path()); });
    return l;
  }();
  return *loaded;
}

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The time the window is held: the command that starts a write, up to the window's next event.
void BM_RecoveryWriteHold(benchmark::State& state) {
  TLoadedWindow& l = Window();
  if (!l.problem.empty()) return state.SkipWithError(l.problem.c_str());
  for (auto _ : state) {
    const auto start = Clock::now();
    l.w->Recovery->WriteSoon();
    state.SetIterationTime(Seconds(start, Clock::now()));
    l.w->Recovery->WaitForWrite();
  }
  state.counters["nodes"] = double(l.w->Nodes.Count());
}

// The write itself, from its start to the image in place.
void BM_RecoveryWriteRate(benchmark::State& state) {
  TLoadedWindow& l = Window();
  if (!l.problem.empty()) return state.SkipWithError(l.problem.c_str());
  int64_t bytes = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    l.w->Recovery->WriteSoon();
    l.w->Recovery->WaitForWrite();
    state.SetIterationTime(Seconds(start, Clock::now()));
    struct stat st {};
    if (::stat(l.w->Recovery->FileName().c_str(), &st) != 0)
      return state.SkipWithError("no image written");
    bytes += st.st_size;
  }
  state.SetBytesProcessed(bytes);
  state.counters["MB"] = double(bytes) / 1e6 / double(state.iterations());
}

}  // namespace

BENCHMARK(BM_RecoveryWriteHold)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecoveryWriteRate)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

RAMULIX_QT_BENCHMARK_MAIN();
