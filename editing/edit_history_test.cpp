#include "editing/edit_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "analysis/tree_builder.h"
#include "editing/bookmarks.h"
#include "editing/find_replace.h"
#include "editing/move_commands.h"
#include "editing/node_commands.h"
#include "tests/failing_new.h"
#include "tests/syntax_fixture.h"
#include "tests/tree_text.h"

namespace {

// r{a b{c d} e{f}} s{g}: r and s listed as sources, "x" on c and "y" on f; r, b and e expanded,
// d selected, r on top.
class EditHistory : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Build();
  }
  void Build() {
    BuildTree(t, "r{a b{c d} e{f}} s{g}");
    AddSourceListEntry(windows, t.Root(0));
    AddSourceListEntry(windows, t.Root(1));
    Mark("c", "x");
    Mark("f", "y");
    t.SetExpanded(Find(t, "r"), true);
    t.SetExpanded(Find(t, "b"), true);
    t.SetExpanded(Find(t, "e"), true);
    t.SetTopItem(Find(t, "r"));
    t.Select(Find(t, "d"));
  }
  void Mark(const char* node, const char* name) {
    t.Select(Find(t, node));
    ASSERT_NE(AddBookmark(t, marks, name), nullptr);
  }

  // Everything undo restores: texts (empty as "_") and shape, "+" expanded, "[caption]" the
  // entry in the data slot, "*" selected, "^" top item; then both entry lists in order.
  std::string State() {
    std::string out = DumpTreeMarked(t, [this](const TTreeNode* n) {
      std::string mark = n->Text().empty() ? "_" : "";
      if (n->Expanded()) mark += '+';
      if (n->Data()) mark += "[" + n->Data()->Caption + "]";
      if (n == t.Selected()) mark += '*';
      if (n == t.TopItem()) mark += '^';
      return mark;
    });
    out += " | windows:";
    for (size_t i = 0; i < windows.Count(); ++i) out += " " + windows.At(i)->Caption;
    out += " | marks:";
    for (size_t i = 0; i < marks.Count(); ++i) out += " " + marks.At(i)->Caption;
    // The order index must agree with the shape.
    for (uint32_t i = 0; i < t.Count(); ++i)
      if (t.At(i)->AbsoluteIndex() != i) out += " | order broken at " + std::to_string(i);
    return out;
  }

  TTreeNodes t;
  TMenuEntryList windows, marks;
  TEditHistory history{t, {&windows, &marks}};
};

