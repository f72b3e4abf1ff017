/*
 * Drives the node editing commands against small trees written as text and compares the tree,
 * marked with its states, with an expected string afterwards. Table rows choose a command and a
 * node, and a map turns the command's name into its test and its action, so one body checks both
 * that the test agrees and that a refusal changes nothing. Separate tests cover what a string
 * can't show: observer notifications, the depth limit and the bytes of a text. For the deletes, a
 * fixture links nodes to entries of two lists and logs removals, so that tree, data slots and
 * lists are checked together.
 */
#include "editing/node_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/tree_text.h"

namespace {

// In the result + marks an expanded node, * the selected one and ^ the top item; a node with empty
// text shows as _, which is how an added node is recognised.
std::string State(TTreeNodes& nodes) {
  return DumpState(nodes);
}

std::string Captions(const TMenuEntryList& list) {
  std::string out;
  for (size_t i = 0; i < list.Count(); ++i) out += (i ? " " : "") + list.At(i)->Caption;
  return out;
}

struct Command {
  // A plain function pointer, so a lambda used here must capture nothing.
  bool (*can)(const TTreeNodes&);
  std::function<void(TTreeNodes&, TMenuEntryList&)> run;
};

// The map is built on the first call and lives until the program ends, so references into it stay
// valid. "inside" is paired with NodeSelected, not CanAddInside: the rows here stay above the
// deepest level, and the depth limit has its own test.
const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> commands = {
      {"before", {InnerNodeSelected, [](TTreeNodes& t, TMenuEntryList&) { AddBefore(t); }}},
      {"after", {InnerNodeSelected, [](TTreeNodes& t, TMenuEntryList&) { AddAfter(t); }}},
      {"inside", {NodeSelected, [](TTreeNodes& t, TMenuEntryList&) { AddInside(t); }}},
      {"leaves", {NodeSelected, [](TTreeNodes& t, TMenuEntryList&) { DeleteLeaves(t); }}},
      {"node", {NodeSelected, [](TTreeNodes& t, TMenuEntryList&) { DeleteNode(t); }}},
      {"expand", {NodeSelected, [](TTreeNodes& t, TMenuEntryList&) { ExpandBranch(t); }}},
      {"collapse", {NodeSelected, [](TTreeNodes& t, TMenuEntryList&) { CollapseBranch(t); }}},
      {"new",
       {[](const TTreeNodes&) { return true; },
        [](TTreeNodes& t, TMenuEntryList& l) { NewSourceRoot(t, l); }}},
      // The edit test, then a confirmed edit of the selected node: bytes kept as typed.
      {"edit",
       {TreeView1Editing,
        [](TTreeNodes& t, TMenuEntryList&) { StoreEditedText(t, t.Selected(), "\\x41"); }}},
  };
  return commands;
}

struct CommandCase {
  const char* command;
  const char* selected;  // "" for none
  // The result expected from the command's test before it runs.
  bool acts;
  const char* expect;  // State() afterwards
};

void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.command << " on '" << c.selected << "'";
}

class CommandTable : public testing::TestWithParam<CommandCase> {};

// Before: "r{a{b c} d} s", all collapsed; selecting a node expands its ancestors.
TEST_P(CommandTable, ActsOnlyWhenItsTestPasses) {
  const CommandCase& c = GetParam();
  TTreeNodes t;
  TMenuEntryList windows;
  BuildTree(t, "r{a{b c} d} s");
  if (*c.selected) t.Select(Find(t, c.selected));
  // at() throws for a name missing from the map, so a misspelt row fails instead of passing
  // unnoticed.
  const Command& cmd = Commands().at(c.command);
  std::string before = State(t);
  // Asked before the run, because the command itself can change the selection: deleting r leaves s
  // selected.
  EXPECT_EQ(cmd.can(t), c.acts);
  cmd.run(t, windows);
  EXPECT_EQ(State(t), c.expect);
  if (!c.acts) {
    // Guards the table itself: a refused row whose expected string differs from the starting state
    // fails here.
    EXPECT_EQ(State(t), before) << "a refused command changes nothing";
  }
}

