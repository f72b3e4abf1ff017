#include "editing/find_replace.h"

#include <gtest/gtest.h>

#include "tests/big_block_budget.h"
#include "tests/tree_text.h"

namespace {

// Two sources; every node starts collapsed, so each find below reaches into collapsed branches.
constexpr std::string_view kTree = "r{k1{m1 M2} k2{m3\\x09} last} s{m4} e";

struct FindCase {
  const char* selected;  // null: nothing selected
  const char* what;
  const char* found;  // null: nothing found, the selection stays
};

const FindCase kFindCases[] = {
    {"last", "m", nullptr},     // the last node of a source finds nothing, earlier matches or not
    {"r", "m", "m1"},           // a selected source root searches its whole branch
    {"r", "k", "k1"},           // ... its first child included
    {"m1", "m", "m3\\x09"},     // case-sensitive: "M2" does not hold "m"
    {"m1", "M", "M2"},          //
    {"m1", "m1", nullptr},      // the selected node itself is not searched
    {"m3\\x09", "m", nullptr},  // the walk never leaves the source: "m4" is in another one
    {"s", "m", "m4"},           //
    {"M2", "m", "m3\\x09"},     // the walk goes on across levels
    {"k1", "", nullptr},        // an empty find text occurs nowhere
    {"r", "last!", nullptr},    // longer than the text it starts
    {"e", "e", nullptr},        // a source without children
    {nullptr, "m", nullptr},    // nothing selected
    {"r", "\\x09", "m3\\x09"},  // texts are matched as the tree holds them: escaped
    {"r", "\t", nullptr},
};

TEST(FindNext, Cases) {
  for (const FindCase& c : kFindCases) {
    SCOPED_TRACE(std::string(c.selected ? c.selected : "(none)") + " / " + c.what);
    TTreeNodes t;
    BuildTree(t, kTree);
    TTreeNode* selected = c.selected ? Find(t, c.selected) : nullptr;
    t.Select(selected);
    TTreeNode* found = FindNext(t, c.what);
    if (!c.found) {
      EXPECT_EQ(found, nullptr);
      EXPECT_EQ(t.Selected(), selected);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Text(), c.found);
    EXPECT_EQ(t.Selected(), found);
    EXPECT_TRUE(found->IsVisible()) << "the collapsed branch is expanded to show it";
  }
}

TEST(FindNext, EachPressGoesOnFromTheNodeFoundLast) {
  TTreeNodes t;
  BuildTree(t, kTree);
  t.Select(t.Root(0));
  std::string seen;
  while (TTreeNode* n = FindNext(t, "m")) seen += std::string(n->Text()) + ' ';
  EXPECT_EQ(seen, "m1 m3\\x09 ");
  EXPECT_EQ(t.Selected()->Text(), "m3\\x09");
}

TEST(FindNext, WalksDisplayOrderAfterEdits) {
  TTreeNodes t;
  BuildTree(t, "r{a{x1} b{x2} c} s{x4}");
  // Nodes added out of creation order and a moved branch: display order differs from the order
  // in which nodes were made.
  t.Insert(Find(t, "b"), "x3");
  t.MoveTo(Find(t, "a"), Find(t, "c"));
  ASSERT_EQ(DumpTree(t), "r{x3 b{x2} a{x1} c} s{x4}");
  t.Select(t.Root(0));
  std::string seen;
  while (TTreeNode* n = FindNext(t, "x")) seen += std::string(n->Text()) + ' ';
  EXPECT_EQ(seen, "x3 x2 x1 ");
}

struct ReplaceCase {
  const char* text;
  const char* what;
  const char* with;
  const char* expected;  // the text afterwards
};

const ReplaceCase kReplaceCases[] = {
    {"xaxa", "a", "b", "xbxa"},  // only the first occurrence, however many there are
    {"xbxa", "a", "b", "xbxb"},  // a second press changes the second one
    {"abc", "b", "", "ac"},      // an empty replace text deletes
    {"abc", "abc", "longer", "longer"},
    {"abc", "B", "z", "abc"},  // case-sensitive
    {"abc", "q", "z", "abc"},  // not in the text
    {"abc", "", "z", "abc"},   // an empty find text occurs nowhere
    {"a\\x09", "\\x", "/", "a/09"},
};

TEST(ReplaceInSelected, Cases) {
  for (const ReplaceCase& c : kReplaceCases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.what + " / " + c.with);
    TTreeNodes t;
    BuildTree(t, "r{n}");
    TTreeNode* n = Find(t, "n");
    t.SetText(n, c.text);
    t.Select(n);
    EXPECT_EQ(ReplaceInSelected(t, c.what, c.with), std::string_view(c.expected) != c.text);
    EXPECT_EQ(n->Text(), c.expected);
    EXPECT_EQ(t.Selected(), n);
  }
}

TEST(ReplaceInSelected, NeverChangesASourceRootOrWithoutSelection) {
  TTreeNodes t;
  BuildTree(t, "abc{abc}");
  t.Select(t.Root(0));
  EXPECT_FALSE(ReplaceInSelected(t, "b", "z"));
  t.Select(nullptr);
  EXPECT_FALSE(ReplaceInSelected(t, "b", "z"));
  EXPECT_EQ(DumpTree(t), "abc{abc}");
}

TEST(ReplaceInSelected, RunningOutOfMemoryIsReportedAndChangesNothing) {
  TTreeNodes t;
  BuildTree(t, "r{a}");
  TTreeNode* a = Find(t, "a");
  const std::string text = std::string(size_t{1} << 20, 'x') + "w";
  t.SetText(a, text);
  t.Select(a);
  TStatus status;
  {
    TBigBlockBudget none(0);  // the longer text needs more of the text store than it has
    EXPECT_FALSE(ReplaceInSelected(t, "w", std::string(size_t{4} << 20, 'z'), &status));
  }
  EXPECT_EQ(status.Kind(), TStatusKind::skOutOfMemory);
  EXPECT_EQ(a->Text(), text);
  EXPECT_TRUE(ReplaceInSelected(t, "w", "v", &status));
  EXPECT_TRUE(status.ok());
}

}  // namespace
