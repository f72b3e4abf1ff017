#include "platform/tree_nodes.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "tests/address_sanitizer.h"
#include "tests/big_block_budget.h"
#include "tests/tree_text.h"

namespace {

std::string PreOrder(TTreeNodes& nodes) {
  std::string out;
  for (uint32_t i = 0; i < nodes.Count(); ++i) {
    TTreeNode* n = nodes.At(i);
    EXPECT_EQ(n->AbsoluteIndex(), i);
    out += std::string(n->Text()) + std::to_string(n->Level()) + ' ';
  }
  return out;
}

// Nodes added as a load adds them keep ids in pre-order; a child added anywhere else (here
// under a node left behind, whose list still has room) must not be taken for one of them.
TEST(TreeNodes, AChildOffTheRightSpineLandsInsideThePreOrder) {
  TTreeNodes t;
  BuildTree(t, "r{a{x} b{y}}");
  t.AddChild(Find(t, "y"), "w");  // the way a load goes on
  t.AddChild(Find(t, "a"), "z");
  EXPECT_EQ(PreOrder(t), "r0 a1 x2 z2 b1 y2 w3 ");
}

TEST(TreeNodes, AddingKeepsOrderLevelsAndRows) {
  TTreeNodes t;
  BuildTree(t, "r{a{b c} d} s");
  EXPECT_EQ(DumpTree(t), "r{a{b c} d} s");
  EXPECT_EQ(PreOrder(t), "r0 a1 b2 c2 d1 s0 ");
  TTreeNode* a = Find(t, "a");
  t.Insert(a, "x");
  t.Add(a, "y");
  t.AddChild(Find(t, "c"), "z");
  t.Insert(t.Root(0), "q");
  EXPECT_EQ(DumpTree(t), "q r{x a{b c{z}} d y} s");
  EXPECT_EQ(PreOrder(t), "q0 r0 x1 a1 b2 c2 z3 d1 y1 s0 ");
  EXPECT_EQ(a->Index(), 1u);
  EXPECT_EQ(a->GetPrevSibling()->Text(), "x");
  EXPECT_EQ(a->GetNextSibling()->Text(), "d");
  EXPECT_FALSE(Find(t, "c")->Expanded()) << "adding a child expands nothing";
  EXPECT_EQ(t.At(t.Count()), nullptr);
}

TEST(TreeNodes, EmptyTree) {
  TTreeNodes t;
  EXPECT_EQ(t.Count(), 0u);
  EXPECT_EQ(t.At(0), nullptr);
  EXPECT_EQ(t.Selected(), nullptr);
  EXPECT_EQ(t.SelectedSourceRoot(), nullptr);
  t.FullExpand();
  t.Delete(nullptr);
  EXPECT_EQ(DumpTree(t), "");
}

struct DeleteCase {
  const char* tree;
  const char* deleted;
  const char* selected;  // before the delete
  const char* expectTree;
  const char* expectSelected;  // "" for none
};

void PrintTo(const DeleteCase& c, std::ostream* os) {
  *os << c.tree << " - " << c.deleted;
}

class DeleteTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteTest, SelectionMovesToANeighbour) {
  const DeleteCase& c = GetParam();
  TTreeNodes t;
  BuildTree(t, c.tree);
  t.Select(Find(t, c.selected));
  t.Delete(Find(t, c.deleted));
  EXPECT_EQ(DumpTree(t), c.expectTree);
  EXPECT_EQ(t.Selected() ? std::string(t.Selected()->Text()) : "", c.expectSelected);
  PreOrder(t);  // indices stay consistent
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteTest,
                         ::testing::Values(
                             // selected node goes: next sibling, else previous, else parent
                             DeleteCase{"r{a b c}", "b", "b", "r{a c}", "c"},
                             DeleteCase{"r{a b c}", "c", "c", "r{a b}", "b"},
                             DeleteCase{"r{a{b}}", "b", "b", "r{a}", "a"},
                             // selection inside the deleted branch
                             DeleteCase{"r{a{b{c}} d}", "a", "c", "r{d}", "d"},
                             // selection elsewhere stays
                             DeleteCase{"r{a b} s", "r", "s", "s", "s"},
                             // last node: nothing selected
                             DeleteCase{"r{a}", "r", "a", "", ""},
                             DeleteCase{"r s", "r", "r", "s", "s"}));