// Rows go through no selection, a source root and inner nodes. A mark can be missing for a reason:
// expanding b gives b*^ without +, since b has no children, yet it still becomes the top item.
// After "node" the * shows the neighbour that took over the selection: d after a, c after b.
INSTANTIATE_TEST_SUITE_P(
    NodeCommands, CommandTable,
    testing::Values(CommandCase{"before", "", false, "r{a{b c} d} s"},
                    CommandCase{"before", "r", false, "r*{a{b c} d} s"},
                    CommandCase{"before", "a", true, "r+{_ a*{b c} d} s"},
                    CommandCase{"before", "b", true, "r+{a+{_ b* c} d} s"},
                    CommandCase{"after", "", false, "r{a{b c} d} s"},
                    CommandCase{"after", "r", false, "r*{a{b c} d} s"},
                    CommandCase{"after", "a", true, "r+{a*{b c} _ d} s"},
                    CommandCase{"after", "b", true, "r+{a+{b* _ c} d} s"},
                    CommandCase{"after", "c", true, "r+{a+{b c* _} d} s"},  // after the last child
                    CommandCase{"inside", "", false, "r{a{b c} d} s"},
                    CommandCase{"inside", "r", true, "r*{a{b c} d _} s"},  // stays collapsed
                    CommandCase{"inside", "a", true, "r+{a*{b c _} d} s"},
                    CommandCase{"inside", "b", true, "r+{a+{b*{_} c} d} s"},
                    CommandCase{"leaves", "", false, "r{a{b c} d} s"},
                    CommandCase{"leaves", "r", true, "r* s"},
                    CommandCase{"leaves", "a", true, "r+{a* d} s"},
                    CommandCase{"leaves", "b", true, "r+{a+{b* c} d} s"},
                    CommandCase{"node", "", false, "r{a{b c} d} s"},
                    CommandCase{"node", "r", true, "s*"},
                    CommandCase{"node", "a", true, "r+{d*} s"},
                    CommandCase{"node", "b", true, "r+{a+{c*} d} s"},
                    CommandCase{"expand", "", false, "r{a{b c} d} s"},
                    CommandCase{"expand", "r", true, "r+*^{a+{b c} d} s"},
                    CommandCase{"expand", "a", true, "r+{a+*^{b c} d} s"},
                    CommandCase{"expand", "b", true, "r+{a+{b*^ c} d} s"},
                    CommandCase{"collapse", "", false, "r{a{b c} d} s"},
                    CommandCase{"collapse", "r", true, "r*^{a{b c} d} s"},
                    CommandCase{"collapse", "a", true, "r+{a*^{b c} d} s"},
                    CommandCase{"collapse", "b", true, "r+{a+{b*^ c} d} s"},
                    CommandCase{"new", "", true, "r{a{b c} d} s New source*"},
                    CommandCase{"new", "r", true, "r{a{b c} d} s New source*"},
                    CommandCase{"new", "b", true, "r+{a+{b c} d} s New source*"},
                    CommandCase{"edit", "", false, "r{a{b c} d} s"},
                    CommandCase{"edit", "r", false, "r*{a{b c} d} s"},
                    CommandCase{"edit", "a", true, "r+{\\x41*{b c} d} s"},
                    CommandCase{"edit", "b", true, "r+{a+{\\x41* c} d} s"}));

// A node at the deepest level the tree holds (lowered here) takes no child.
TEST(NodeCommands, NothingGoesInsideANodeAtTheDeepestLevel) {
  TTreeNodes t;
  t.SetMaxLevel(2);
  BuildTree(t, "r{a{b}}");
  t.Select(Find(t, "b"));
  // Levels count from 0 at the source root, so b is at level 2 and 2 < 2 refuses; a at level 1
  // passes and its new child lands exactly on the limit.
  EXPECT_FALSE(CanAddInside(t));
  EXPECT_EQ(AddInside(t), nullptr);
  EXPECT_EQ(DumpTree(t), "r{a{b}}");
  t.Select(Find(t, "a"));
  EXPECT_TRUE(CanAddInside(t));
  EXPECT_NE(AddInside(t), nullptr);
}

