// Scanning a large C source with the C-family rules: steps and bytes per second, step by step and
// in plain-byte runs, against `wc -l` on the same file in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "bench/c_family_rules.h"
#include "bench/corpus_file.h"
#include "tests/rule_builder.h"

namespace {

// Variant 0: the shipped rules. Variant 1: every rule scans (keywords, blanks and punctuation
// become tokens too), the worst case for the rule search.
bool LoadVariant(TParse& parse, int64_t variant) {
  std::vector<TTokenRule> rules = CFamilyRules();
  if (variant == 1)
    for (TTokenRule& r : rules) r.Flags |= rfScan;
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("ramulix-scan-bench-" + std::to_string(::getpid()) + ".sss"))
                               .string();
  const bool ok = WriteSyntaxFile(rules, path) && parse.LoadSyntax(path.c_str());
  std::filesystem::remove(path);
  return ok;
}

bool Prepare(benchmark::State& state, TParse& parse, std::string& corpus) {
  corpus = CorpusFile();
  if (corpus.empty()) {
    state.SkipWithError("no corpus: see bench/README.md");
    return false;
  }
  if (!LoadVariant(parse, state.range(0))) {
    state.SkipWithError("cannot load the C-family rules");
    return false;
  }
  state.SetLabel(std::filesystem::path(corpus).filename().string());
  return true;
}

void Report(benchmark::State& state, uint64_t bytes, uint64_t steps, uint64_t lineEvents) {
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
  state.counters["line events"] =
      benchmark::Counter(double(lineEvents), benchmark::Counter::kAvgIterations);
}

void BM_NextToken(benchmark::State& state) {
  TParse parse;
  std::string corpus;
  if (!Prepare(state, parse, corpus)) return;
  uint64_t bytes = 0, steps = 0, lines = 0;
  for (auto _ : state) {
    parse.OpenSource(corpus.c_str());
    for (;;) {
      uint32_t count = parse.BufferSize;
      uint8_t r = parse.NextToken(parse.ReadBuffer, &count);
      if (r == srEnd) break;
      ++steps;
      lines += (r & 0x1F) == srLine;
    }
    bytes += parse.Position;
    parse.CloseSource();
  }
  Report(state, bytes, steps, lines);
}
BENCHMARK(BM_NextToken)
    ->ArgName("scanAll")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Plain bytes in runs of at most range(1) bytes (512 is what the tree builder asks for); a run
// counts as that many steps.
void BM_NextRun(benchmark::State& state) {
  TParse parse;
  std::string corpus;
  if (!Prepare(state, parse, corpus)) return;
  const uint32_t maxRun = uint32_t(state.range(1));
  uint64_t bytes = 0, steps = 0, lines = 0, sum = 0;
  for (auto _ : state) {
    parse.OpenSource(corpus.c_str());
    for (;;) {
      const uint8_t* run = nullptr;
      uint32_t count = maxRun;
      uint8_t r = parse.NextRun(&run, &count);
      if (r == srEnd) break;
      steps += r == srChar ? count : 1;
      lines += (r & 0x1F) == srLine;
      if (count) sum += run[0];  // touch the bytes as a caller would
    }
    bytes += parse.Position;
    parse.CloseSource();
  }
  benchmark::DoNotOptimize(sum);
  Report(state, bytes, steps, lines);
}
BENCHMARK(BM_NextRun)
    ->ArgNames({"scanAll", "maxRun"})
    ->Args({0, 512})
    ->Args({0, 1 << 16})
    ->Args({1, 512})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Hostile rule sets: 30,000 word-end rules and 30,000 delimiters sharing a first byte, all