TEST(TreeNodes, DeleteChildrenCollapsesAndReselects) {
  TTreeNodes t;
  BuildTree(t, "r{a{b c} d}");
  TTreeNode* a = Find(t, "a");
  t.Expand(a, false);
  t.Select(Find(t, "c"));
  t.DeleteChildren(a);
  EXPECT_EQ(DumpTree(t), "r{a d}");
  EXPECT_FALSE(a->Expanded());
  EXPECT_EQ(t.Selected(), a);
  EXPECT_EQ(PreOrder(t), "r0 a1 d1 ");
}

struct MoveCase {
  const char* tree;
  const char* node;
  const char* target;
  bool accepted;
  const char* expect;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.tree << " " << c.node << "->" << c.target;
}

class MoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTest, BranchGoesBeforeTarget) {
  const MoveCase& c = GetParam();
  TTreeNodes t;
  BuildTree(t, c.tree);
  t.FullExpand();
  TTreeNode* n = Find(t, c.node);
  TTreeNode* target = Find(t, c.target);
  EXPECT_EQ(t.MoveTo(n, target), c.accepted);
  EXPECT_EQ(DumpTree(t), c.expect);
  PreOrder(t);
  if (c.accepted) {
    for (uint32_t i = 0; i < t.Count(); ++i)
      if (n->IsAncestorOf(t.At(i))) {
        EXPECT_FALSE(t.At(i)->Expanded()) << "moved branch arrives collapsed";
      }
    if (target->Parent()) {
      EXPECT_TRUE(target->Parent()->Expanded());
    }
    EXPECT_EQ(n->Level(), target->Level());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveTest,
    ::testing::Values(MoveCase{"r{a b c}", "c", "a", true, "r{c a b}"},
                      MoveCase{"r{a b c}", "a", "c", true, "r{b a c}"},
                      // already the previous sibling: stays
                      MoveCase{"r{a b c}", "a", "b", true, "r{a b c}"},
                      // into its own branch or onto itself: refused
                      MoveCase{"r{a{b{c}} d}", "a", "c", false, "r{a{b{c}} d}"},
                      MoveCase{"r{a b}", "a", "a", false, "r{a b}"},
                      // to another parent and another source, levels follow
                      MoveCase{"r{a{x{y}} b{c}} s{d}", "x", "c", true, "r{a b{x{y} c}} s{d}"},
                      MoveCase{"r{a{b}} s{d}", "a", "d", true, "r s{a{b} d}"}));

TEST(TreeNodes, MoveInFrontOfItsNextSiblingChangesNothing) {
  TTreeNodes t;
  BuildTree(t, "r{a{b{c}} d} s{e}");
  t.FullExpand();
  t.Collapse(t.Root(1), false);
  ASSERT_TRUE(t.MoveTo(Find(t, "a"), Find(t, "d")));
  EXPECT_EQ(DumpState(t), "r+{a+{b+{c}} d} s{e}");
}

// Levels are stored in 24 bits: no move may take a node below the deepest level, which a
// test lowers instead of nesting sixteen million levels.
TEST(TreeNodes, MoveDeeperThanTheLevelsHoldIsRefused) {
  TTreeNodes t;
  t.SetMaxLevel(3);
  BuildTree(t, "r{a{b{c}} d{e{f}}}");
  t.FullExpand();
  EXPECT_FALSE(t.MoveTo(Find(t, "e"), Find(t, "c")));  // f would land at level 4
  EXPECT_EQ(DumpTree(t), "r{a{b{c}} d{e{f}}}");
  EXPECT_TRUE(t.MoveTo(Find(t, "f"), Find(t, "c")));  // a leaf fits at level 3
  EXPECT_EQ(DumpTree(t), "r{a{b{f c}} d{e}}");
  EXPECT_TRUE(t.MoveTo(Find(t, "b"), Find(t, "e")));  // the same depth
  EXPECT_EQ(PreOrder(t), "r0 a1 d1 b2 f3 c3 e2 ");
}

TEST(TreeNodes, OldParentLeftEmptyIsCollapsed) {
  TTreeNodes t;
  BuildTree(t, "r{a{b} c}");
  TTreeNode* a = Find(t, "a");
  t.Expand(a, false);
  ASSERT_TRUE(t.MoveTo(Find(t, "b"), Find(t, "c")));
  EXPECT_FALSE(a->HasChildren());
  EXPECT_FALSE(a->Expanded());
}

// A moved branch is closed whole, but a view hears of its top alone: what lies below is out of
// sight once the top is closed.
TEST(TreeNodes, AMovedOpenBranchIsOneNotice) {
  struct TCollapses : TTreeObserver {
    std::string heard;
    void ExpandedChanged(TTreeNode* n) override { heard += std::string(n->Text()) + ' '; }
  } observer;
  TTreeNodes t;
  BuildTree(t, "r{a{b{c{d}} e} f{g}}");
  t.FullExpand();
  t.AddObserver(&observer);
  ASSERT_TRUE(t.MoveTo(Find(t, "b"), Find(t, "g")));
  EXPECT_EQ(observer.heard, "b ");
  for (const char* closed : {"b", "c"}) EXPECT_FALSE(Find(t, closed)->Expanded()) << closed;
  t.RemoveObserver(&observer);
}

// The text store takes address space as its texts need it: under a limit on address space far
// below what a large reservation would take, a tree still stores well over its first range, and
// texts stored from views of moved texts come out whole.
TEST(TreeNodes, TextsGrowWithinALimitOnAddressSpace) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer takes terabytes of address space";
  const pid_t child = ::fork();
  if (child == 0) {
    rlimit limit{size_t{1} << 30, size_t{1} << 30};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
    TTreeNodes t;
    TTreeNode* root = t.AddChild(nullptr, "root");
    bool right = true;
    for (int i = 0; i < 150; ++i) {  // 300 MB: the range moves three times
      TTreeNode* text = t.AddChild(root, std::string((size_t{1} << 20) + i, char('a' + i % 26)));
      TTreeNode* copy = t.AddChild(root, text->Text());  // from a view into the store itself
      right = right && copy->Text() == text->Text();
    }
    right = right && root->Count() == 300 && root->Item(0)->Text()[0] == 'a';
    ::_exit(right ? 0 : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TreeNodes, SelectAndTopItemExpandAncestors) {
  TTreeNodes t;
  BuildTree(t, "r{a{b{c}}} s");
  TTreeNode* c = Find(t, "c");
  t.Select(c);
  EXPECT_TRUE(c->IsVisible());
  EXPECT_EQ(t.SelectedSourceRoot(), t.Root(0));
  t.FullCollapse();
  EXPECT_FALSE(c->IsVisible());
  t.SetTopItem(c);
  EXPECT_TRUE(c->IsVisible());
  EXPECT_EQ(t.TopItem(), c);
  t.Select(t.Root(1));
  EXPECT_EQ(t.SelectedSourceRoot(), t.Root(1));
}

TEST(TreeNodes, ExpandCollapseRecursion) {
  TTreeNodes t;
  BuildTree(t, "r{a{b{c}} d{e}}");
  TTreeNode* a = Find(t, "a");
  t.Expand(a, true);
  EXPECT_TRUE(a->Expanded());
  EXPECT_TRUE(Find(t, "b")->Expanded());
  EXPECT_FALSE(Find(t, "c")->Expanded()) << "a leaf is never expanded";
  EXPECT_FALSE(Find(t, "d")->Expanded());
  t.FullExpand();
  EXPECT_TRUE(Find(t, "d")->Expanded());
  t.Collapse(t.Root(0), true);
  for (uint32_t i = 0; i < t.Count(); ++i) EXPECT_FALSE(t.At(i)->Expanded());
}

// Records what observers hear, to check that a bulk update is one reset.
struct Recorder : TTreeObserver {
  std::string log;
  void NodeInserted(TTreeNode*) override { log += "i"; }
  void NodesRemoved(TTreeNode*) override { log += "r"; }
  void NodeMoved(TTreeNode*) override { log += "m"; }
  void BeginReset() override { log += "["; }
  void EndReset() override { log += "]"; }
};

TEST(TreeNodes, BulkUpdateIsOneReset) {
  TTreeNodes t;
  Recorder rec;
  t.AddObserver(&rec);
  BuildTree(t, "r{a b}");
  t.BeginUpdate();
  t.BeginUpdate();
  t.AddChild(t.Root(0), "c");
  t.Delete(Find(t, "a"));
  t.EndUpdate();
  t.MoveTo(Find(t, "c"), Find(t, "b"));
  t.EndUpdate();
  t.MoveTo(Find(t, "b"), Find(t, "c"));
  EXPECT_EQ(rec.log, "iii[]m");
  t.RemoveObserver(&rec);
}

TEST(TreeNodes, BulkUpdateGuardClosesOnEveryWayOut) {
  TTreeNodes t;
  Recorder rec;
  t.AddObserver(&rec);
  try {
    TTreeUpdate update(t);
    t.AddChild(nullptr, "r");
    throw std::runtime_error("cut short");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(t.Updating());
  EXPECT_EQ(rec.log, "[]");
  t.RemoveObserver(&rec);
}

// An observer that outlives the tree (a view destroyed after its window's tree) is told, so it
// never touches the freed tree.
TEST(TreeNodes, ObserversHearThatTheTreeGoes) {
  struct TLeaver : TTreeObserver {
    TTreeNodes* nodes = nullptr;
    void TreeDestroyed() override { nodes = nullptr; }
  } leaver;
  auto t = std::make_unique<TTreeNodes>();
  leaver.nodes = t.get();
  t->AddObserver(&leaver);
  t.reset();
  EXPECT_EQ(leaver.nodes, nullptr);
}

// Memory refused at any of the tree's big allocations (nodes, texts, child lists) part way
// through many additions: the adding node is not there, every earlier one is, and the tree
// goes on working once memory is back.
TEST(TreeNodes, RefusedMemoryLeavesTheTreeAsBeforeTheFailedAddition) {
  constexpr uint32_t kAdds = 300000;  // more than one block of each store
  bool allFitted = false;
  for (long budget = 0; !allFitted; ++budget) {
    SCOPED_TRACE(budget);
    TTreeNodes t;
    BuildTree(t, "r{a b}");
    std::vector<TTreeNode*> added{t.Root(0)};
    TBigBlockBudget limit(budget);
    allFitted = true;
    try {
      for (uint32_t i = 1; i <= kAdds; ++i) {
        TTreeNode* parent = added[(i - 1) / 2];
        // Half are appended, half go in front of the first child: both ways of adding.
        TTreeNode* first = parent->GetFirstChild();
        added.push_back(i % 2 && first ? t.Insert(first, "node text") : t.AddChild(parent, "n"));
      }
    } catch (const std::bad_alloc&) {
      allFitted = false;
    }
    SetBigBlockBudget(-1);
    ASSERT_EQ(t.Count(), 3 + added.size() - 1);
    uint32_t reached = 0;
    std::vector<TTreeNode*> todo;
    for (uint32_t i = 0; i < t.RootCount(); ++i) todo.push_back(t.Root(i));
    while (!todo.empty()) {
      TTreeNode* n = todo.back();
      todo.pop_back();
      ++reached;
      for (uint32_t i = 0; i < n->Count(); ++i) todo.push_back(n->Item(i));
    }
    EXPECT_EQ(reached, t.Count());
    for (uint32_t i = 0; i < t.Count(); i += 997) {
      TTreeNode* n = t.At(i);
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(n->AbsoluteIndex(), i);
    }
    TTreeNode* more = t.AddChild(nullptr, "more");
    EXPECT_EQ(t.At(t.Count() - 1), more);
    EXPECT_EQ(t.Count(), 3 + added.size());
    ASSERT_LT(budget, 100) << "the additions never fitted";
  }
}

// A load cut short gives back what it took: the nodes' and texts' storage, the deleted slots
// taken before it kept for reuse.
TEST(TreeNodes, StorageTakenSinceAMarkIsGivenBack) {
  TTreeNodes t;
  BuildTree(t, "r{a b c}");
  t.Delete(Find(t, "b"));  // a free slot below the mark
  size_t before = t.MemoryUsage();
  TTreeNodes::TStoreMark mark = t.StoreMark();
  TTreeNode* load = t.AddChild(nullptr, "load");
  const std::string line(100, 'x');
  for (int i = 0; i < 200000; ++i)
    t.AddChild(i % 2 && load->HasChildren() ? load->Item(0) : load, line);
  t.AddChild(load, std::string(1 << 20, 'y'));  // a text in a block of its own
  ASSERT_GT(t.MemoryUsage(), before + (size_t{20} << 20));
  t.Delete(load);
  t.GiveBackSince(mark);
  EXPECT_LT(t.MemoryUsage(), before + (size_t{4} << 20)) << "only child-list blocks stay";
  EXPECT_EQ(DumpTree(t), "r{a c}");
  BuildTree(t, "s{d e}");
  EXPECT_EQ(DumpTree(t), "r{a c} s{d e}");
  EXPECT_EQ(PreOrder(t), "r0 a1 c1 s0 d1 e1 ");
  EXPECT_EQ(Find(t, "a")->Text(), "a");

  // A tree left empty has given everything back already.
  TTreeNodes empty;
  mark = empty.StoreMark();
  empty.AddChild(nullptr, line);
  empty.Delete(empty.Root(0));
  empty.GiveBackSince(mark);
  BuildTree(empty, "q");
  EXPECT_EQ(DumpTree(empty), "q");
}

TEST(TreeNodes, TextsAndDataSlotsSurviveMovesAndReuse) {
  TTreeNodes t;
  BuildTree(t, "r{a b}");
  TTreeNode* a = Find(t, "a");
  int marker;
  a->SetData(reinterpret_cast<TMenuEntry*>(&marker));
  t.SetText(a, std::string(300, 'x'));
  t.MoveTo(a, nullptr);  // no target: refused
  t.MoveTo(Find(t, "b"), a);
  EXPECT_EQ(a->Text(), std::string(300, 'x'));
  EXPECT_EQ(a->Data(), reinterpret_cast<TMenuEntry*>(&marker));
  t.Delete(Find(t, "b"));
  TTreeNode* fresh = t.AddChild(t.Root(0), "n");  // reuses the freed slot
  EXPECT_EQ(fresh->Data(), nullptr);
  EXPECT_EQ(fresh->Text(), "n");
}

// An omitted node stays so through moves and while its text is the one it was marked with;
// a node that reuses its slot is an ordinary one, and so is everything after Clear.
TEST(TreeNodes, OmittedWhileItKeepsItsText) {
  TTreeNodes t;
  BuildTree(t, "r{a m{c} m}");
  TTreeNode* m = Find(t, "m");
  TTreeNode* other = m->GetNextSibling();
  EXPECT_FALSE(t.Omitted(m));
  t.SetOmitted(m);
  EXPECT_TRUE(t.Omitted(m));
  EXPECT_FALSE(t.Omitted(other)) << "the same text, never marked";
  EXPECT_FALSE(t.Omitted(Find(t, "c")));
  t.MoveTo(m, Find(t, "a"));
  EXPECT_TRUE(t.Omitted(m));
  t.SetText(m, "edited");
  EXPECT_FALSE(t.Omitted(m));
  t.SetText(m, "m");  // as an undo of the edit leaves it
  EXPECT_TRUE(t.Omitted(m));
  t.Delete(m);
  TTreeNode* fresh = t.AddChild(t.Root(0), "m");  // reuses a freed slot
  EXPECT_FALSE(t.Omitted(fresh));
  t.SetOmitted(fresh);
  t.Clear();
  BuildTree(t, "r{m}");
  EXPECT_FALSE(t.Omitted(Find(t, "m")));
}

// Texts are stored behind their length: lengths around the steps of that prefix, and texts big
// enough for a block of their own, come back whole, before and after replacing.
TEST(TreeNodes, TextsOfEveryLengthComeBack) {
  TTreeNodes t;
  std::vector<std::string> texts;
  for (size_t len : {size_t{1}, size_t{127}, size_t{128}, size_t{16383}, size_t{16384},
                     size_t{300000}, size_t{3} << 20}) {
    std::string text(len, 'a');
    text.back() = 'z';
    texts.push_back(text);
    t.AddChild(nullptr, text);
  }
  for (uint32_t i = 0; i < texts.size(); ++i) EXPECT_EQ(t.Root(i)->Text(), texts[i]);
  t.SetText(t.Root(0), texts[3]);
  t.SetText(t.Root(3), "");
  EXPECT_EQ(t.Root(0)->Text(), texts[3]);
  EXPECT_EQ(t.Root(3)->Text(), "");
  EXPECT_EQ(t.Root(6)->Text(), texts[6]);
}

// Empty texts are handed to memchr/memcpy, which must never get a null pointer.
// Texts just over the size that is stored apart cost about their size, not a 2 MiB block each.
TEST(TreeNodes, LongTextsCostTheirSize) {
  TTreeNodes t;
  const std::string text(300 * 1024, 'x');
  TTreeNode* root = t.AddChild(nullptr, "r");
  const size_t before = t.MemoryUsage();
  for (int i = 0; i < 20; ++i) t.AddChild(root, text);
  EXPECT_LT(t.MemoryUsage() - before, 20 * text.size() * 11 / 10);
  EXPECT_EQ(t.At(20)->Text(), text);
}

TEST(TreeNodes, EmptyTextHasData) {
  TTreeNodes t;
  TTreeNode* added = t.AddChild(nullptr, "");
  TTreeNode* emptied = t.AddChild(nullptr, "x");
  t.SetText(emptied, "");
  for (TTreeNode* n : {added, emptied}) {
    EXPECT_TRUE(n->Text().empty());
    EXPECT_NE(n->Text().data(), nullptr);
  }
}

// Every link of the tree against a pre-order walk over children lists: absolute indices,
// levels, rows, parents, counts.
void ExpectConsistent(TTreeNodes& t) {
  std::vector<TTreeNode*> walk;
  std::vector<TTreeNode*> stack;
  for (uint32_t i = t.RootCount(); i-- > 0;) stack.push_back(t.Root(i));
  while (!stack.empty()) {
    TTreeNode* n = stack.back();
    stack.pop_back();
    walk.push_back(n);
    for (uint32_t i = n->Count(); i-- > 0;) {
      ASSERT_EQ(n->Item(i)->Parent(), n);
      ASSERT_EQ(n->Item(i)->Index(), i);
      ASSERT_EQ(n->Item(i)->Level(), n->Level() + 1);
      stack.push_back(n->Item(i));
    }
  }
  ASSERT_EQ(walk.size(), t.Count());
  // Before anything numbers the tree again: the order as the paths give it.
  for (uint32_t i = 0; i + 1 < walk.size(); ++i) {
    for (uint32_t j : {i + 1, i + 1 + (i * 7919) % uint32_t(walk.size() - i - 1)}) {
      ASSERT_TRUE(t.Precedes(walk[i], walk[j])) << i << " before " << j;
      ASSERT_FALSE(t.Precedes(walk[j], walk[i])) << j << " after " << i;
    }
  }
  for (uint32_t i = 0; i < walk.size(); ++i) {
    ASSERT_EQ(t.At(i), walk[i]) << "at " << i;
    ASSERT_EQ(walk[i]->AbsoluteIndex(), i);
  }
}

// Nodes deeper than paths are compared by are ordered by the index, numbered again at need.
TEST(TreeNodes, DeepNodesAreOrderedToo) {
  TTreeNodes t;
  TTreeNode* first = t.AddChild(nullptr, "first");
  TTreeNode* deep = first;
  for (uint32_t i = 0; i <= TTreeNodes::kPathLevels; ++i) deep = t.AddChild(deep, "d");
  TTreeNode* later = t.AddChild(first, "later");
  t.Insert(first, "front");  // the order index is stale now
  EXPECT_TRUE(t.Precedes(deep, later));
  EXPECT_FALSE(t.Precedes(later, deep));
  EXPECT_TRUE(t.Precedes(first, deep));
  EXPECT_FALSE(t.Precedes(deep, deep));
}

// Loads append at the end of the pre-order, edits anywhere; the order and the links must stay
// right through any mix, including freed slots taken again.
TEST(TreeNodes, RandomEditsKeepTheTreeConsistent) {
  std::mt19937 random(3);
  TTreeNodes t;
  TTreeNode* last = nullptr;  // the latest node added by a "load"
  for (int step = 0; step < 3000; ++step) {
    uint32_t count = t.Count();
    TTreeNode* any = count ? t.At(random() % count) : nullptr;
    TTreeNode* other = count ? t.At(random() % count) : nullptr;
    switch (random() % 10) {
      case 0:
      case 1:
      case 2:  // as a load does: under the latest node or one of its ancestors
        for (int up = random() % 3; last && up > 0; --up) last = last->Parent();
        last = t.AddChild(last, "l");
        break;
      case 3:
        t.AddChild(any, "c");
        break;
      case 4:
        if (any) t.Insert(any, "i");
        break;
      case 5:
        if (count > 40 || random() % 4 == 0) {
          t.Delete(any);
          last = nullptr;
        }
        break;
      case 6:
        if (any && other) t.MoveTo(any, other);
        break;
      case 7:
        if (random() % 4 == 0) {
          t.DeleteChildren(any);
          last = nullptr;
        }
        break;
      case 8:
        t.Add(nullptr, "root");
        break;
      case 9:
        if (any) t.AbsoluteIndexOf(any);  // orders rebuilt at odd moments
        break;
    }
    ExpectConsistent(t);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
