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
  // Off: a blank line of the file is an empty node, and no other empty line is (the loader).
  bool RemoveEmptyLinesOnLoad = false;
  std::string LoadTrimChars = " \t";
  std::string PseudoLevelChars = " ";
  std::string OverflowMark = "!(@_@)!";
  // save group
  bool RemoveEmptyLinesOnSave = false;
  bool FullSave = true;
  std::string SaveTrimChars = "\t";
  std::string ZeroIndentChars;  // none: a file's top-level lines stay at its left edge
  std::string IndentChars = "  ";
  std::string LineBreakChars = "\r\n";
  // Whether the user has set LineBreakChars in this run. Until then a save writes each source
  // with the line break its file was loaded with, and LineBreakChars only where that is not
  // known; from then on LineBreakChars everywhere.
  bool LineBreakChosen = false;
  bool DefaultDragAction = false;  // false: a drag moves; true: it duplicates
};

// Decodes a hex entry the way the options dialog does: pairs of digits, an odd last digit alone,
// decoding ends at a non-digit in a pair's first place; the length is always half the entry
// rounded up (undecoded bytes are 0).
std::string ReadHexSetting(std::string_view entry);

// What the options dialog's controls show, as bytes: the input of ApplySettings.
struct TSettingsEntries {
  bool CheckBox1 = false;         // RemoveEmptyLinesOnLoad
  bool CheckBox2 = false;         // RemoveEmptyLinesOnSave
  bool CheckBox3 = true;          // FullSave
  std::string Edit1 = "2009";     // LoadTrimChars
  std::string Edit2 = "2020";     // IndentChars
  std::string Edit3 = "0D0A";     // LineBreakChars
  std::string Edit4 = "!(@_@)!";  // OverflowMark, taken verbatim
  std::string Edit5 = "09";       // SaveTrimChars
  std::string Edit6;              // ZeroIndentChars
  std::string Edit7 = "20";       // PseudoLevelChars
  int RadioGroup1 = 0;            // DefaultDragAction: 0 moves, any other item duplicates
  bool Edit3Edited = false;       // the user has typed into Edit3
};

// Replaces every setting whose bit is in mask with the value its entry shows; returns mask.
// Applying a line break the user typed sets LineBreakChosen for good.
uint16_t ApplySettings(TSettings& settings, const TSettingsEntries& entries, uint16_t mask);
// Empties every byte-string and text setting whose bit is in mask; flags are left alone.
void ReleaseSettings(TSettings& settings, uint16_t mask);
