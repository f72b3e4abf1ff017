// Memory over a long session: the sequences of edits that once made the tree's stores grow
// without bound, each run in a process of its own so that its peak is its own. Prints the peak
// resident memory, what the history holds, and the text store beside the texts that the tree and
// the history hold (the store stays within twice those plus 4 MiB).
//
//   history_memory_bench replace60      "Заменить" 60 times on a 4 MB line
//   history_memory_bench replace200     the same 200 times (the history keeps its last steps)
//   history_memory_bench duplicate150   F5 then Ctrl+Z on a node with a 4 MiB text, 150 times
//   history_memory_bench load20         a 20 MiB source loaded and deleted, 20 times
//   history_memory_bench move100        a fully expanded 500,000-node branch moved, 100 times
//   history_memory_bench all            each of them in turn, in child processes
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/tree_shape.h"
#include "editing/edit_history.h"
#include "editing/find_replace.h"
#include "editing/move_commands.h"
#include "editing/node_commands.h"

namespace {

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double StatusMiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t len = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, len, field) == 0 && line[len] == ':')
      return std::stod(line.substr(len + 1)) / 1024.0;
  return 0;
}

struct Session {
  TTreeNodes nodes;
  TMenuEntryList windows, bookmarks;
  TEditHistory history{nodes, {&windows, &bookmarks}};
  TTreeNode* root = nodes.AddChild(nullptr, "session.c");
};

void Step(Session& s, std::string_view caption, const auto& act) {
  TStepGuard step(&s.history, caption);
  act();
}

void PrintStore(const Session& s) {
  std::printf("texts %.1f MiB in a store of %.1f MiB, history %.1f MiB, ",
              double(s.nodes.TextBytes()) / (1 << 20), double(s.nodes.TextStoreBytes()) / (1 << 20),
              double(s.history.Bytes()) / (1 << 20));
}

void Replace(int times) {
  Session s;
  TTreeNode* line = s.nodes.AddChild(s.root, std::string(4000000, 'a') + "x");
  s.nodes.Select(line);
  for (int i = 0; i < times; ++i)
    Step(s, kStepReplace,
         [&] { ReplaceInSelected(s.nodes, i % 2 ? "y" : "x", i % 2 ? "x" : "y"); });
  PrintStore(s);
  std::printf("history %zu steps, ", s.history.UndoCount());
}

void DuplicateAndUndo(int times) {
  Session s;
  TTreeNode* line = s.nodes.AddChild(s.root, std::string(size_t{4} << 20, 'd'));
  for (int i = 0; i < times; ++i) {
    s.nodes.Select(line);
    Step(s, kStepDuplicate, [&] { DuplicateBranch(s.nodes); });
    s.history.Undo();
  }
  PrintStore(s);
  std::printf("history %zu steps, ", s.history.UndoCount() + s.history.RedoCount());
}

void LoadAndDelete(int times) {
  Session s;
  const std::string text(50, 'l');
  for (int i = 0; i < times; ++i) {
    TTreeNode* source = nullptr;
    Step(s, kStepLoadSource, [&] {
      source = s.nodes.AddChild(nullptr, "big.c");
      for (int n = 0; n < (20 << 20) / 52; ++n) s.nodes.AddChild(source, text);
    });
    s.nodes.Select(source);
    Step(s, kStepDeleteNode, [&] { DeleteNode(s.nodes); });
  }
  PrintStore(s);
  std::printf("history %zu steps, %u live nodes, ", s.history.UndoCount(), s.nodes.Count());
}

void MoveExpanded(int times) {
  Session s;
  TTreeNode* other = s.nodes.AddChild(nullptr, "other.c");
  TTreeNode* a = s.nodes.AddChild(s.root, "int a;");
  TTreeNode* b = s.nodes.AddChild(other, "int b;");
  TTreeNode* big = s.nodes.AddChild(s.root, "void big(void)");
  BuildRealisticBranch(s.nodes, big, 500000);
  for (int i = 0; i < times; ++i) {
    s.nodes.Expand(big, true);  // Shift+F8: not a step
    Step(s, kStepMove, [&] { MoveBranch(s.nodes, big, i % 2 ? a : b); });
  }
  PrintStore(s);
  std::printf("history %zu steps, ", s.history.UndoCount());
}

int RunOne(const std::string& name) {
  const double start = StatusMiB("VmRSS");
  if (name == "replace60")
    Replace(60);
  else if (name == "replace200")
    Replace(200);
  else if (name == "duplicate150")
    DuplicateAndUndo(150);
  else if (name == "load20")
    LoadAndDelete(20);
  else if (name == "move100")
    MoveExpanded(100);
  else
    return std::fprintf(stderr, "unknown sequence %s\n", name.c_str()), 2;
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("%s: start %.0f MiB, peak %.0f MiB, CPU %.2f s\n", name.c_str(), start,
              StatusMiB("VmHWM"),
              double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                  double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s replace60|replace200|duplicate150|load20|move100|all\n",
                 argv[0]);
    return 2;
  }
  if (std::string(argv[1]) != "all") return RunOne(argv[1]);
  int status = 0;
  for (const char* name : {"replace60", "replace200", "duplicate150", "load20", "move100"}) {
    std::fflush(stdout);
    if (pid_t child = fork(); child == 0) {
      const int rc = RunOne(name);
      std::fflush(stdout);
      _exit(rc);
    } else {
      int st = 0;
      waitpid(child, &st, 0);
      status |= st;
    }
  }
  return status != 0;
}
