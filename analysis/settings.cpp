/*
 * Turns the entries of the options dialog into setting values and empties those values again.
 * ApplySettings goes through the mask bit by bit and sends the hex entries through ReadHexSetting,
 * while the overflow mark is taken as plain text. ApplySettings and ReleaseSettings change the
 * caller's TSettings in place and keep no state of their own.
 */
#include "analysis/settings.h"

#include <algorithm>

#include "platform/hex_text.h"

std::string ReadHexSetting(std::string_view entry) {
  // The length is fixed by the entry's size; bytes after a decoding stop stay 0.
  std::string bytes((entry.size() + 1) / 2, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  // The hex helper counts in 16 bits; longer entries are decoded in whole chunks of it.
  constexpr size_t kChunk = 0xFFFE;
  // kChunk is even, so no digit pair is split between two chunks and at / 2 is the exact output
  // offset: the second chunk starts at digit 65534 and writes from byte 32767.
  for (size_t at = 0; at < entry.size(); at += kChunk) {
    uint16_t count = uint16_t(std::min(kChunk, entry.size() - at));
    uint16_t used = HexTextToBytes(entry.data() + at, out + at / 2, count);
    // Without this break, digits in later chunks would still be decoded after the stop.
    if (used < count) break;
  }
  return bytes;
}

uint16_t ApplySettings(TSettings& s, const TSettingsEntries& e, uint16_t mask) {
  if (mask & sbRemoveEmptyLinesOnLoad) s.RemoveEmptyLinesOnLoad = e.CheckBox1;
  if (mask & sbLoadTrimChars) s.LoadTrimChars = ReadHexSetting(e.Edit1);
  if (mask & sbPseudoLevelChars) s.PseudoLevelChars = ReadHexSetting(e.Edit7);
  if (mask & sbOverflowMark) s.OverflowMark = e.Edit4;
  if (mask & sbDefaultDragAction) s.DefaultDragAction = e.RadioGroup1 != 0;
  if (mask & sbRemoveEmptyLinesOnSave) s.RemoveEmptyLinesOnSave = e.CheckBox2;
  if (mask & sbFullSave) s.FullSave = e.CheckBox3;
  if (mask & sbIndentChars) s.IndentChars = ReadHexSetting(e.Edit2);
  if (mask & sbLineBreakChars) {
    s.LineBreakChars = ReadHexSetting(e.Edit3);
    // Or-ed, so a later apply with Edit3Edited false cannot take the choice back.
    s.LineBreakChosen = s.LineBreakChosen || e.Edit3Edited;
  }
  if (mask & sbSaveTrimChars) s.SaveTrimChars = ReadHexSetting(e.Edit5);
  if (mask & sbZeroIndentChars) s.ZeroIndentChars = ReadHexSetting(e.Edit6);
  return mask;
}

void ReleaseSettings(TSettings& s, uint16_t mask) {
  std::pair<uint16_t, std::string*> strings[] = {
      {sbLoadTrimChars, &s.LoadTrimChars},     {sbPseudoLevelChars, &s.PseudoLevelChars},
      {sbOverflowMark, &s.OverflowMark},       {sbIndentChars, &s.IndentChars},
      {sbLineBreakChars, &s.LineBreakChars},   {sbSaveTrimChars, &s.SaveTrimChars},
      {sbZeroIndentChars, &s.ZeroIndentChars},
  };
  // Swapping with a fresh string also gives up the old buffer, which clear() may keep.
  // LineBreakChosen stays as it is.
  for (auto& [bit, value] : strings)
    if (mask & bit) std::string().swap(*value);
}
