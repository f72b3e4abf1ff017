#include "editing/move_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/menu_entries.h"
#include "tests/big_block_budget.h"
#include "tests/tree_text.h"

namespace {

// How a drag began: with the mouse or "&Переместить" (the same steps), or "Д&ублировать".
enum THow { kMouse, kDuplicate };

// One drag as the window runs it: the duplicate command when asked, the start (which runs the
// duplicate command again with DefaultDragAction true), then the end over `target` (null: no
// row, or a cancelled drag).
bool RunDrag(TTreeNodes& t, THow how, bool duplicateAction, TTreeNode* target) {
  TTreeNode* dragged = nullptr;
  TTreeNode* dropTarget = nullptr;
  if (how == kDuplicate && !DuplicateBranch(t)) return false;
  if (StartDrag(t, dragged, dropTarget, true, duplicateAction)) DuplicateBranch(t);
  bool moved = EndDrag(t, dragged, dropTarget, true, target);
  EXPECT_EQ(dragged, nullptr);
  EXPECT_EQ(dropTarget, nullptr);
  return moved;
}

struct DragCase {
  const char* select;  // "" for no selection
  THow how;
  bool duplicateAction;
  const char* target;  // "" for none
  const char* expect;  // DumpState afterwards
};

void PrintTo(const DragCase& c, std::ostream* os) {
  *os << (c.how == kMouse ? "mouse " : "duplicate ") << (c.duplicateAction ? "[dup] " : "[move] ")
      << c.select << "->" << c.target;
}

class DragTest : public ::testing::TestWithParam<DragCase> {};

// Starting from "r{a{a1} b c} s{d}", every node expanded. A marks: + expanded, * selected,
// ^ top item.
TEST_P(DragTest, LeavesTheTreeAsTheSummarySays) {
  const DragCase& c = GetParam();
  TTreeNodes t;
  BuildTree(t, "r{a{a1} b c} s{d}");
  t.FullExpand();
  if (*c.select) t.Select(Find(t, c.select));
  TTreeNode* target = *c.target ? Find(t, c.target) : nullptr;
  RunDrag(t, c.how, c.duplicateAction, target);
  EXPECT_EQ(DumpState(t), c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Summary, DragTest,
    ::testing::Values(
        // The summary table: mouse or "&Переместить" / "Д&ублировать" x move / duplicate.
        DragCase{"a", kMouse, false, "c", "r+{b a*{a1} c} s+{d}"},
        DragCase{"a", kMouse, true, "c", "r+{a*^{a1} b a{a1} c} s+{d}"},
        DragCase{"a", kDuplicate, false, "d", "r+{a+{a1} b c} s+{a*^{a1} d}"},
        DragCase{"a", kDuplicate, true, "d", "r+{a*^{a1} a+{a1} b c} s+{a{a1} d}"},
        // Into another source; an old parent left without children is collapsed.
        DragCase{"a", kMouse, false, "d", "r+{b c} s+{a*{a1} d}"},
        DragCase{"a1", kMouse, false, "c", "r+{a b a1* c} s+{d}"},
        DragCase{"c", kMouse, false, "a1", "r+{a+{c* a1} b} s+{d}"}));

INSTANTIATE_TEST_SUITE_P(
    Refused, DragTest,
    ::testing::Values(
        // Its own next sibling, itself, its own branch, a source root, no row: nothing changes,
        // the carried branch stays expanded.
        DragCase{"a", kMouse, false, "b", "r+{a+*{a1} b c} s+{d}"},
        DragCase{"a", kMouse, false, "a", "r+{a+*{a1} b c} s+{d}"},
        DragCase{"a", kMouse, false, "a1", "r+{a+*{a1} b c} s+{d}"},
        DragCase{"a", kMouse, false, "s", "r+{a+*{a1} b c} s+{d}"},
        DragCase{"a", kMouse, false, "", "r+{a+*{a1} b c} s+{d}"},
        // A source root is never carried, nor is anything when nothing is selected.
        DragCase{"r", kMouse, false, "b", "r+*{a+{a1} b c} s+{d}"},
        DragCase{"", kMouse, true, "b", "r+{a+{a1} b c} s+{d}"},
        DragCase{"s", kDuplicate, true, "b", "r+{a+{a1} b c} s+*{d}"},
        // A copy made as the drag started stays although nothing moves.
        DragCase{"a", kMouse, true, "b", "r+{a*^{a1} a+{a1} b c} s+{d}"},
        DragCase{"a", kDuplicate, false, "", "r+{a*^{a1} a+{a1} b c} s+{d}"},
        // The copy dropped on the branch it was copied from: its own next sibling.
        DragCase{"a", kDuplicate, false, "a", "r+{a*^{a1} a+{a1} b c} s+{d}"}));

TEST(MoveCommands, OnlyTreeViewsCarryAndAccept) {
  TTreeNodes t;
  BuildTree(t, "r{a b c}");
  t.FullExpand();
  t.Select(Find(t, "a"));
  TTreeNode* dragged = Find(t, "b");  // stale values from before are overwritten
  TTreeNode* dropTarget = Find(t, "b");
  EXPECT_FALSE(StartDrag(t, dragged, dropTarget, false, true)) << "not from a tree view";
  EXPECT_EQ(dragged, nullptr);
  EXPECT_EQ(dropTarget, nullptr);
  EXPECT_FALSE(DragAccepted(dragged, true, true));

  EXPECT_FALSE(StartDrag(t, dragged, dropTarget, true, false)) << "moves: no copy asked for";
  EXPECT_EQ(dragged, Find(t, "a"));
  EXPECT_TRUE(DragAccepted(dragged, true, true));
  EXPECT_FALSE(DragAccepted(dragged, false, true));
  EXPECT_FALSE(DragAccepted(dragged, true, false));
  EXPECT_FALSE(EndDrag(t, dragged, dropTarget, false, Find(t, "c")));
  EXPECT_EQ(dragged, nullptr);

  // The end step needs a selection as well.
  StartDrag(t, dragged, dropTarget, true, false);
  BuildTree(t, "s{d}");
  t.Select(nullptr);
  EXPECT_FALSE(EndDrag(t, dragged, dropTarget, true, Find(t, "d")));
  EXPECT_EQ(DumpTree(t), "r{a b c} s{d}");
}

// A moved node is the same node: its text, data slot and children go with it, wherever it
// lands; copies carry texts only.
TEST(MoveCommands, EntriesTravelWithMovedNodesAndStayOffCopies) {
  TTreeNodes t;
  TMenuEntryList windows, bookmarks;
  BuildTree(t, "r{a{a1{a2}} b} s{d}");
  AddSourceListEntry(windows, t.Root(0));
  AddSourceListEntry(windows, t.Root(1));
  TTreeNode* a = Find(t, "a");
  TTreeNode* a1 = Find(t, "a1");
  TMenuEntry* markA = bookmarks.Append("A");
  TMenuEntry* markA2 = bookmarks.Append("A2");
  a->SetData(markA);
  Find(t, "a2")->SetData(markA2);

  t.Select(a);
  ASSERT_TRUE(RunDrag(t, kMouse, false, Find(t, "d")));
  EXPECT_EQ(DumpTree(t), "r{b} s{a{a1{a2}} d}");
  EXPECT_EQ(Find(t, "a"), a);
  EXPECT_EQ(a->GetFirstChild(), a1);
  EXPECT_EQ(a->Data(), markA);
  EXPECT_EQ(Find(t, "a2")->Data(), markA2);
  EXPECT_EQ(a->Level(), 1u);
  EXPECT_EQ(Find(t, "a2")->Level(), 3u);

  // Duplicated and carried back: copies have empty slots, the lists are untouched.
  t.Select(a);
  ASSERT_TRUE(RunDrag(t, kDuplicate, true, Find(t, "b")));
  EXPECT_EQ(DumpTree(t), "r{a{a1{a2}} b} s{a{a1{a2}} a{a1{a2}} d}");
  for (uint32_t i = 0; i < t.Count(); ++i) {
    TTreeNode* n = t.At(i);
    if (n->Level() == 0) {
      EXPECT_EQ(n->Data(), windows.At(n->Index()));
    } else if (n == a) {
      EXPECT_EQ(n->Data(), markA);
    } else if (a->IsAncestorOf(n) && n->Text() == "a2") {
      EXPECT_EQ(n->Data(), markA2);
    } else {
      EXPECT_EQ(n->Data(), nullptr) << "a copy starts with an empty slot: " << n->Text();
    }
  }
  EXPECT_EQ(windows.Count(), 2u);
  EXPECT_EQ(bookmarks.Count(), 2u);
}

// Copies of branches of every shape up to depth 20: same shape, same texts, all collapsed, in
// front of the source, selected and on top; the source keeps its states.
TEST(MoveCommands, DuplicateCopiesDeepBranchesExactly) {
  for (int depth : {1, 2, 3, 20}) {
    SCOPED_TRACE(depth);
    TTreeNodes t;
    TTreeNode* root = t.AddChild(nullptr, "r");
    TTreeNode* s = t.AddChild(root, "s");
    t.AddChild(root, "after");
    // A chain down to `depth` with a few siblings at each level, the last one with children.
    TTreeNode* p = s;
    for (int level = 1; level < depth; ++level) {
      for (int k = 0; k < 3; ++k) t.AddChild(p, std::to_string(level) + "." + std::to_string(k));
      if (level % 2) t.AddChild(p->GetFirstChild(), "leaf");
      p = p->GetLastChild();
    }
    t.Expand(s, true);
    std::string before = BranchText(t, s);
    t.Select(s);

    TTreeNode* copy = DuplicateBranch(t);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetNextSibling(), s);
    EXPECT_EQ(BranchText(t, copy), before);
    EXPECT_EQ(BranchText(t, s), before);
    EXPECT_EQ(t.Selected(), copy);
    EXPECT_EQ(t.TopItem(), copy);
    uint32_t at = copy->AbsoluteIndex();
    for (uint32_t i = at; i < s->AbsoluteIndex(); ++i) {
      EXPECT_FALSE(t.At(i)->Expanded());
      EXPECT_EQ(t.At(i)->Data(), nullptr);
    }
    EXPECT_EQ(s->Expanded(), s->HasChildren());
  }
}

// The walk keeps no stack of its own: a chain deeper than any call stack copies.
TEST(MoveCommands, DuplicateOfAVeryDeepChain) {
  TTreeNodes t;
  TTreeNode* root = t.AddChild(nullptr, "r");
  TTreeNode* s = t.AddChild(root, "s");
  TTreeNode* p = s;
  constexpr int kDepth = 200000;
  for (int i = 0; i < kDepth; ++i) p = t.AddChild(p, "x");
  t.Select(s);
  TTreeNode* copy = DuplicateBranch(t);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(t.Count(), 1u + 2u * (kDepth + 1));
  int depth = 0;
  for (TTreeNode* n = copy; n->HasChildren(); n = n->GetFirstChild()) ++depth;
  EXPECT_EQ(depth, kDepth);
}

// Memory refused at each of the stores a copy fills (its texts take several blocks): the
// copy is removed again and told, the source stays selected; once memory is there, it copies.
TEST(MoveCommands, DuplicateThatRunsOutOfMemoryIsToldAndUndone) {
  TTreeNodes t;
  BuildTree(t, "r{a s{b{c}} z}");
  TTreeNode* s = Find(t, "s");
  for (int i = 0; i < 24; ++i)
    t.AddChild(i % 2 ? s->GetFirstChild() : s, std::string(200000, char('A' + i)));
  t.Select(s);
  const std::string before = DumpState(t);
  const uint32_t count = t.Count();
  TStatus status(TStatusKind::skOther, "");
  TTreeNode* copy = nullptr;
  long budget = 0;
  for (; budget < 20 && !status.ok(); ++budget) {
    SCOPED_TRACE(budget);
    TBigBlockBudget limit(budget);
    status = DuplicateBranch(t, copy);
    if (status.ok()) break;
    EXPECT_EQ(status.Kind(), TStatusKind::skOutOfMemory);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(t.Count(), count);
    EXPECT_EQ(t.Selected(), s);
    EXPECT_TRUE(DumpState(t) == before);  // not printed: megabytes of text
  }
  EXPECT_GE(budget, 2) << "the copy needed no new block: the test shows nothing";
  ASSERT_TRUE(status.ok());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetNextSibling(), s);
  EXPECT_EQ(BranchText(t, copy), BranchText(t, s));
  EXPECT_EQ(t.Count(), 2 * count - 3);  // all but r, a and z twice
}

