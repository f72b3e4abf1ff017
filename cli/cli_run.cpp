#include "cli/cli_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "analysis/node_codec.h"
#include "analysis/source_writer.h"
#include "analysis/tree_builder.h"
#include "image/recovery_image.h"
#include "image/tree_image.h"
#include "platform/file_writer.h"
#include "platform/hex_text.h"
#include "platform/menu_entries.h"
#include "platform/tree_nodes.h"
#include "syntax/parse.h"
#include "syntax/syntax_encoder.h"
#include "syntax/syntax_text.h"

#ifndef RAMULIX_VERSION
#define RAMULIX_VERSION "unknown"
#endif

namespace {

// Rule lists are small; anything this large is not one.
constexpr size_t kMaxRulesText = size_t{256} << 20;

int Failed(TCliIo& io, const std::string& message) {
  io.Err << "ramulix-cli: " << message << '\n';
  return kCliFailed;
}

// The whole of a rule list; a FIFO or pipe is read as a stream, up to the size bound.
TStatus ReadRulesText(const std::string& path, std::string& text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return TStatus::FromOpenErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return TStatus::FromOpenErrno(EISDIR);
  }
  TStatus status;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      status = TStatus::FromErrno(TStatusKind::skReadFailed, errno);
      break;
    }
    if (n == 0) break;
    if (text.size() + size_t(n) > kMaxRulesText) {
      status = TStatus(TStatusKind::skTooLarge, "too large for a rule list");
      break;
    }
    text.append(buffer, size_t(n));
  }
  ::close(fd);
  return status;
}

// The memory the system could still give, from /proc/meminfo ("MemAvailable"); the physical
// memory when that cannot be read.
uint64_t AvailableMemory() {
  if (std::FILE* f = std::fopen("/proc/meminfo", "re")) {
    char line[256];
    unsigned long long kib = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
      found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
    std::fclose(f);
    if (found) return uint64_t(kib) * 1024;
  }
  return uint64_t(::sysconf(_SC_PHYS_PAGES)) * uint64_t(::sysconf(_SC_PAGESIZE));
}

// Whether a source is read as a stream: standard input ("-") and whatever is not a regular
// file or a folder (pipes, FIFOs, devices), which cannot be scanned in place.
bool IsStream(const std::string& path) {
  if (path == "-") return true;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Reads a stream to its end into text; skTooLarge past limit bytes (so that an endless device
// ends too), skOutOfMemory when memory runs out first.
TStatus ReadStream(const std::string& path, uint64_t limit, std::string& text) {
  const bool standardInput = path == "-";
  int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return TStatus::FromOpenErrno(errno);
  TStatus status;
  try {
    char buffer[1 << 16];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        status = TStatus::FromErrno(TStatusKind::skReadFailed, errno).SetDone(text.size());
        break;
      }
      if (n == 0) break;
      if (text.size() + size_t(n) > limit) {
        status =
            TStatus(TStatusKind::skTooLarge, "the stream is longer than " + std::to_string(limit) +
                                                 " bytes, the most that can be held in memory");
        break;
      }
      text.append(buffer, size_t(n));
    }
  } catch (const std::bad_alloc&) {
    status = TStatus(TStatusKind::skOutOfMemory, "out of memory");
  }
  if (!standardInput) ::close(fd);
  if (!status) std::string().swap(text);
  return status;
}

// To the output file (replaced only when complete) or to standard output.
int WriteOutput(const TCliOptions& o, TCliIo& io, const std::string& bytes) {
  if (o.OutputFile.empty()) {
    io.Out << bytes;
    io.Out.flush();
    return io.Out ? kCliDone : Failed(io, "cannot write to standard output");
  }
  TSafeFileWriter file;
  if (TStatus s = file.Open(o.OutputFile, bytes.size()); !s)
    return Failed(io, "cannot create '" + o.OutputFile + "': " + s.Reason());
  file.Write(bytes);
  if (TStatus s = file.Commit(); !s)
    return Failed(io, "cannot write '" + o.OutputFile + "': " + s.Reason());
  return kCliDone;
}

bool LoadSyntaxOrSay(TParse& parse, const std::string& path, TCliIo& io) {
  TStatus s = parse.LoadSyntaxFile(path.c_str());
  if (!s) Failed(io, "cannot load syntax file '" + path + "': " + s.Reason());
  return s.ok();
}

