// The Settings: eleven values that steer loading, saving and dragging. The options dialog owns
// the one instance; every other piece reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Apply bits, one per setting.
enum : uint16_t {
  sbRemoveEmptyLinesOnLoad = 0x001,
  sbLoadTrimChars = 0x002,
  sbOverflowMark = 0x004,
  sbRemoveEmptyLinesOnSave = 0x008,
  sbIndentChars = 0x010,
  sbLineBreakChars = 0x020,
  sbSaveTrimChars = 0x040,
  sbZeroIndentChars = 0x080,
  sbFullSave = 0x100,
  sbDefaultDragAction = 0x200,
  sbPseudoLevelChars = 0x400,
  sbAll = 0x7FF,
};

struct TSettings {
  // load group
  bool RemoveEmptyLinesOnLoad = true;
  std::string LoadTrimChars = " \t";
  std::string PseudoLevelChars = " ";
  std::string OverflowMark = "!(@_@)!";
  // save group
  bool RemoveEmptyLinesOnSave = false;
  bool FullSave = true;
  std::string SaveTrimChars = "\t";
  std::string ZeroIndentChars = " ";
  std::string IndentChars = "  ";
  std::string LineBreakChars = "\r\n";
  bool DefaultDragAction = false;  // false: a drag moves; true: it duplicates
};

// Decodes a hex entry the way the options dialog does: pairs of digits, an odd last digit alone,
// decoding ends at a non-digit in a pair's first place; the length is always half the entry
// rounded up (undecoded bytes are 0).
std::string ReadHexSetting(std::string_view entry);
