/*
 * Checks that entries are matched by pointer, not caption, and that a release touches only the
 * list that holds the entry. The lists have no observer or journal, so released entries are
 * destroyed at once and the tests look only at what remains.
 */
#include "platform/menu_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(MenuEntries, ReleaseEntriesTakesManyFromEachList) {
  TMenuEntryList windows, bookmarks;
  std::vector<TMenuEntry*> w, b;
  for (const char* c : {"0", "1", "2", "3", "4"}) {
    w.push_back(windows.Append(c));
    b.push_back(bookmarks.Append(c));
  }
  TMenuEntryList other;
  TMenuEntry* foreign = other.Append("x");
  // Three lists are mixed out of order with a null: windows loses 0, 2 and 4, bookmarks loses 1
  // and 3.
  ReleaseEntries({w[4], b[1], nullptr, w[0], b[3], w[2], foreign});
  auto captions = [](const TMenuEntryList& l) {
    std::string s;
    for (size_t i = 0; i < l.Count(); ++i) s += l.At(i)->Caption;
    return s;
  };
  EXPECT_EQ(captions(windows), "13");
  EXPECT_EQ(captions(bookmarks), "024");
  EXPECT_EQ(other.Count(), 0u) << "each entry leaves the list that holds it";
  // Both entries are still alive here, but only w[1] is in windows, so one goes and "3" remains.
  std::vector<TMenuEntry*> mixed{b[0], w[1]};
  EXPECT_EQ(windows.ReleaseMany(mixed), 1u) << "a list releases only its own entries";
  EXPECT_EQ(captions(windows), "3");
}