// A percentage on one line of standard error, redrawn in place; only for loads that take a
// while, and only when standard error is a terminal.
class TProgressLine {
 public:
  TProgressLine(TCliIo& io, std::string label) : io_(io), label_(std::move(label)) {}
  ~TProgressLine() {
    if (shown_) io_.Err << "\r\033[K" << std::flush;
  }

  void Show(double percent) {
    if (!io_.ShowProgress) return;
    auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::milliseconds(300) ||
        now - last_ < std::chrono::milliseconds(100))
      return;
    last_ = now;
    shown_ = true;
    char text[32];
    std::snprintf(text, sizeof text, "%6.2f%%", percent);
    io_.Err << '\r' << label_ << ' ' << text << std::flush;
  }

 private:
  TCliIo& io_;
  std::string label_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), last_;
};

int SyntaxCompile(const TCliOptions& o, TCliIo& io) {
  const std::string& path = o.Files[0];
  std::string text;
  if (TStatus s = ReadRulesText(path, text); !s)
    return Failed(io, "cannot read '" + path + "': " + s.Reason());
  std::string bytes;
  if (TStatus s = CompileSyntax(text, path, bytes); !s) {
    // An error at a place of the text reads as a compiler's does: "file:line:column: message".
    if (s.Done() > 0) {
      io.Err << s.Reason() << '\n';
      return kCliFailed;
    }
    return Failed(io, s.Reason());
  }
  return WriteOutput(o, io, bytes);
}

int SyntaxDump(const TCliOptions& o, TCliIo& io) {
  TParse parse;
  if (!LoadSyntaxOrSay(parse, o.Files[0], io)) return kCliFailed;
  std::vector<TTokenRule> rules = CopyRules(parse);
  // The name is escaped as node texts are, so that no byte of it can end the comment line.
  std::string scratch;
  std::string text = "# " + std::string(EscapedView(o.Files[0], scratch)) + ": " +
                     std::to_string(rules.size()) + (rules.size() == 1 ? " rule\n" : " rules\n") +
                     PrintSyntaxText(rules);
  return WriteOutput(o, io, text);
}

// Loads one source into nodes as the window's load does; null (with the message out) when the
// file cannot be opened or read to its end: a text tool does not work on part of its input.
TTreeNode* LoadSourceOrSay(TParse& parse, const TCliOptions& o, TTreeNodes& nodes,
                           TMenuEntryList& sourceList, const std::string& file, TCliIo& io) {
  TProgressLine progress(io, file);
  TBuildHooks hooks;
  hooks.Progress = [&](double fraction) { progress.Show(100.0 * fraction); };
  TTreeNode* root = nullptr;
  TStatus s;
  if (IsStream(file)) {
    // Scanned from memory once read to its end: the same tree as from a file of those bytes.
    uint64_t limit = io.StreamLimit ? io.StreamLimit : AvailableMemory() / 2;
    std::string bytes;
    s = ReadStream(file, std::min<uint64_t>(limit, UINT32_MAX - 1), bytes);
    if (s) s = LoadSourceBytes(parse, o.Settings, nodes, sourceList, file, bytes, root, hooks);
  } else {
    s = LoadSourceTree(parse, o.Settings, nodes, sourceList, file, root, hooks);
  }
  if (s) return root;
  if (s.Kind() == TStatusKind::skReadFailed)
    Failed(io, "cannot read source '" + file + "': " + s.Reason() + " after " +
                   std::to_string(s.Done()) + " bytes");
  else if (s.Kind() == TStatusKind::skOutOfMemory)
    Failed(io, "out of memory loading '" + file + "'");
  else if (s.Kind() == TStatusKind::skTooLarge)
    Failed(io, "cannot load source '" + file + "': " + s.Reason());
  else
    Failed(io, "cannot read source '" + file + "': " + s.Reason());
  return nullptr;
}

