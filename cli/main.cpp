// ramulix-cli: the core without a window (syntax files, outlines, re-indenting).
#include <unistd.h>

#include <iostream>

#include "cli/cli_run.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  TCliIo io{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
  return CliMain(args, io);
}
