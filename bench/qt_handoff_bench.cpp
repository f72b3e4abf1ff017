// The hand-off at its bound: the longest text a window accepts, taken apart name by name in the
// main window (Edit1 stays the queue). Names are sources while no syntax is loaded, so each
// command returns at once and the figure is the receiver's own cost.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "app/Unit1.h"
#include "bench/qt_bench_main.h"
#include "platform/handoff_text.h"

namespace {

void BM_ReceiveHandOff(benchmark::State& state) {
  const size_t nameLength = static_cast<size_t>(state.range(0));
  std::string text = "|";  // no folder, so the current directory stays
  while (text.size() + nameLength + 1 <= kMaxHandOffText)
    text += std::string(nameLength, 'n') + ' ';
  TRamulixcn w;
  for (auto _ : state) {
    w.SendHandOff(text);
    QCoreApplication::sendPostedEvents(&w);
  }
  state.counters["names"] = double((text.size() - 1) / (nameLength + 1));
  state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_ReceiveHandOff)->Arg(1)->Arg(40)->Unit(benchmark::kMillisecond);

RAMULIX_QT_BENCHMARK_MAIN();
