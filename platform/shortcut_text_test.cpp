/*
 * Checks shortcut texts against a table of key and modifier combinations, and tool button hints
 * for captions with one and several ampersands.
 */
#include "platform/shortcut_text.h"

#include <gtest/gtest.h>

TEST(ShortCutText, ModifiersInMenuOrderThenKeyName) {
  struct {
    TShortCut shortCut;
    const char* text;
  } cases[] = {
      {vkF1, "F1"},
      {vkF12, "F12"},
      {scCtrl | vkInsert, "Ctrl+Ins"},
      {scShift | vkDelete, "Shift+Del"},
      {scShift | scCtrl | 0x71, "Shift+Ctrl+F2"},
      {scAlt | scCtrl | scShift | 'A', "Shift+Ctrl+Alt+A"},
      {0, ""},
      {scCtrl | 0x01, ""},  // a key without a name gives no text at all
  };
  for (const auto& c : cases) EXPECT_EQ(ShortCutToText(c.shortCut), c.text) << c.shortCut;
}

TEST(ShortCutText, ToolButtonHintDropsEveryAmpersand) {
  // vkF1 + 2 is 0x72: KeyName takes 0x72 - 0x70 + 1 = 3, hence "F3".
  EXPECT_EQ(ToolButtonHint("&Load", vkF1 + 2), "Load F3");
  EXPECT_EQ(ToolButtonHint("Cre&a&te", scShift | (vkF1 + 2)), "Create Shift+F3");
}
