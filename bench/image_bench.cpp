// Tree image save and load of a large source's tree:
//   image_bench [--syntax FILE.sss] [FILE...]
// The syntax defaults to the shipped C syntax next to this program (syntaxes/c.sss), the file
// to the 100 MB CR LF corpus. Each measurement runs in its own child, which first builds the
// tree from the source. The load runs into a window that still holds that tree, as a user's
// load does; its peak resident memory is set against the bound: what the process held before
// (the old tree) plus the image file plus the new tree. CPU times (user + system) are printed
// beside wall times: on a shared machine they move far less.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/tree_builder.h"
#include "bench/bench_clock.h"
#include "bench/corpus_file.h"
#include "image/tree_image.h"

namespace {

using Clock = BenchClock;

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1.
long StatusKib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::stol(line.substr(n + 1));
  return -1;
}

// Makes the peak resident size start again from the present size.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

struct TFigures {
  double wall = 0, cpu = 0;
  double nodes = 0, imageBytes = 0;
  double rssBefore = 0, peak = 0, oldTree = 0, newTree = 0;  // KiB, bytes for the trees
};

// Runs fn in a child that reports its figures through a pipe.
template <typename Fn>
bool InChild(Fn fn, TFigures& f) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    TFigures mine;
    bool ok = fn(mine);
    _exit(ok && write(fds[1], &mine, sizeof mine) == sizeof mine ? 0 : 1);
  }
  close(fds[1]);
  bool got = read(fds[0], &f, sizeof f) == sizeof f;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct TWindow {
  TParse parse;
  TSettings settings;
  TTreeNodes nodes;
  TMenuEntryList sources;
};

bool LoadSource(TWindow& w, const std::string& syntax, const std::string& file) {
  return w.parse.LoadSyntax(syntax.c_str()) &&
         LoadSourceTree(w.parse, w.settings, w.nodes, w.sources, file);
}

}  // namespace

int main(int argc, char** argv) {
  std::string exeDir = argv[0];
  exeDir = exeDir.find('/') == std::string::npos ? "." : exeDir.substr(0, exeDir.rfind('/'));
  std::string syntax = exeDir + "/syntaxes/c.sss";
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--syntax") && i + 1 < argc)
      syntax = argv[++i];
    else
      files.push_back(argv[i]);
  }
  if (files.empty()) files.push_back(CorpusFile());
  std::string image = "/tmp/ramulix-image-bench-" + std::to_string(getpid()) + ".sve";
  for (const std::string& file : files) {
    struct stat st {};
    if (file.empty() || stat(file.c_str(), &st) != 0) {
      fprintf(stderr, "%s: missing\n", file.c_str());
      continue;
    }
    printf("%s (%.1f MB), syntax %s\n", file.c_str(), st.st_size / 1e6, syntax.c_str());

    TFigures save;
    bool saved = InChild(
        [&](TFigures& f) {
          TWindow w;
          if (!LoadSource(w, syntax, file)) return false;
          f.nodes = w.nodes.Count();
          auto t = Clock::now();
          double c = CpuSeconds();
          if (!SaveTreeImage(w.nodes, w.nodes.ViewProps(), image).ok()) return false;
          f.cpu = CpuSeconds() - c;
          f.wall = SecondsSince(t);
          return true;
        },
        save);
    struct stat ist {};
    if (!saved || stat(image.c_str(), &ist) != 0) {
      printf("  save failed\n");
      continue;
    }
    double mb = ist.st_size / 1e6;
    printf("  save  %.0f nodes, image %.1f MB: %6.3f s (%6.1f MB/s), cpu %.3f s (%6.1f MB/s)\n",
           save.nodes, mb, save.wall, mb / save.wall, save.cpu, mb / save.cpu);

    TFigures load;
    bool loaded = InChild(
        [&](TFigures& f) {
          TWindow w;
          if (!LoadSource(w, syntax, file)) return false;
          f.oldTree = double(w.nodes.MemoryUsage());
          ResetPeak();
          f.rssBefore = double(StatusKib("VmRSS"));
          auto t = Clock::now();
          double c = CpuSeconds();
          if (!LoadTreeImage(image, w.nodes, w.sources).ok()) return false;
          f.cpu = CpuSeconds() - c;
          f.wall = SecondsSince(t);
          f.peak = double(StatusKib("VmHWM"));
          f.newTree = double(w.nodes.MemoryUsage());
          f.nodes = w.nodes.Count();
          return true;
        },
        load);
    if (!loaded) {
      printf("  load failed\n");
      continue;
    }
    printf("  load  %.0f nodes: %6.3f s (%6.1f MB/s), cpu %.3f s (%6.1f MB/s)\n", load.nodes,
           load.wall, mb / load.wall, load.cpu, mb / load.cpu);
    double bound = load.rssBefore / 1024 + mb * 1e6 / (1 << 20) + load.newTree / (1 << 20);
    printf(
        "  load memory: before %.0f MiB (old tree %.0f MiB), peak %.0f MiB; bound before + "
        "image %.0f MiB + new tree %.0f MiB = %.0f MiB: %s\n",
        load.rssBefore / 1024, load.oldTree / (1 << 20), load.peak / 1024,
        mb * 1e6 / (1 << 20), load.newTree / (1 << 20), bound,
        load.peak / 1024 <= bound ? "within" : "OVER");
  }
  unlink(image.c_str());
  return 0;
}