// The tree, one node a line: two blanks a level, or LEVEL<TAB>TEXT.
// rawTexts: texts that may hold control bytes (an image's, not a load's): they are escaped, so
// that each node stays one line and nothing reaches the terminal as a control sequence.
int PrintOutline(TTreeNodes& nodes, bool tsv, TCliIo& io, bool rawTexts = false) {
  // The lines go out through one large buffer: a stream call per line costs more than the line.
  constexpr size_t kChunk = size_t(1) << 20;
  std::string out, scratch;
  out.reserve(kChunk + 4096);
  for (uint32_t i = 0; i < nodes.Count(); ++i) {
    const TTreeNode* n = nodes.At(i);
    const uint32_t level = n->Level();
    if (tsv) {
      char digits[16];
      out.append(digits, std::to_chars(digits, digits + sizeof digits, level).ptr);
      out += '\t';
    } else {
      out.append(size_t(level) * 2, ' ');
    }
    // A source root's text is its file name, raw; escaped as line texts are, it stays one line.
    out += level == 0 ? EscapedView(n->Text(), scratch)
           : rawTexts ? ControlEscaped(n->Text(), scratch)
                      : n->Text();
    out += '\n';
    if (out.size() >= kChunk) {
      io.Out.write(out.data(), std::streamsize(out.size()));
      out.clear();
    }
  }
  io.Out.write(out.data(), std::streamsize(out.size()));
  io.Out.flush();
  return io.Out ? kCliDone : Failed(io, "cannot write to standard output");
}

// Loads the syntax file, then every source, as the window does; false (with the message out) at
// the first failure.
bool LoadSources(const TCliOptions& o, TTreeNodes& nodes, TMenuEntryList& sourceList, TCliIo& io) {
  TParse parse;
  if (!LoadSyntaxOrSay(parse, o.SyntaxFile, io)) return false;
  for (const std::string& file : o.Files)
    if (!LoadSourceOrSay(parse, o, nodes, sourceList, file, io)) return false;
  return true;
}

int Outline(const TCliOptions& o, TCliIo& io) {
  TTreeNodes nodes;
  TMenuEntryList sourceList;
  // Everything is loaded before anything is printed, so a failure prints no partial outline.
  if (!LoadSources(o, nodes, sourceList, io)) return kCliFailed;
  return PrintOutline(nodes, o.Tsv, io);
}

int Image(const TCliOptions& o, TCliIo& io) {
  TTreeNodes nodes;
  TMenuEntryList sourceList;
  if (!LoadSources(o, nodes, sourceList, io)) return kCliFailed;
  // The look and the size of the tree view when the program starts.
  TStatus s = SaveTreeImage(nodes, TTreeViewProps(), o.OutputFile);
  if (s.Kind() == TStatusKind::skCreateFailed)
    return Failed(io, "cannot create '" + o.OutputFile + "': " + s.Reason());
  if (!s) return Failed(io, "cannot write '" + o.OutputFile + "': " + s.Reason());
  if (uint32_t cut = CountLongImageTexts(nodes))
    io.Err << "ramulix-cli: warning: " << cut
           << (cut == 1 ? " node text longer than 255 bytes was"
                        : " node texts longer than 255 bytes were")
           << " cut to 255 bytes in '" << o.OutputFile << "'\n";
  return kCliDone;
}

// Parses an image with parse(sink), turning each property entry into a line as it is read; the
// lines are kept until the whole file has checked. A node block's count is known only then: the
// places where it goes are kept.
template <typename Parse>
TStatus PropertyLines(bool tsv, std::string& lines, TTreeImage& image, Parse parse) {
  std::string path, shown;
  std::vector<size_t> countsAt;
  TStatus s = parse([&](const TImageProperty& p) {
    ((lines += ControlEscaped(p.Path, path)) += tsv ? "\t" : " = ");
    if (p.Value.Tag == vaBinary) {
      lines += '(';
      countsAt.push_back(lines.size());
      (lines += " nodes, " + std::to_string(p.Value.Block.size())) += " bytes)";
    } else {
      lines += ControlEscaped(ImageValueText(p.Value), shown);
    }
    lines += '\n';
  });
  if (!s) return s;
  for (auto at = countsAt.rbegin(); at != countsAt.rend(); ++at)
    lines.insert(*at, std::to_string(image.NodeCount));
  return s;
}

int ImageDump(const TCliOptions& o, TCliIo& io) {
  const std::string& file = o.Files[0];
  TByteBuffer bytes;
  TTreeImage image;
  std::string lines;
  TStatus s = PropertyLines(o.Tsv, lines, image, [&](const TPropertySink& each) {
    return ReadTreeImageFile(file, TTreeViewProps(), bytes, image, each);
  });
  if (!s) return Failed(io, "cannot read image '" + file + "': " + s.Reason());
  io.Out << lines;
  TTreeNodes nodes;
  TMenuEntryList sourceList;
  try {
    PutTreeImage(image, nodes, sourceList);
  } catch (const std::bad_alloc&) {
    return Failed(io, "cannot read image '" + file + "': Out of memory");
  }
  return PrintOutline(nodes, o.Tsv, io, true);
}

