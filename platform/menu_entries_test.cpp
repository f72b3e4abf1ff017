#include "platform/menu_entries.h"

#include <gtest/gtest.h>

TEST(MenuEntries, ReleaseRemovesFromItsOwnList) {
  TMenuEntryList windows, bookmarks;
  TMenuEntry* a = windows.Append("a.c");
  TMenuEntry* b = windows.Append("a.c");  // same caption, separate entry
  TMenuEntry* m = bookmarks.Append("&mark");
  EXPECT_EQ(a->Name, "MItem");
  EXPECT_EQ(windows.IndexOf(b), 1);
  EXPECT_FALSE(bookmarks.Release(a)) << "a list releases only its own entries";
  ReleaseEntry(a);
  EXPECT_EQ(windows.Count(), 1u);
  EXPECT_EQ(windows.At(0), b);
  ReleaseEntry(nullptr);
  ReleaseEntry(m);
  EXPECT_EQ(bookmarks.Count(), 0u);
}