TEST(NodeCommands, ExpandAndCollapseTouchOnlyTheBranchInOneUpdate) {
  struct Counter : TTreeObserver {
    int resets = 0, single = 0;
    void EndReset() override { ++resets; }
    void ExpandedChanged(TTreeNode*) override { ++single; }
    void TopItemChanged() override { ++single; }
  } seen;
  TTreeNodes t;
  BuildTree(t, "r{a{b{c} d{e}} f{g}} s{h}");
  t.Select(Find(t, "a"));
  // Attached after the selection, so that expanding r to show a stays out of the counts.
  t.AddObserver(&seen);
  ASSERT_TRUE(ExpandBranch(t));
  EXPECT_EQ(State(t), "r+{a+*^{b+{c} d+{e}} f{g}} s{h}");
  EXPECT_EQ(seen.resets, 1);
  EXPECT_EQ(seen.single, 0) << "a view is told once, by the reset";
  t.Expand(t.Root(0), true);
  t.Select(Find(t, "b"));
  // Moves the top item away from the branch, so the ^ on b below can come only from
  // CollapseBranch.
  t.SetTopItem(t.Root(1));
  ASSERT_TRUE(CollapseBranch(t));
  EXPECT_EQ(State(t), "r+{a+{b*^{c} d+{e}} f+{g}} s{h}");
  ASSERT_TRUE(CollapseBranch(t));  // twice: no change but the top item, told again
  // One reset from ExpandBranch and one from each CollapseBranch; the direct calls in between add
  // none.
  EXPECT_EQ(seen.resets, 3);
  t.RemoveObserver(&seen);
}

// Releases are told while the entry is still in its list, so an observer can find it by index.
struct ReleaseLog : TMenuEntryObserver {
  std::string gone;
  void EntryRemoved(TMenuEntryList* list, size_t i) override { gone += list->At(i)->Caption + " "; }
};

// r{a{b c} d} s{e}: r and s listed under "&Окна"; a, c, d, e bookmarked.
class DeleteWithEntries : public testing::Test {
 protected:
  void SetUp() override {
    BuildTree(t, "r{a{b c} d} s{e}");
    AddSourceListEntry(windows, t.Root(0));
    AddSourceListEntry(windows, t.Root(1));
    // The & keeps bookmark captions apart from the source captions r and s in the shared log. The
    // bookmarks stand in the order a, c, d, e, while b has no entry.
    for (const char* name : {"a", "c", "d", "e"})
      Find(t, name)->SetData(bookmarks.Append(std::string("&") + name));
    windows.SetObserver(&log);
    bookmarks.SetObserver(&log);
  }
  void Select(const char* name) { t.Select(Find(t, name)); }
  TTreeNodes t;
  TMenuEntryList windows, bookmarks;
  ReleaseLog log;
};

TEST(WholeTree, ExpandsOrCollapsesEverythingAndShowsTheFirstNode) {
  TTreeNodes t;
  BuildTree(t, "r{a{b} c} s{d}");
  t.Select(Find(t, "d"));
  SetWholeTreeExpanded(t, true);
  EXPECT_TRUE(t.Root(0)->Expanded() && Find(t, "a")->Expanded() && t.Root(1)->Expanded());
  EXPECT_EQ(t.Selected(), t.Root(0));
  EXPECT_EQ(t.TopItem(), t.Root(0));
  t.Select(Find(t, "b"));
  SetWholeTreeExpanded(t, false);
  EXPECT_FALSE(t.Root(0)->Expanded() || Find(t, "a")->Expanded() || t.Root(1)->Expanded());
  EXPECT_EQ(t.Selected(), t.Root(0));
  TTreeNodes empty;
  // With no first node there is nothing to select, and the call must still return normally.
  SetWholeTreeExpanded(empty, true);
  EXPECT_EQ(empty.Selected(), nullptr);
}

TEST_F(DeleteWithEntries, NodeReleasesExactlyItsBranch) {
  Select("a");
  ASSERT_TRUE(DeleteNode(t));
  EXPECT_EQ(DumpTree(t), "r{d} s{e}");
  // The walk gathers a before c, but the entries leave their list in the opposite order.
  EXPECT_EQ(log.gone, "&c &a ");
  EXPECT_EQ(Captions(windows), "r s");
  EXPECT_EQ(Captions(bookmarks), "&d &e");
  // The entry of d moved from index 2 to 0, and the node's pointer must still lead to it.
  EXPECT_EQ(Find(t, "d")->Data(), bookmarks.At(0));
  EXPECT_EQ(t.Root(0)->Data(), windows.At(0));
}

