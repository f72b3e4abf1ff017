// Running ramulix-cli: each command over the core, with its streams injected so that tests can
// run it in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"

struct TCliIo {
  std::ostream& Out;
  std::ostream& Err;
  bool ShowProgress = false;  // standard error is a terminal: long loads and saves show progress
  // The most bytes a source read as a stream (a pipe, FIFO, device or "-" for standard input)
  // may hold; 0: half the memory available when the read starts. Tests set a small one.
  uint64_t StreamLimit = 0;
};

// Exit codes.
enum : int { kCliDone = 0, kCliFailed = 1, kCliUsageError = 2 };

// Runs one parsed command. On failure one line on Err names the cause and an output file given
// with -o is left as it was. Standard output gets nothing when a file cannot be loaded; when
// writing to it fails, part of the text may be there.
int RunCli(const TCliOptions& options, TCliIo& io);

// Parses args (without the program name) and runs them.
int CliMain(const std::vector<std::string>& args, TCliIo& io);