// A recovery image is checked and loaded whole first; its properties are then read again from
// the image it begins with, for the lines.
int RecoveryDump(const TCliOptions& o, TCliIo& io) {
  const std::string& file = o.Files[0];
  TByteBuffer bytes;
  TTreeNodes nodes;
  TMenuEntryList sources, bookmarks;
  uint32_t percent = 0;
  TRecoveryImage recovery;
  TTreeImage image;
  std::string lines;
  TStatus s = ReadRecoveryFile(file, bytes);
  if (s) s = LoadRecoveryImageBytes(bytes.View(), nodes, sources, bookmarks, percent);
  if (s) s = ParseRecoveryImage(bytes.View(), TTreeViewProps(), recovery);
  if (s)
    s = PropertyLines(o.Tsv, lines, image, [&](const TPropertySink& each) {
      return ParseTreeImage(recovery.ImagePart, TTreeViewProps(), image, each);
    });
  if (!s) return Failed(io, "cannot read recovery image '" + file + "': " + s.Reason());
  io.Out << lines;
  return PrintOutline(nodes, o.Tsv, io, true);
}

int Reindent(const TCliOptions& o, TCliIo& io) {
  TParse parse;
  if (!LoadSyntaxOrSay(parse, o.SyntaxFile, io)) return kCliFailed;
  TTreeNodes nodes;
  TMenuEntryList sourceList;
  const std::string& file = o.Files[0];
  TTreeNode* root = LoadSourceOrSay(parse, o, nodes, sourceList, file, io);
  if (!root) return kCliFailed;
  // As text tools do, a source without lines gives empty output: nothing on standard output,
  // an empty file for -o.
  if (!root->HasChildren()) return WriteOutput(o, io, {});
  TProgressLine progress(io, o.OutputFile.empty() ? "writing" : o.OutputFile);
  auto onProgress = [&](double percent) { progress.Show(percent); };
  if (o.OutputFile.empty()) {
    RenderSource(
        nodes, root, o.Settings, [&](std::string_view s) { io.Out << s; }, onProgress);
    io.Out.flush();
    return io.Out ? kCliDone : Failed(io, "cannot write to standard output");
  }
  TStatus w = WriteSource(nodes, root, o.Settings, o.OutputFile, onProgress);
  if (w) return kCliDone;
  return Failed(io, std::string(w.Kind() == TStatusKind::skCreateFailed ? "cannot create '"
                                                                        : "cannot write '") +
                        o.OutputFile + "': " + w.Reason());
}

}  // namespace

int RunCli(const TCliOptions& o, TCliIo& io) {
  switch (o.Command) {
    case TCliCommand::Help:
      io.Out << kCliUsage;
      return kCliDone;
    case TCliCommand::Version:
      io.Out << "ramulix-cli " RAMULIX_VERSION "\n";
      return kCliDone;
    case TCliCommand::SyntaxCompile:
      return SyntaxCompile(o, io);
    case TCliCommand::SyntaxDump:
      return SyntaxDump(o, io);
    case TCliCommand::Outline:
      return Outline(o, io);
    case TCliCommand::Reindent:
      return Reindent(o, io);
    case TCliCommand::Image:
      return Image(o, io);
    case TCliCommand::ImageDump:
      return ImageDump(o, io);
    case TCliCommand::RecoveryDump:
      return RecoveryDump(o, io);
  }
  return kCliUsageError;
}

int CliMain(const std::vector<std::string>& args, TCliIo& io) {
  // Whatever step runs out of memory ends the run with one line; an output file being written
  // is discarded on the way out, so the target stays as it was.
  try {
    TCliArgs parsed = ParseCliArgs(args);
    if (!parsed.Ok) {
      io.Err << "ramulix-cli: " << parsed.Error << " (see --help)\n";
      return kCliUsageError;
    }
    return RunCli(parsed.Options, io);
  } catch (const std::bad_alloc&) {
    return Failed(io, "out of memory");
  } catch (const std::exception& e) {
    return Failed(io, e.what());
  }
}
