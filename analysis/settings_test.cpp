/*
 * Checks the decoding of hex entries and the masked apply and release of settings, without a
 * dialog. The decoding tests compare exact bytes, including the zeros left after a stop and an
 * entry longer than 16 bits can count. The apply tests start from changed or default values, so
 * that both a missed setting and one changed outside the mask show up.
 */
#include "analysis/settings.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadHexSetting, Entries) {
  // Expected values with a NUL are built with an explicit length, as a plain literal would end at
  // it. In "1z23" the bad character is in a pair's second place, so the 1 counts alone and
  // decoding goes on with 23; in "zz" it comes first, so the single byte stays 0.
  const struct {
    std::string entry;
    std::string bytes;
  } cases[] = {
      {"2009", " \t"},
      {"0D0A", "\r\n"},
      {"0d0a", "\r\n"},
      {"9", "\x09"},
      {"2", "\x02"},
      {"1A2", "\x1a\x02"},
      {"", ""},
      {"0D 0A", std::string("\r\0\0", 3)},  // decoding ends at the blank; the length still counts
      {"1z23", "\x01\x23"},
      {"zz", std::string("\0", 1)},
      {"ff00", std::string("\xff\0", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadHexSetting(c.entry), c.bytes) << c.entry;
}

TEST(ReadHexSetting, EntryLongerThanTheHelpersCount) {
  std::string entry;
  // 80000 digits are decoded as chunks of 65534 and 14466, giving 32767 + 7233 = 40000 bytes.
  for (int i = 0; i < 40000; ++i) entry += "0A";
  std::string bytes = ReadHexSetting(entry);
  ASSERT_EQ(bytes.size(), 40000u);
  EXPECT_EQ(bytes, std::string(40000, '\n'));
}

}  // namespace

namespace {

TEST(ApplySettings, DefaultEntriesGiveTheDefaultValues) {
  TSettings applied;
  // Start away from the defaults, so that a setting the apply skips is not mistaken for one it
  // restored.
  ReleaseSettings(applied, sbAll);
  applied.RemoveEmptyLinesOnLoad = true;
  applied.FullSave = false;
  EXPECT_EQ(ApplySettings(applied, TSettingsEntries{}, sbAll), sbAll);
  const TSettings defaults;
  EXPECT_EQ(applied.RemoveEmptyLinesOnLoad, defaults.RemoveEmptyLinesOnLoad);
  EXPECT_EQ(applied.LoadTrimChars, defaults.LoadTrimChars);
  EXPECT_EQ(applied.PseudoLevelChars, defaults.PseudoLevelChars);
  EXPECT_EQ(applied.OverflowMark, defaults.OverflowMark);
  EXPECT_EQ(applied.RemoveEmptyLinesOnSave, defaults.RemoveEmptyLinesOnSave);
  EXPECT_EQ(applied.FullSave, defaults.FullSave);
  EXPECT_EQ(applied.SaveTrimChars, defaults.SaveTrimChars);
  EXPECT_EQ(applied.ZeroIndentChars, defaults.ZeroIndentChars);
  EXPECT_EQ(applied.IndentChars, defaults.IndentChars);
  EXPECT_EQ(applied.LineBreakChars, defaults.LineBreakChars);
  EXPECT_EQ(applied.DefaultDragAction, defaults.DefaultDragAction);
}

TEST(ApplySettings, OnlyMaskedSettingsChangeAndReleaseKeepsFlags) {
  TSettings s;
  TSettingsEntries e;
  e.Edit3 = "0a";
  // Edit2 and CheckBox3 differ from the settings too, but their bits are not in the mask below, so
  // IndentChars and FullSave must keep their values.
  e.Edit2 = "";
  e.RadioGroup1 = 1;
  e.CheckBox3 = false;
  ApplySettings(s, e, sbLineBreakChars | sbDefaultDragAction);
  EXPECT_EQ(s.LineBreakChars, "\n");
  EXPECT_TRUE(s.DefaultDragAction);
  EXPECT_EQ(s.IndentChars, "  ");
  EXPECT_TRUE(s.FullSave);
  ReleaseSettings(s, sbAll);
  EXPECT_TRUE(s.LineBreakChars.empty() && s.OverflowMark.empty() && s.LoadTrimChars.empty());
  EXPECT_TRUE(s.FullSave && s.DefaultDragAction);
}

}  // namespace
