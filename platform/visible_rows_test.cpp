/*
 * Small trees written as text, with children in braces, check which nodes are shown and how the
 * rows are searched and edited; a chain of a million levels then checks that depth is no limit.
 * Rows are a snapshot, so they are rebuilt after nodes are opened or closed.
 */
#include "platform/visible_rows.h"

#include <gtest/gtest.h>

#include "tests/tree_text.h"

namespace {

std::string Texts(const std::vector<TTreeNode*>& nodes) {
  std::string out;
  for (TTreeNode* n : nodes) {
    if (!out.empty()) out += ' ';
    out += n->Text();
  }
  return out;
}

TEST(VisibleRows, ShownBranchSkipsClosedNodes) {
  TTreeNodes t;
  BuildTree(t, "r{a{b{c} d} e{f}} s");
  EXPECT_EQ(Texts(TVisibleRows::ShownBranch(t.Root(0))), "r");
  t.SetExpanded(Find(t, "r"), true);
  t.SetExpanded(Find(t, "b"), true);  // under a closed node: stays hidden
  EXPECT_EQ(Texts(TVisibleRows::ShownBranch(t.Root(0))), "r a e");
  t.SetExpanded(Find(t, "a"), true);
  EXPECT_EQ(Texts(TVisibleRows::ShownBranch(t.Root(0))), "r a b c d e");
  EXPECT_EQ(Texts(TVisibleRows::ShownBranch(Find(t, "b"))), "b c") << "the branch ends with it";
  TVisibleRows rows(&t);
  rows.Rebuild();
  ASSERT_EQ(rows.Size(), 7u);
  EXPECT_EQ(rows.RowOf(Find(t, "s")), 6);
  EXPECT_EQ(rows.RowOf(Find(t, "f")), -1);
  EXPECT_EQ(rows.BranchEnd(1), 5u) << "a's rows: a b c d";
  // f is hidden under the closed e at row 5, so its place is 6, just before s.
  EXPECT_EQ(rows.InsertionRow(Find(t, "f")), 6u);
  // dest counts the rows before the move: the block of four lands at rows 2 to 5, giving r e a b c
  // d s. The next move undoes it.
  rows.Move(1, 5, 6);  // a's rows after e
  EXPECT_EQ(rows.At(1)->Text(), "e");
  EXPECT_EQ(rows.At(2)->Text(), "a");
  rows.Move(2, 6, 1);
  EXPECT_EQ(rows.At(1)->Text(), "a");
  // Drops a b c d and leaves r e s.
  rows.Erase(1, 5);
  EXPECT_EQ(rows.Size(), 3u);
}

// A chain as deep as a scanned source may nest: every step is a loop, linear in the rows.
TEST(VisibleRows, MillionLevelChain) {
  TTreeNodes t;
  constexpr uint32_t kDepth = 1'000'000;
  TTreeNode* n = nullptr;
  // Each new node becomes the parent of the next, so n ends as the deepest one.
  for (uint32_t i = 0; i < kDepth; ++i) n = t.AddChild(n, "{");
  TVisibleRows rows(&t);
  {
    TTreeUpdate update(t);
    t.FullExpand();
  }
  rows.Rebuild();
  ASSERT_EQ(rows.Size(), kDepth);
  EXPECT_EQ(rows.RowOf(n), kDepth - 1);
  EXPECT_EQ(rows.BranchEnd(0), kDepth);
  t.SetExpanded(t.Root(0), false);
  rows.Rebuild();
  EXPECT_EQ(rows.Size(), 1u);
  // Closing the root leaves the nodes below it expanded, so the branch of its child still has
  // every row but the root's.
  EXPECT_EQ(TVisibleRows::ShownBranch(t.Root(0)->GetFirstChild()).size(), kDepth - 1);
}

}  // namespace
