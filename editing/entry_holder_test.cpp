#include "editing/entry_holder.h"

#include <gtest/gtest.h>

#include "tests/tree_text.h"

namespace {

TEST(EntryHolder, FirstHolderInAbsoluteIndexOrder) {
  TTreeNodes nodes;
  BuildTree(nodes, "r{a{b} c} s{d}");
  TMenuEntryList list;
  TMenuEntry* x = list.Append("x");
  TMenuEntry* y = list.Append("y");
  TMenuEntry* loose = list.Append("held by none");
  // Out of tree order on purpose: the walk, not the order of filling, decides.
  Find(nodes, "d")->SetData(x);
  Find(nodes, "b")->SetData(x);
  Find(nodes, "c")->SetData(y);
  EXPECT_EQ(FindEntryHolder(nodes, x), Find(nodes, "b"));
  EXPECT_EQ(FindEntryHolder(nodes, y), Find(nodes, "c"));
  EXPECT_EQ(FindEntryHolder(nodes, loose), nullptr);
  EXPECT_EQ(FindEntryHolder(nodes, nullptr), nullptr);
  // After a structural edit the order comes from the pre-order index, not from the ids.
  nodes.MoveTo(Find(nodes, "d"), Find(nodes, "a"));
  EXPECT_EQ(FindEntryHolder(nodes, x), Find(nodes, "d"));
}

TEST(EntryHolder, SelectingTheHolderOpensItsBranchAndPutsItOnTop) {
  TTreeNodes nodes;
  BuildTree(nodes, "r{a{b}} s");
  TMenuEntryList list;
  TMenuEntry* mark = list.Append("mark");
  TTreeNode* b = Find(nodes, "b");
  b->SetData(mark);
  nodes.Select(Find(nodes, "s"));
  EXPECT_FALSE(SelectEntryHolder(nodes, list.Append("none")));
  EXPECT_EQ(nodes.Selected(), Find(nodes, "s"));
  EXPECT_TRUE(SelectEntryHolder(nodes, mark));
  EXPECT_EQ(nodes.Selected(), b);
  EXPECT_EQ(nodes.TopItem(), b);
  EXPECT_TRUE(b->IsVisible());
}

}  // namespace
