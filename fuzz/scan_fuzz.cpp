// A syntax file and a source cut from one input: byte 0 picks the settings, bytes 1-3 (little
// endian) the syntax file's length, then the syntax file, then the source, both read from
// memory. One input in four is stepped the three ways (by tokens, from a file, by runs and by
// batches), which report the same events and bytes; the others one way. The builder loads the
// source and the writer writes it back.
#include <cstdlib>

#include "analysis/source_writer.h"
#include "analysis/tree_builder.h"
#include "fuzz/fuzz_file.h"
#include "syntax/parse.h"

namespace {

// One scan, in a form every stepping gives alike: the plain bytes between two events, then the
// event's result, its bytes and where the scanner stands after it. Null where only the stepping
// itself is tested.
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

// The source from memory, or from the file named when there is one.
void Open(TParse& parse, std::string_view source, const char* file = nullptr) {
  if (!(file ? parse.OpenSourceFile(file) : parse.OpenSourceBytes(source)).ok()) std::abort();
}

void ScanByTokens(TParse& parse, std::string_view source, TTrace* trace,
                  const char* file = nullptr) {
  Open(parse, source, file);
  for (;;) {
    uint32_t count = parse.BufferSize;
    uint8_t r = parse.NextToken(parse.ReadBuffer, &count);
    if (trace) trace->Step(r, parse.ReadBuffer, count, parse.Position);
    if (r == srEnd) break;
  }
  parse.CloseSource();
}

void ScanByRuns(TParse& parse, std::string_view source, TTrace* trace) {
  Open(parse, source);
  for (;;) {
    const uint8_t* bytes = nullptr;
    uint32_t count = 7;  // short runs, so that runs meet tokens at many places
    uint8_t r = parse.NextRun(&bytes, &count);
    if (trace) trace->Step(r, bytes, count, parse.Position);
    if (r == srEnd) break;
  }
  parse.CloseSource();
}

void ScanByBatches(TParse& parse, std::string_view source, bool lend, TTrace* trace) {
  Open(parse, source);
  std::string text;
  for (;;) {
    TScanBatch batch;
    uint8_t r = parse.NextBatch(text, 13, batch, lend);
    if (lend) text.append(reinterpret_cast<const char*>(batch.Lent), batch.LentCount);
    if (!batch.Stopped) continue;
    if (trace) trace->Plain += text;
    text.clear();
    if (trace) trace->Step(r, batch.Bytes, batch.Count, parse.Position);
    if (r == srEnd) break;
  }
  parse.CloseSource();
}

uint64_t Digest(const uint8_t* data, size_t size) {
  uint64_t h = 14695981039346656037u;  // FNV-1a
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211u;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t pick = data[0];
  const size_t syntaxLength = std::min<size_t>(data[1] | data[2] << 8 | data[3] << 16, size - 4);
  const std::string_view syntax(reinterpret_cast<const char*>(data) + 4, syntaxLength);
  const std::string_view source(reinterpret_cast<const char*>(data) + 4 + syntaxLength,
                                size - 4 - syntaxLength);
  TParse parse;
  if (!parse.LoadSyntaxBytes(syntax).ok()) return 0;

  // Which way, and whether all three, comes from a digest of the input, so that a replayed
  // input goes the same way.
  const bool lend = pick & 128;
  const uint64_t digest = Digest(data, size);
  if (digest % 4 == 0) {
    static TFuzzFile sourceFile("scan.src");
    TTrace byTokens, byRuns, byBatches;
    ScanByTokens(parse, source, &byTokens, sourceFile.Put(source));
    ScanByRuns(parse, source, &byRuns);
    ScanByBatches(parse, source, lend, &byBatches);
    if (byRuns.Out != byTokens.Out || byBatches.Out != byTokens.Out) std::abort();
  } else if (digest / 4 % 3 == 0) {
    ScanByTokens(parse, source, nullptr);
  } else if (digest / 4 % 3 == 1) {
    ScanByRuns(parse, source, nullptr);
  } else {
    ScanByBatches(parse, source, lend, nullptr);
  }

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
  if (!LoadSourceBytes(parse, settings, nodes, sources, "scan.src", source, root).ok() || !root)
    std::abort();
  for (uint32_t i = 1; i < nodes.Count(); ++i) {
    const TTreeNode* n = nodes.At(i);
    if (n->Level() != n->Parent()->Level() + 1) std::abort();
  }
  size_t written = 0;
  RenderSource(nodes, root, settings, [&](std::string_view s) { written += s.size(); });
  return 0;
}