TEST(MoveCommands, EdgeScrollGoesOneNodeByAbsoluteIndex) {
  TTreeNodes t;
  BuildTree(t, "r{a{a1 a2} b} s");
  // Collapsed: stepping down from a lands inside it and shows a1.
  const int height = 100, margin = EdgeScrollMargin(-19);
  EXPECT_EQ(margin, 9);
  EXPECT_EQ(EdgeScrollMargin(20), 10);
  EXPECT_EQ(EdgeScrollMargin(-7), 3);
  struct Step {
    int y;
    const char* top;  // the top item afterwards
  };
  TTreeNode* top = Find(t, "a");
  for (Step s : {Step{95, "a1"}, Step{91, "a1"}, Step{92, "a2"}, Step{50, "a2"}, Step{8, "a1"},
                 Step{8, "a"}, Step{9, "a"}, Step{0, "r"}, Step{-3, "r"}, Step{101, "a"}}) {
    SCOPED_TRACE(s.y);
    EdgeScroll(t, top, s.y, height, margin);
    top = t.TopItem() ? t.TopItem() : top;
    EXPECT_EQ(top->Text(), s.top);
  }
  EXPECT_TRUE(Find(t, "a")->Expanded()) << "a1 was brought into view";
  // At the last node the bottom edge goes no further; no top item counts as the first node.
  EXPECT_FALSE(EdgeScroll(t, Find(t, "s"), 99, height, margin));
  EXPECT_FALSE(EdgeScroll(t, nullptr, 0, height, margin));
  EXPECT_TRUE(EdgeScroll(t, nullptr, 99, height, margin));
  EXPECT_EQ(t.TopItem(), Find(t, "a"));
  TTreeNodes empty;
  EXPECT_FALSE(EdgeScroll(empty, nullptr, 0, height, margin));
}

}  // namespace