// rules alike (range 0) or all different (range 1), over 1 MiB of bytes that match them (the rule index is built at each open).
// Bytes per second should stay within reach of the corpus scans above, not fall per rule.
void BM_CrowdedRules(benchmark::State& state) {
  const bool alike = state.range(0) == 0;
  std::mt19937 rng(1);
  auto word = [&] {
    std::string w = "a";
    for (int i = 0; i < 20; ++i) w += char('a' + rng() % 10);
    return w;
  };
  std::vector<TTokenRule> rules;
  auto add = [&](std::string bytes, uint8_t flags) {
    TTokenRule r;
    r.Length = uint16_t(bytes.size());
    r.Bytes = std::move(bytes);
    r.Flags = flags;
    rules.push_back(std::move(r));
  };
  for (int i = 0; i < 30000; ++i) add(alike ? std::string("a") : word(), rfScan | rfAtEnd);
  for (int i = 0; i < 30000; ++i) add(alike ? "a" + std::to_string(10000 + i) : word(), rfDelimiter);
  std::string source;
  while (source.size() < (1u << 20)) source += alike ? 'a' : char('a' + rng() % 10);
  const std::string dir = std::filesystem::temp_directory_path().string() + "/ramulix-crowded-" +
                          std::to_string(::getpid());
  TParse parse;
  {
    std::filesystem::create_directory(dir);
    std::FILE* f = std::fopen((dir + "/source").c_str(), "wb");
    const bool wrote = f && std::fwrite(source.data(), 1, source.size(), f) == source.size();
    if (f) std::fclose(f);
    if (!wrote || !WriteSyntaxFile(rules, dir + "/rules.sss") ||
        !parse.LoadSyntax((dir + "/rules.sss").c_str())) {
      std::filesystem::remove_all(dir);
      state.SkipWithError("cannot write the rule set");
      return;
    }
  }
  uint64_t bytes = 0;
  for (auto _ : state) {
    parse.OpenSource((dir + "/source").c_str());
    std::string text;
    TScanBatch batch;
    while (!(parse.NextBatch(text, 512, batch) == srEnd && batch.Stopped)) text.clear();
    bytes += parse.Position;
    parse.CloseSource();
  }
  std::filesystem::remove_all(dir);
  state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_CrowdedRules)->ArgName("distinct")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Long tokens sharing a long prefix: 200 rules of 65,535-byte tokens that share their first
// 65,533 bytes (a 13 MB syntax file), over range(1) bytes of the prefix's byte, so that every
// place begins a near miss of every token. Shape 0: the tokens scan; 1: only 16 of them (few
// enough to be searched as a list); 2: the tokens are delimiters that a one-byte word-end
// rule looks for after itself at every place. The work per byte must not grow with the length.
void BM_SharedPrefixes(benchmark::State& state) {
  const int64_t shape = state.range(0);
  constexpr uint32_t kLength = 65535, kShared = kLength - 2;
  const std::string prefix(kShared, 'a');
  std::vector<TTokenRule> rules;
  if (shape == 2) rules.push_back(Rule("a", rfScan | rfAtEnd));
  for (int i = 0; i < (shape == 1 ? 16 : 200); ++i)
    rules.push_back(
        Rule(prefix + char('b' + i / 20) + char('b' + i % 20), shape == 2 ? rfDelimiter : rfScan));
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("ramulix-prefix-bench-" + std::to_string(::getpid()) + ".sss"))
                               .string();
  TParse parse;
  const bool loaded = WriteSyntaxFile(rules, path) && parse.LoadSyntax(path.c_str());
  std::filesystem::remove(path);
  if (!loaded) {
    state.SkipWithError("cannot load the rule set");
    return;
  }
  const std::string source(size_t(state.range(1)), 'a');
  uint64_t bytes = 0;
  for (auto _ : state) {
    parse.OpenSourceBytes(source);
    std::string text;
    TScanBatch batch;
    while (!(parse.NextBatch(text, 512, batch) == srEnd && batch.Stopped)) text.clear();
    bytes += parse.Position;
    parse.CloseSource();
  }
  state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_SharedPrefixes)
    ->ArgNames({"shape", "bytes"})
    ->Args({0, 50000})
    ->Args({0, 1000000})
    ->Args({1, 1000000})
    ->Args({2, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The yardstick: counting lines with wc -l over the same file (a whole process, warm cache).
void BM_WcLines(benchmark::State& state) {
  const std::string corpus = CorpusFile();
  if (corpus.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  uint64_t bytes = 0, lines = 0;
  for (auto _ : state) {
    std::FILE* p = ::popen(("wc -l < '" + corpus + "'").c_str(), "r");
    if (!p || std::fscanf(p, "%lu", &lines) != 1) {
      if (p) ::pclose(p);
      state.SkipWithError("wc -l failed");
      return;
    }
    ::pclose(p);
    bytes += std::filesystem::file_size(corpus);
  }
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_WcLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