TEST_F(EditHistory, EachKindOfStepGoesBackAndComesAgainExactly) {
  TParse parse;
  LoadRules(parse, BraceRules());
  TSettings settings;
  settings.LoadTrimChars = "\r\n ";
  std::string source = WriteFile("src.c", "a\r\n{\r\nb\r\n}\r\n");
  TTreeNode* dragged = nullptr;
  TTreeNode* dropTarget = nullptr;
  auto sel = [&](const char* text) { t.Select(Find(t, text)); };

  const struct {
    const char* name;
    std::string_view caption;
    std::function<void()> act;
  } cases[] = {
      {"add before", kStepAddBefore, [&] { AddBefore(t); }},
      {"add inside a collapsed node", kStepAddInside, [&] { sel("a"), AddInside(t); }},
      {"add after", kStepAddAfter, [&] { AddAfter(t); }},
      {"new source", kStepNewSource, [&] { NewSourceRoot(t, windows); }},
      {"delete leaves of a source root", kStepDeleteLeaves, [&] { sel("r"), DeleteLeaves(t); }},
      {"delete leaves of a marked leaf", kStepDeleteLeaves, [&] { sel("c"), DeleteLeaves(t); }},
      {"delete a marked branch", kStepDeleteNode, [&] { sel("e"), DeleteNode(t); }},
      {"delete a source root", kStepDeleteNode, [&] { sel("r"), DeleteNode(t); }},
      {"delete the last node of a parent", kStepDeleteNode, [&] { sel("g"), DeleteNode(t); }},
      {"edit a text", kStepEditText, [&] { StoreEditedText(t, Find(t, "c"), "new text"); }},
      {"replace", kStepReplace, [&] { ReplaceInSelected(t, "d", "dd"); }},
      {"move into another source", kStepMove,
       [&] {
         sel("b");
         StartDrag(t, dragged, dropTarget, true, false);
         EndDrag(t, dragged, dropTarget, true, Find(t, "g"));
       }},
      {"move out of a parent it leaves empty", kStepMove,
       [&] { MoveBranch(t, Find(t, "f"), Find(t, "a")); }},
      {"duplicate and the move after it", kStepDuplicate,
       [&] {
         sel("b");
         DuplicateBranch(t);
         StartDrag(t, dragged, dropTarget, true, false);
         EndDrag(t, dragged, dropTarget, true, Find(t, "g"));
       }},
      {"source load", kStepLoadSource,
       [&] {
         TTreeNode* root = nullptr;
         LoadSourceTree(parse, settings, t, windows, source, root);
       }},
      {"bookmark added", kStepAddBookmark, [&] { AddBookmark(t, marks, "z"); }},
      {"bookmark deleted", kStepDeleteBookmark, [&] { DeleteBookmark(t, marks, 0); }},
      {"bookmark moved", kStepMoveBookmark, [&] { ReplaceBookmark(t, marks, 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture tree for each case.
    t.Clear();
    windows.Clear();
    marks.Clear();
    EXPECT_EQ(history.UndoCount(), 0u) << "clearing the tree forgets every step";
    Build();
    std::string before = State();
    {
      TStepGuard step(&history, c.caption);
      c.act();
    }
    std::string after = State();
    ASSERT_NE(after, before) << "the case changes nothing";
    ASSERT_TRUE(history.CanUndo());
    EXPECT_EQ(history.UndoCaption(), c.caption);
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(history.Undo());
      EXPECT_EQ(State(), before);
      EXPECT_EQ(history.RedoCaption(), c.caption);
      EXPECT_FALSE(history.CanUndo());
      ASSERT_TRUE(history.Redo());
      EXPECT_EQ(State(), after);
      EXPECT_FALSE(history.CanRedo());
    }
  }
}

TEST_F(EditHistory, StepsThatChangeNothingAreForgotten) {
  {
    TStepGuard step(&history, kStepAddBefore);
    t.Select(Find(t, "r"));
    AddBefore(t);  // refused on a source root; selecting expanded nothing new
  }
  {
    TStepGuard step(&history, kStepMove);
    t.Select(Find(t, "g"));  // expands s: a view change, not a change of the tree
  }
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(history.UndoCaption(), "");

  // A load cut short and removed again: said to have changed nothing, its branch is freed now.
  history.BeginStep(kStepLoadSource);
  TTreeNode* root = t.AddChild(nullptr, "partial");
  t.AddChild(root, "line");
  t.Delete(root);
  EXPECT_EQ(t.HeldCount(), 2u);
  history.EndStepUnchanged();
  EXPECT_EQ(t.HeldCount(), 0u);
  EXPECT_FALSE(history.CanUndo());
}

TEST_F(EditHistory, NestedStepsFormOneAndUndoWaitsForTheOutermost) {
  std::string before = State();
  history.BeginStep(kStepDuplicate);
  DuplicateBranch(t);
  {
    TStepGuard inner(&history, kStepMove);
    MoveBranch(t, Find(t, "a"), Find(t, "e"));
    EXPECT_FALSE(history.CanUndo()) << "no undo while a step is open";
  }
  history.EndStep();
  EXPECT_EQ(history.UndoCount(), 1u);
  EXPECT_EQ(history.UndoCaption(), kStepDuplicate);
  history.Undo();
  EXPECT_EQ(State(), before);
}

TEST_F(EditHistory, AnInnerStepThatChangedNothingLeavesNothingInTheOuter) {
  // A drag whose copy ran out of memory: the copy came and went inside the drag's step.
  auto copyAndTakeBack = [&] {
    history.BeginStep(kStepDuplicate);
    TTreeNode* copy = t.AddChild(nullptr, "copy");
    t.AddChild(copy, "line");
    t.Delete(copy);
    EXPECT_EQ(t.HeldCount(), 2u);
    history.EndStepUnchanged();
    EXPECT_EQ(t.HeldCount(), 0u) << "the copy is freed at once";
  };
  history.BeginStep(kStepMove);
  copyAndTakeBack();
  EXPECT_FALSE(history.EndStep());
  EXPECT_FALSE(history.CanUndo()) << "no empty step is left";

  // With a real change before it, the outer step keeps that change and only that.
  const std::string before = State();
  history.BeginStep(kStepMove);
  MoveBranch(t, Find(t, "a"), Find(t, "e"));
  const std::string moved = State();
  copyAndTakeBack();
  EXPECT_TRUE(history.EndStep());
  EXPECT_EQ(State(), moved);
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(State(), before);
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(State(), moved);
}

TEST_F(EditHistory, ANewStepDropsTheStepsThatCouldBeRedoneAndFreesTheirNodes) {
  for (int i = 0; i < 3; ++i) {
    TStepGuard step(&history, kStepAddInside);
    AddInside(t);
  }
  uint32_t live = t.Count();
  history.Undo();
  history.Undo();
  EXPECT_EQ(t.HeldCount(), 2u) << "the added nodes wait, detached, for a redo";
  EXPECT_EQ(t.Count(), live - 2);
  {
    TStepGuard step(&history, kStepAddBefore);
    AddBefore(t);
  }
  EXPECT_EQ(t.HeldCount(), 0u);
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.UndoCount(), 2u);
}

TEST_F(EditHistory, BoundsDropTheOldestStepsButNeverTheNewest) {
  history.SetMaxSteps(3);
  TTreeNode* a = Find(t, "a");
  for (const char* text : {"1", "2", "3", "4", "5"}) {
    TStepGuard step(&history, kStepEditText);
    StoreEditedText(t, a, text);
  }
  EXPECT_EQ(history.UndoCount(), 3u) << "at most the bound";
  while (history.Undo()) {
  }
  EXPECT_EQ(t.Root(0)->Item(0)->Text(), "2") << "the two oldest steps went";

  // Held nodes outnumbering the live ones drop the oldest steps: here every step before the
  // deletion of the large source.
  history.Clear();
  history.SetMaxSteps(TEditHistory::kMaxSteps);
  StoreEditedText(t, a, "a");  // outside any step: the history was just cleared
  for (const char* node : {"a", "g"}) {
    TStepGuard step(&history, kStepDeleteNode);
    t.Select(Find(t, node));
    DeleteNode(t);
  }
  EXPECT_EQ(history.UndoCount(), 2u);
  {
    TStepGuard step(&history, kStepDeleteNode);
    t.Select(Find(t, "r"));
    DeleteNode(t);  // 6 nodes go, 1 (s) stays
  }
  EXPECT_EQ(history.UndoCount(), 1u) << "the newest is kept though it holds more than is left";
  EXPECT_EQ(t.HeldCount(), 6u);
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(DumpTree(t), "r{b{c d} e{f}} s");
  EXPECT_EQ(windows.Count(), 2u);
  EXPECT_EQ(marks.Count(), 2u);
}

// Every turn, whatever allocation is refused, either is made whole or leaves the tree, both entry
// lists and the history exactly as they were.
TEST_F(EditHistory, ATurnThatRunsOutOfMemoryChangesNothing) {
  TTreeNode* dragged = nullptr;
  TTreeNode* dropTarget = nullptr;
  auto sel = [&](const char* text) { t.Select(Find(t, text)); };
  const struct {
    const char* name;
    std::string_view caption;
    std::function<void()> act;
  } cases[] = {
      {"delete a marked branch", kStepDeleteNode, [&] { sel("e"), DeleteNode(t); }},
      {"delete a source root", kStepDeleteNode, [&] { sel("r"), DeleteNode(t); }},
      {"delete leaves", kStepDeleteLeaves, [&] { sel("r"), DeleteLeaves(t); }},
      {"edit a text", kStepEditText, [&] { StoreEditedText(t, Find(t, "c"), "new text"); }},
      {"move out of a parent it leaves empty", kStepMove,
       [&] { MoveBranch(t, Find(t, "f"), Find(t, "a")); }},
      {"duplicate and move", kStepDuplicate,
       [&] {
         sel("b");
         DuplicateBranch(t);
         StartDrag(t, dragged, dropTarget, true, false);
         EndDrag(t, dragged, dropTarget, true, Find(t, "g"));
       }},
      {"new source", kStepNewSource, [&] { NewSourceRoot(t, windows); }},
      {"bookmark deleted", kStepDeleteBookmark, [&] { DeleteBookmark(t, marks, 0); }},
      {"bookmark moved", kStepMoveBookmark, [&] { ReplaceBookmark(t, marks, 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.Clear();
    windows.Clear();
    marks.Clear();
    Build();
    const std::string before = State();
    {
      TStepGuard step(&history, c.caption);
      c.act();
    }
    const std::string after = State();
    // Each turn with 0, 1, 2... allocations allowed, until one is made.
    for (bool back : {true, false}) {
      SCOPED_TRACE(back ? "undo" : "redo");
      const std::string from = back ? after : before, to = back ? before : after;
      bool made = false;
      for (long allowed = 0; !made && allowed < 200; ++allowed) {
        {
          TNewBudget budget(allowed);
          made = back ? history.Undo() : history.Redo();
        }
        if (made) break;
        ASSERT_EQ(State(), from) << allowed << " allocations allowed";
        ASSERT_EQ(back ? history.UndoCaption() : history.RedoCaption(), c.caption);
      }
      ASSERT_TRUE(made);
      EXPECT_EQ(State(), to);
    }
  }
}

// Replaced texts and the texts of forgotten steps are given back: the store never holds more
// than twice what the tree and the history hold, plus a few MiB; what is kept stays right.
TEST_F(EditHistory, TheTextStoreStaysWithinTwiceItsLiveTexts) {
  auto withinBound = [&] { return t.TextStoreBytes() <= 2 * t.TextBytes() + (size_t{4} << 20); };
  history.SetMinBytes(size_t{8} << 20);
  TTreeNode* a = Find(t, "a");
  std::vector<std::string> texts{std::string(a->Text())};
  for (int i = 0; i < 60; ++i) {
    texts.push_back(std::string((size_t{1} << 20) + size_t(i) * 7, char('A' + i % 26)));
    TStepGuard step(&history, kStepReplace);
    StoreEditedText(t, a, texts.back());
  }
  EXPECT_TRUE(withinBound()) << t.TextStoreBytes() << " for " << t.TextBytes();
  EXPECT_LE(history.Bytes(), size_t{10} << 20) << "the byte bound drops the oldest steps";
  EXPECT_GE(history.UndoCount(), 5u);
  for (size_t back = 1; history.Undo(); ++back)
    ASSERT_EQ(a->Text(), texts[texts.size() - 1 - back]) << "texts moved with their holders";
  while (history.Redo()) {
  }
  EXPECT_EQ(a->Text(), texts.back());

  // Sources loaded and deleted again: their nodes' texts go back as their steps are forgotten.
  for (int round = 0; round < 20; ++round) {
    {
      TStepGuard step(&history, kStepLoadSource);
      TTreeNode* root = t.AddChild(nullptr, "big.c");
      for (int line = 0; line < 2000; ++line)
        t.AddChild(root, std::string(500, char('a' + line % 26)));
    }
    {
      TStepGuard step(&history, kStepDeleteNode);
      t.Delete(t.Root(t.RootCount() - 1));
    }
    ASSERT_TRUE(withinBound()) << "round " << round << ": " << t.TextStoreBytes() << " for "
                               << t.TextBytes();
  }
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(t.Root(t.RootCount() - 1)->Count(), 2000u);
  EXPECT_EQ(t.Root(t.RootCount() - 1)->Item(1999)->Text(), std::string(500, 'a' + 1999 % 26));
}

// Closing a moved branch is one record however many of its nodes were open, and undo opens
// exactly those again.
TEST_F(EditHistory, ClosingAMovedBranchIsOneRecord) {
  TTreeNode* top = t.AddChild(Find(t, "a"), "chain");
  TTreeNode* n = top;
  for (int i = 0; i < 2000; ++i) n = t.AddChild(n, i % 2 ? "x" : "y");
  t.Expand(top, true);
  t.Collapse(Find(t, "y"), false);  // one open node left shut
  const std::string before = State();
  {
    TStepGuard step(&history, kStepMove);
    MoveBranch(t, top, Find(t, "g"));
  }
  const std::string after = State();
  EXPECT_LT(history.Bytes(), 2000 * sizeof(TTreeEdit) / 2) << "not a record per node";
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(State(), before);
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(State(), after);
}

// A node an undo leaves without children is shut: what is added inside it later stays out of
// sight, as on a node that never had children.
TEST_F(EditHistory, UndoLeavesNoNodeOpenWithoutChildren) {
  TTreeNode* a = Find(t, "a");
  t.Select(a);
  {
    TStepGuard step(&history, kStepAddInside);
    AddInside(t);
  }
  t.SetExpanded(a, true);  // the user opens it, outside any step
  ASSERT_TRUE(history.Undo());
  EXPECT_FALSE(a->Expanded());
  t.Select(a);
  AddInside(t);
  EXPECT_FALSE(a->Expanded());
}

// Nodes added under a node added in the same step are not recorded one by one; places inside
// such a branch, recorded by a later move or delete, must still come out right on redo.
TEST_F(EditHistory, BranchesMadeWithinAStepComeBackWithEverythingInPlace) {
  const struct {
    const char* name;
    std::function<void(TTreeNode* x)> act;  // x: a new, empty source root
    const char* expect;                     // the new root's branch afterwards
  } cases[] = {
      {"a copy of a branch", [&](TTreeNode* x) { CopyBranchBelow(t, Find(t, "r"), x); },
       "X{a b{c d} e{f}}"},
      {"a move in front of a new node, then a new node in front of all",
       [&](TTreeNode* x) {
         TTreeNode* y = t.AddChild(x, "y");
         t.MoveTo(Find(t, "a"), y);
         t.Insert(Find(t, "a"), "z");
       },
       "X+{z a y}"},
      {"a move between new nodes, then one more at the end",
       [&](TTreeNode* x) {
         t.AddChild(x, "y1");
         TTreeNode* y2 = t.AddChild(x, "y2");
         t.MoveTo(Find(t, "a"), y2);
         t.AddChild(x, "z");
       },
       "X+{y1 a y2 z}"},
      {"a new node deleted, then others added",
       [&](TTreeNode* x) {
         TTreeNode* y = t.AddChild(x, "y");
         t.AddChild(y, "y1");
         t.Delete(t.AddChild(x, "gone"));
         t.AddChild(y, "y2");
       },
       "X{y{y1 y2}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.Clear();
    windows.Clear();
    marks.Clear();
    Build();
    std::string before = State();
    {
      TStepGuard step(&history, kStepDuplicate);
      c.act(t.AddChild(nullptr, "X"));
    }
    std::string after = State();
    TTreeNode* x = t.Root(2);
    std::string branch;
    DumpBranchMarked(
        x, *+[](const TTreeNode* n) { return n->Expanded() ? "+" : ""; }, branch);
    EXPECT_EQ(branch, c.expect);
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(history.Undo());
      EXPECT_EQ(State(), before);
      ASSERT_TRUE(history.Redo());
      EXPECT_EQ(State(), after);
    }
  }
}

// Random commands with undos and redos in between, each state checked against the snapshot
// taken when it was first reached. A small bound makes steps fall out along the way.
// Whether the tree holds what no save has written, after a run of commands. r: an edit in source
// r; s: one in source s; R, S: a source save of r, of s; I: an image save; u, y: undo, redo;
// b: a bookmark added in r; d: source s deleted; m: a node moved from r into s; x: the tree
// put in from a recovery image; c: the history cleared.
TEST_F(EditHistory, KnowsWhetherSavesHaveWrittenTheTree) {
  struct TCase {
    const char* commands;
    bool unwritten;
  };
  const TCase cases[] = {
      {"", false},     {"r", true},      {"ru", false},    {"ruy", true},  {"rR", false},
      {"rRs", true},   {"rRsS", false},  {"rsR", true},    {"rRu", false}, {"rIu", true},
      {"rIuy", false}, {"rRrRu", true},  {"rRur", true},   {"b", true},    {"bR", true},
      {"bI", false},   {"d", true},      {"dR", true},     {"dI", false},  {"m", true},
      {"mR", true},    {"mRS", false},   {"x", true},      {"xI", false},  {"rc", true},
      {"rcI", false},  {"rRsIuu", true}, {"rsSRu", false}, {"sRu", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.commands);
    t.Clear();
    history.Clear();
    Build();
    history.MarkAllWritten();
    int edits = 0;
    auto edit = [&](TTreeNode* root) {
      TStepGuard step(&history, kStepEditText);
      t.SetText(root->GetFirstChild(), "edit" + std::to_string(++edits));
    };
    for (const char* p = c.commands; *p; ++p) {
      switch (*p) {
        case 'r':
          edit(t.Root(0));
          break;
        case 's':
          edit(t.Root(1));
          break;
        case 'R':
          history.MarkSourceWritten(t.Root(0));
          break;
        case 'S':
          history.MarkSourceWritten(t.Root(1));
          break;
        case 'I':
          history.MarkAllWritten();
          break;
        case 'u':
          ASSERT_TRUE(history.Undo());
          break;
        case 'y':
          ASSERT_TRUE(history.Redo());
          break;
        case 'x':
          history.MarkUnwritten();
          break;
        case 'c':
          history.Clear();
          break;
        case 'b': {
          TStepGuard step(&history, kStepAddBookmark);
          t.Select(t.Root(0)->GetFirstChild());
          ASSERT_NE(AddBookmark(t, marks, "z"), nullptr);
          break;
        }
        case 'd': {
          TStepGuard step(&history, kStepDeleteNode);
          t.Delete(t.Root(1));
          break;
        }
        case 'm': {
          TStepGuard step(&history, kStepMove);
          ASSERT_TRUE(t.MoveTo(t.Root(0)->GetFirstChild(), t.Root(1)->GetFirstChild()));
          break;
        }
      }
    }
    EXPECT_EQ(history.Unwritten(), c.unwritten);
  }
}

TEST_F(EditHistory, AStateDroppedByTheBoundIsWrittenByNobody) {
  history.SetMaxSteps(2);
  history.MarkAllWritten();
  for (int i = 0; i < 3; ++i) {
    TStepGuard step(&history, kStepEditText);
    t.SetText(t.Root(0)->GetFirstChild(), "edit" + std::to_string(i));
  }
  // The saved state fell out of the history: no undo reaches it any more.
  ASSERT_TRUE(history.Undo());
  ASSERT_TRUE(history.Undo());
  EXPECT_FALSE(history.CanUndo());
  EXPECT_TRUE(history.Unwritten());
}

TEST(EditHistoryRandom, UndoAndRedoMatchSnapshots) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
    TTreeNodes t;
    TMenuEntryList windows, marks;
    TEditHistory history(t, {&windows, &marks});
    history.SetMaxSteps(8);
    BuildTree(t, "r{a{b c} d} s{e f{g}}");
    AddSourceListEntry(windows, t.Root(0));
    AddSourceListEntry(windows, t.Root(1));
    auto state = [&] {
      std::string out = DumpTreeMarked(t, [&](const TTreeNode* n) {
        std::string mark = n->Expanded() ? "+" : "";
        if (n->Data()) mark += "[" + n->Data()->Caption + "]";
        if (n == t.Selected()) mark += '*';
        if (n == t.TopItem()) mark += '^';
        return mark;
      });
      for (size_t i = 0; i < windows.Count(); ++i) out += " w:" + windows.At(i)->Caption;
      for (size_t i = 0; i < marks.Count(); ++i) out += " m:" + marks.At(i)->Caption;
      for (uint32_t i = 0; i < t.Count(); ++i)
        if (t.At(i)->AbsoluteIndex() != i) out += " broken order";
      return out;
    };
    std::vector<std::string> before, after;  // per step in the history, oldest first
    int names = 0;
    for (int turn = 0; turn < 150; ++turn) {
      uint32_t what = pick(20);
      // Now and then a turn first meets too little memory: it must change nothing at all.
      auto starved = [&](bool back) -> bool {
        const std::string was = state();
        const size_t done = history.UndoCount(), undone = history.RedoCount();
        bool made;
        {
          TNewBudget budget(pick(30));
          made = back ? history.Undo() : history.Redo();
        }
        if (!made) {
          EXPECT_EQ(state(), was);
          EXPECT_EQ(history.UndoCount(), done);
          EXPECT_EQ(history.RedoCount(), undone);
        }
        return made;
      };
      if (what < 3 && history.CanUndo()) {
        if (pick(3) == 0 && starved(true)) {
          ASSERT_EQ(state(), before[history.UndoCount()]) << "undo at turn " << turn;
          continue;
        }
        history.Undo();
        ASSERT_EQ(state(), before[history.UndoCount()]) << "undo at turn " << turn;
        continue;
      }
      if (what < 5 && history.CanRedo()) {
        if (pick(3) == 0 && starved(false)) {
          ASSERT_EQ(state(), after[history.UndoCount() - 1]) << "redo at turn " << turn;
          continue;
        }
        history.Redo();
        ASSERT_EQ(state(), after[history.UndoCount() - 1]) << "redo at turn " << turn;
        continue;
      }
      if (t.Count() > 0) t.RestoreSelection(t.At(pick(t.Count())), t.At(pick(t.Count())));
      std::string was = state();
      size_t done = history.UndoCount();
      history.BeginStep("step");
      std::string name = std::to_string(++names);
      switch (what % 12) {
        case 0:
          AddBefore(t);
          break;
        case 1:
          AddAfter(t);
          break;
        case 2:
          AddInside(t);
          break;
        case 3:
          DeleteNode(t);
          break;
        case 4:
          DeleteLeaves(t);
          break;
        case 5:
          NewSourceRoot(t, windows);
          break;
        case 6:
          StoreEditedText(t, t.Selected(), "t" + name);
          break;
        case 7:
          if (t.Count()) MoveBranch(t, t.Selected(), t.At(pick(t.Count())));
          break;
        case 8:
          if (DuplicateBranch(t) && pick(2)) MoveBranch(t, t.Selected(), t.At(pick(t.Count())));
          break;
        case 9:
          AddBookmark(t, marks, "b" + name);
          break;
        case 10:
          DeleteBookmark(t, marks, marks.Count() ? int(pick(marks.Count())) : -1);
          break;
        case 11:
          ReplaceBookmark(t, marks, marks.Count() ? int(pick(marks.Count())) : -1);
          break;
      }
      if (history.EndStep()) {
        // A new step: the redo side went, and perhaps the oldest steps.
        before.resize(done);
        after.resize(done);
        before.push_back(was);
        after.push_back(state());
        size_t dropped = before.size() - history.UndoCount();
        before.erase(before.begin(), before.begin() + static_cast<long>(dropped));
        after.erase(after.begin(), after.begin() + static_cast<long>(dropped));
        ASSERT_EQ(history.RedoCount(), 0u);
      } else {
        // Refused commands change nothing that a step would hold; the selection set above is
        // put right by each step's own undo and redo.
        ASSERT_EQ(history.UndoCount(), done);
      }
      ASSERT_EQ(before.size(), history.UndoCount() + history.RedoCount());
    }
    // Everything back to the start of what is kept, and forward again.
    if (history.CanUndo()) {
      while (history.Undo()) {
      }
      ASSERT_EQ(state(), before[0]);
    }
    if (history.CanRedo()) {
      while (history.Redo()) {
      }
      ASSERT_EQ(state(), after.back());
    }
  }
}

}  // namespace