TEST_F(DeleteWithEntries, NodeOnASourceRootTakesItsEntryAndBookmarks) {
  Select("r");
  ASSERT_TRUE(DeleteNode(t));
  EXPECT_EQ(DumpTree(t), "s{e}");
  EXPECT_EQ(Captions(windows), "s");
  EXPECT_EQ(Captions(bookmarks), "&e");
  EXPECT_EQ(t.Selected(), t.Root(0));
}

// The release step starts at the selected node itself, so r loses its own entry although only its
// children are deleted.
TEST_F(DeleteWithEntries, LeavesOnASourceRootUnlistsIt) {
  Select("r");
  ASSERT_TRUE(DeleteLeaves(t));
  EXPECT_EQ(DumpTree(t), "r s{e}");
  EXPECT_EQ(t.Selected(), t.Root(0));
  EXPECT_EQ(t.Root(0)->Data(), nullptr);
  EXPECT_EQ(Captions(windows), "s");
  EXPECT_EQ(Captions(bookmarks), "&e");
  // Root index and list index part here: s is still the second root but now the first entry.
  EXPECT_EQ(t.Root(1)->Data(), windows.At(0));
  EXPECT_EQ(Find(t, "e")->Data(), bookmarks.At(0));
}

TEST_F(DeleteWithEntries, LeavesOnABookmarkedLeafOnlyDropsItsBookmark) {
  Select("c");
  ASSERT_TRUE(DeleteLeaves(t));
  EXPECT_EQ(DumpTree(t), "r{a{b c} d} s{e}");
  EXPECT_EQ(Find(t, "c")->Data(), nullptr);
  EXPECT_EQ(log.gone, "&c ");
  EXPECT_EQ(Captions(bookmarks), "&a &d &e");
  EXPECT_EQ(Captions(windows), "r s");
}

TEST_F(DeleteWithEntries, NodeUntilEmptyEmptiesBothLists) {
  Select("b");
  // Each successful delete takes at least one of the seven nodes, so the loop ends well below 20
  // as long as a neighbour is selected each time; the bound stops a delete that reports success
  // without removing anything.
  int presses = 0;
  while (DeleteNode(t)) ASSERT_LT(++presses, 20);
  EXPECT_EQ(t.Count(), 0u);
  EXPECT_EQ(t.Selected(), nullptr);
  EXPECT_EQ(windows.Count(), 0u);
  EXPECT_EQ(bookmarks.Count(), 0u);
  // Nothing is left to select, so the command refuses.
  EXPECT_FALSE(DeleteLeaves(t));
  // The tree is usable again afterwards.
  ASSERT_NE(NewSourceRoot(t, windows), nullptr);
  EXPECT_EQ(DumpTree(t), "New source");
}

TEST(NodeCommands, NewSourceRootIsListedAndSelected) {
  TTreeNodes t;
  TMenuEntryList windows;
  TTreeNode* first = NewSourceRoot(t, windows);
  BuildTree(t, "x{y}");
  t.Select(Find(t, "y"));
  TTreeNode* second = NewSourceRoot(t, windows);
  EXPECT_EQ(DumpTree(t), "New source x{y} New source");
  EXPECT_EQ(t.Selected(), second);
  // BuildTree lists nothing, so x has no entry: the second new root is third in the tree but
  // second in the list.
  ASSERT_EQ(windows.Count(), 2u);
  EXPECT_EQ(first->Data(), windows.At(0));
  EXPECT_EQ(second->Data(), windows.At(1));
  EXPECT_EQ(windows.At(1)->Caption, "New source");
  EXPECT_EQ(windows.At(1)->Name, "MItem");
}

TEST(NodeCommands, StoredTextKeepsEveryByte) {
  TTreeNodes t;
  BuildTree(t, "r{a}");
  std::string bytes;
  // Includes the zero byte, which would cut the text short if it were handled as a C string.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  EXPECT_TRUE(StoreEditedText(t, Find(t, "a"), bytes));
  EXPECT_EQ(t.Root(0)->Item(0)->Text(), bytes);
  EXPECT_TRUE(StoreEditedText(t, t.Root(0)->Item(0), ""));
  EXPECT_EQ(t.Root(0)->Item(0)->Text(), "");
  EXPECT_FALSE(StoreEditedText(t, t.Root(0), "x")) << "a source root keeps its text";
  EXPECT_FALSE(StoreEditedText(t, nullptr, "x"));
  // The braces show that the child is still there with its empty text.
  EXPECT_EQ(DumpTree(t), "r{}");
}

}  // namespace
