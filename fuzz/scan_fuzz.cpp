// A syntax file and a source cut from one input: byte 0 picks the settings, bytes 1-3 (little
// endian) the syntax file's length, then the syntax file, then the source. The three ways of
// stepping the scanner report the same events and bytes; the builder loads the source and the
// writer writes it back.
#include <cstdlib>

#include "analysis/source_writer.h"
#include "analysis/tree_builder.h"
#include "fuzz/fuzz_file.h"
#include "syntax/parse.h"

namespace {

// One scan, in a form every stepping gives alike: the plain bytes between two events, then the
// event's result, its bytes and where the scanner stands after it.
struct TTrace {
  std::string Out;
  std::string Plain;
  void Step(uint8_t r, const uint8_t* bytes, uint32_t count, uint32_t position) {
    if (r == srEnd) {
      Event(r, nullptr, 0, position);
      return;
    }
    if ((r & ~(srChar | srToken)) == 0) {
      Plain.append(reinterpret_cast<const char*>(bytes), count);
      return;
    }
    Event(r, bytes, count, position);
  }
  void Event(uint8_t r, const uint8_t* bytes, uint32_t count, uint32_t position) {
    Out += std::to_string(Plain.size()) + ':' + Plain;
    Plain.clear();
    Out += '[' + std::to_string(r) + ' ' + std::to_string(position) + ' ' + std::to_string(count) +
           ':';
    if (count) Out.append(reinterpret_cast<const char*>(bytes), count);
    Out += ']';
  }
};

std::string ScanByTokens(TParse& parse, const char* source) {
  TTrace trace;
  if (!parse.OpenSource(source)) std::abort();
  for (;;) {
    uint32_t count = parse.BufferSize;
    uint8_t r = parse.NextToken(parse.ReadBuffer, &count);
    trace.Step(r, parse.ReadBuffer, count, parse.Position);
    if (r == srEnd) break;
  }
  parse.CloseSource();
  return trace.Out;
}

std::string ScanByRuns(TParse& parse, const char* source) {
  TTrace trace;
  if (!parse.OpenSource(source)) std::abort();
  for (;;) {
    const uint8_t* bytes = nullptr;
    uint32_t count = 7;  // short runs, so that runs meet tokens at many places
    uint8_t r = parse.NextRun(&bytes, &count);
    trace.Step(r, bytes, count, parse.Position);
    if (r == srEnd) break;
  }
  parse.CloseSource();
  return trace.Out;
}

std::string ScanByBatches(TParse& parse, const char* source, bool lend) {
  TTrace trace;
  if (!parse.OpenSource(source)) std::abort();
  std::string text;
  for (;;) {
    TScanBatch batch;
    uint8_t r = parse.NextBatch(text, 13, batch, lend);
    if (lend) text.append(reinterpret_cast<const char*>(batch.Lent), batch.LentCount);
    if (!batch.Stopped) continue;
    trace.Plain += text;
    text.clear();
    trace.Step(r, batch.Bytes, batch.Count, parse.Position);
    if (r == srEnd) break;
  }
  parse.CloseSource();
  return trace.Out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t pick = data[0];
  const size_t syntaxLength = std::min<size_t>(data[1] | data[2] << 8 | data[3] << 16, size - 4);
  const std::string_view syntax(reinterpret_cast<const char*>(data) + 4, syntaxLength);
  const std::string_view source(reinterpret_cast<const char*>(data) + 4 + syntaxLength,
                                size - 4 - syntaxLength);
  static TFuzzFile syntaxFile("scan.sss"), sourceFile("scan.src");
  TParse parse;
  if (!parse.LoadSyntax(syntaxFile.Put(syntax))) return 0;
  const char* sourceName = sourceFile.Put(source);

  const std::string byTokens = ScanByTokens(parse, sourceName);
  if (ScanByRuns(parse, sourceName) != byTokens ||
      ScanByBatches(parse, sourceName, pick & 128) != byTokens)
    std::abort();

  TSettings settings;
  settings.RemoveEmptyLinesOnLoad = pick & 1;
  settings.RemoveEmptyLinesOnSave = pick & 2;
  settings.FullSave = pick & 4;
  if (pick & 8) settings.LoadTrimChars.clear();
  if (pick & 16) settings.PseudoLevelChars = "\t ";
  if (pick & 32) settings.IndentChars.clear();
  if (pick & 64) settings.OverflowMark.clear();
  TTreeNodes nodes;
  TMenuEntryList sources;
  TTreeNode* root = nullptr;
  if (!LoadSourceTree(parse, settings, nodes, sources, sourceName, root).ok() || !root)
    std::abort();
  for (uint32_t i = 1; i < nodes.Count(); ++i) {
    const TTreeNode* n = nodes.At(i);
    if (n->Level() != n->Parent()->Level() + 1) std::abort();
  }
  size_t written = 0;
  RenderSource(nodes, root, settings, [&](std::string_view s) { written += s.size(); });
  return 0;
}
