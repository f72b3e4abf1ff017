// Cutting a screenful of long source lines into coloured pieces with 200 painted rules.
#include <benchmark/benchmark.h>

#include "bench/highlight_shape.h"
#include "view/highlight.h"

namespace {

// Measures what a repaint of 40 lines costs: one benchmark hands over the rules and splits each
// line in every iteration, the other repeats only the rule step, so its time shows that step's
// share of the first.
constexpr int kScreenRows = 40;

void BM_SplitScreenful(benchmark::State& state) {
  std::vector<TTokenRule> rules = HeavyPaintedRules(200);
  std::vector<std::string> lines;
  for (int i = 0; i < kScreenRows; ++i) lines.push_back(HeavyLine(state.range(0), i + 1));
  THighlighter h;
  std::vector<THighlightPiece> pieces;
  size_t count = 0;
  for (auto _ : state) {
    h.SetRules(&rules[0]);  // as a repaint does
    for (const std::string& line : lines) {
      h.Split(line, pieces);
      count += pieces.size();
    }
  }
  benchmark::DoNotOptimize(count);
  // The count grows over all iterations, so it is divided by every line split: 3 iterations at 10
  // pieces a line give 1200 / 120 = 10.
  state.counters["pieces/line"] =
      static_cast<double>(count) / static_cast<double>(state.iterations() * kScreenRows);
}
BENCHMARK(BM_SplitScreenful)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SetRules(benchmark::State& state) {
  std::vector<TTokenRule> rules = HeavyPaintedRules(200);
  THighlighter h;
  for (auto _ : state) h.SetRules(&rules[0]);
}
BENCHMARK(BM_SetRules)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
