// Load (scan + build) and save of large sources with a C-family rule set, beside the plain
// reference programs in the same run:
//   load_save_bench [--rules FILE.rules] [--ref-dir DIR] [--load-only] [--repeat N]
//                   [--long-lines] FILE...
// --load-only skips the saves (for profiling the load).
// --repeat N measures ref_lines and the load N times in turn and prints the medians: on a
// machine whose first touches of fresh memory cost more at some moments than at others, one run
// of either can be off by a third.
// --long-lines adds a source of 1,000 lines of 300 KiB each (just over the size from which the
// tree stores a text apart), made beside the corpus when it is not there yet: its peak memory
// shows what such lines cost.
// The rules default to the shipped C-family syntax source.
// Each measurement runs in its own child process so that its peak memory is its own. CPU times
// (user + system) are printed beside wall times: on a shared machine they move far less.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/source_writer.h"
#include "analysis/tree_builder.h"
#include "bench/bench_clock.h"
#include "bench/c_family_rules.h"
#include "platform/file_writer.h"

namespace {

using Clock = BenchClock;

double Seconds(const timeval& tv) {
  return tv.tv_sec + tv.tv_usec / 1e6;
}

// Runs fn in a child; returns the child's wall time, CPU time and peak resident KiB.
template <typename Fn>
bool InChild(Fn fn, double* seconds, long* maxRssKib, double* cpu = nullptr) {
  fflush(stdout);
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) _exit(fn() ? 0 : 1);
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return false;
  *seconds = SecondsSince(start);
  *maxRssKib = usage.ru_maxrss;
  if (cpu) *cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunProgram(const std::vector<std::string>& args, double* seconds, long* maxRssKib,
                double* cpu = nullptr) {
  return InChild(
      [&] {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(devNull, 2);
        execv(argv[0], argv.data());
        return false;
      },
      seconds, maxRssKib, cpu);
}

// The long-line source, made once: C-like statements up to 300 KiB, then CR LF, 1,000 times.
std::string LongLinesFile() {
  const std::string dir = "/tmp/ramulix-corpus";
  const std::string path = dir + "/long-lines-300K.crlf.c";
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return path;
  mkdir(dir.c_str(), 0755);
  std::string line;
  while (line.size() < 300 * 1024 - 2) line += "x = y + 1; ";
  line.resize(300 * 1024 - 2);
  line += "\r\n";
  std::string all;
  for (int i = 0; i < 1000; ++i) all += line;
  TSafeFileWriter writer;
  if (!writer.Open(path)) return "";
  writer.Write(all);
  return writer.Commit() ? path : "";
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

struct Loaded {
  TParse parse;
  TSettings settings;
  TTreeNodes nodes;
  TMenuEntryList sources;
  TTreeNode* root = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  std::string refDir, rulesPath = CFamilyRulesPath();
  std::vector<std::string> files;
  bool loadOnly = false;
  int repeat = 1;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--ref-dir") && i + 1 < argc)
      refDir = argv[++i];
    else if (!strcmp(argv[i], "--load-only"))
      loadOnly = true;
    else if (!strcmp(argv[i], "--repeat") && i + 1 < argc)
      repeat = std::clamp(atoi(argv[++i]), 1, 1000);
    else if (!strcmp(argv[i], "--long-lines"))
      files.push_back(LongLinesFile());
    else if (!strcmp(argv[i], "--rules") && i + 1 < argc)
      rulesPath = argv[++i];
    else
      files.push_back(argv[i]);
  }
  if (files.empty()) {
    fprintf(stderr,
            "usage: %s [--rules FILE.rules] [--ref-dir DIR] [--load-only] [--repeat N] "
            "[--long-lines] FILE...\n",
            argv[0]);
    return 2;
  }
  // The readable rules, compiled into a syntax file for TParse::LoadSyntax.
  std::string rules = "/tmp/ramulix-bench-rules-" + std::to_string(getpid()) + ".sss";
  if (!WriteSyntaxFile(RulesFromFile(rulesPath), rules)) return 1;
  std::string out = "/tmp/ramulix-bench-out-" + std::to_string(getpid());
  for (const auto& file : files) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
      fprintf(stderr, "%s: missing\n", file.c_str());
      continue;
    }
    double mb = st.st_size / 1e6;
    printf("%s (%.1f MB)\n", file.c_str(), mb);
    std::vector<double> refCpus, refWalls, loadCpus, loadWalls, cpuRatios, wallRatios;
    for (int run = 0; run < repeat; ++run) {
      if (repeat > 1) printf(" run %d of %d\n", run + 1, repeat);

      double refLoad = 0, refWrite = 0, refCpu = 0;
      long refRss = 0, rss = 0;
      if (!refDir.empty()) {
        RunProgram({refDir + "/ref_lines", file}, &refLoad, &refRss, &refCpu);
        printf(
            "  ref_lines           %7.3f s  %7.1f MB/s  peak %6.0f MB (%.1fx file)  cpu %.3f s\n",
            refLoad, mb / refLoad, refRss / 1024.0, refRss * 1024.0 / st.st_size, refCpu);
        refCpus.push_back(refCpu);
        refWalls.push_back(refLoad);
        if (!loadOnly) {
          RunProgram({refDir + "/ref_write", file, out}, &refWrite, &rss);
          printf("  ref_write (load+save) %5.3f s\n", refWrite);
        }
      }

      // Load, then save twice: once as the editor saves, once by hand to time the commit (the
      // flush of the last block, fsync and rename) apart from rendering and writing. The child
      // reports its phase times through a pipe.
      enum { kLoad, kLoadCpu, kSave, kSaveCpu, kRender, kCommit, kNodes, kTimes };
      int fds[2];
      if (pipe(fds) != 0) return 1;
      double wall = 0;
      bool ok = InChild(
          [&] {
            Loaded l;
            if (!l.parse.LoadSyntax(rules.c_str())) return false;
            double times[kTimes] = {};
            auto t0 = Clock::now();
            double c0 = CpuSeconds();
            l.root = LoadSourceTree(l.parse, l.settings, l.nodes, l.sources, file);
            times[kLoadCpu] = CpuSeconds() - c0;
            times[kLoad] = SecondsSince(t0);
            if (!l.root) return false;
            times[kNodes] = double(l.nodes.Count());
            if (loadOnly) return write(fds[1], times, sizeof times) == sizeof times;
            auto t1 = Clock::now();
            double c1 = CpuSeconds();
            TStatus w = WriteSource(l.nodes, l.root, l.settings, out);
            times[kSaveCpu] = CpuSeconds() - c1;
            times[kSave] = SecondsSince(t1);
            TSafeFileWriter writer;
            if (!writer.Open(out)) return false;
            auto t2 = Clock::now();
            RenderSource(l.nodes, l.root, l.settings, [&](std::string_view s) { writer.Write(s); });
            auto t3 = Clock::now();
            if (!writer.Commit()) return false;
            times[kRender] = std::chrono::duration<double>(t3 - t2).count();
            times[kCommit] = SecondsSince(t3);
            if (write(fds[1], times, sizeof times) != sizeof times) return false;
            return w.ok();
          },
          &wall, &rss);
      double times[kTimes] = {};
      close(fds[1]);
      bool got = read(fds[0], times, sizeof times) == sizeof times;
      close(fds[0]);
      if (!ok || !got) {
        printf("  ramulix: failed\n");
        continue;
      }
      struct stat outSt {};
      stat(out.c_str(), &outSt);
      double outMb = outSt.st_size / 1e6;
      printf(
          "  ramulix load        %7.3f s  %7.1f MB/s  peak %6.0f MB (%.1fx file)  cpu %.3f s"
          "  %.0f nodes\n",
          times[kLoad], mb / times[kLoad], rss / 1024.0, rss * 1024.0 / st.st_size, times[kLoadCpu],
          times[kNodes]);
      if (!loadOnly) {
        printf("  ramulix save        %7.3f s  %7.1f MB/s written  cpu %.3f s\n", times[kSave],
               outMb / times[kSave], times[kSaveCpu]);
        double again = times[kRender] + times[kCommit];
        printf("    again: render+write %.3f s (%.1f MB/s), commit with fsync %.3f s (%.0f%%)\n",
               times[kRender], outMb / times[kRender], times[kCommit],
               100 * times[kCommit] / again);
      }
      loadCpus.push_back(times[kLoadCpu]);
      loadWalls.push_back(times[kLoad]);
      if (refLoad > 0) {
        printf("  load time / ref_lines = %.2f wall, %.2f cpu\n", times[kLoad] / refLoad,
               times[kLoadCpu] / refCpu);
        cpuRatios.push_back(times[kLoadCpu] / refCpu);
        wallRatios.push_back(times[kLoad] / refLoad);
      }
    }
    if (repeat > 1) {
      printf(" medians of %d runs: load %.3f s wall, %.3f s cpu", repeat, Median(loadWalls),
             Median(loadCpus));
      if (!refCpus.empty())
        printf("; ref_lines %.3f s wall, %.3f s cpu; load / ref_lines %.3f wall, %.3f cpu",
               Median(refWalls), Median(refCpus), Median(wallRatios), Median(cpuRatios));
      printf("\n");
    }
  }
  unlink(out.c_str());
  unlink(rules.c_str());
  return 0;
}
