// The command line of ramulix-cli, parsed into what a run needs; no I/O happens here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/settings.h"

enum class TCliCommand {
  Help,
  Version,
  SyntaxCompile,
  SyntaxDump,
  Outline,
  Reindent,
  Image,
  ImageDump,
  RecoveryDump
};

struct TCliOptions {
  TCliCommand Command = TCliCommand::Help;
  std::string SyntaxFile;  // -s: the syntax file of outline, reindent and image
  std::string OutputFile;  // -o: empty for standard output
  bool Tsv = false;        // outline, image-dump, recovery-dump: LEVEL<TAB>TEXT lines
  TSettings Settings;      // defaults changed by --set
  std::vector<std::string> Files;
};

struct TCliArgs {
  bool Ok = false;
  TCliOptions Options;
  std::string Error;  // one line, when not Ok (a usage error)
};

// Parses the arguments after the program name. Options may stand anywhere; "--" makes every
// argument after it a file name.
TCliArgs ParseCliArgs(const std::vector<std::string>& args);

// Sets the setting called name (case-insensitive) from its dialog-style value: 0 or 1 for a flag,
// hex digits for a byte string (decoded as the options dialog does), OverflowMark verbatim.
// False with a one-line reason otherwise.
bool SetSettingByName(TSettings& settings, std::string_view name, std::string_view value,
                      std::string& error);

// The text of --help.
extern const char kCliUsage[];
