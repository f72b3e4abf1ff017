/*
 * Tests the bookmark functions on a small real tree, without the dialog. The fixture builds the
 * tree with two bookmarks and turns tree, selection and list into one string, so a single
 * comparison shows both the intended change and anything disturbed beside it. Refused calls and
 * node deletions run as parameter tables over that fixture, while adding, moving and looking up a
 * bookmark's node have tests of their own.
 */
#include "editing/bookmarks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editing/entry_holder.h"
#include "editing/node_commands.h"
#include "tests/tree_text.h"

namespace {

class Bookmarks : public testing::Test {
 protected:
  // r{a b{c d} e} s: r and s listed as sources; "&x" on c and "y" on e.
  void SetUp() override {
    BuildTree(t, "r{a b{c d} e} s");
    // Fills the root's data slot with an entry of windows, so the roots' slots are taken by
    // something other than a bookmark.
    AddSourceListEntry(windows, t.Root(0));
    AddSourceListEntry(windows, t.Root(1));
    Mark("c", "&x");
    Mark("e", "y");
  }
  // Leaves the node selected, so a test that marks last starts with the selection there.
  void Mark(const char* node, const char* name) {
    t.Select(Find(t, node));
    ASSERT_NE(AddBookmark(t, list, name), nullptr);
  }
  void Select(const char* node) { t.Select(*node ? Find(t, node) : nullptr); }
  // The tree as in BuildTree with each held bookmark's caption in brackets ("a[&x]"), "*" on the
  // selected node, then " |" and the bookmark list in order.
  std::string State() {
    std::string out = DumpTreeMarked(t, [this](const TTreeNode* n) {
      std::string mark;
      // Roots are passed over because their slots hold source entries, not bookmarks.
      if (n->Parent() && n->Data()) mark = "[" + n->Data()->Caption + "]";
      if (n == t.Selected()) mark += '*';
      return mark;
    });
    out += " |";
    for (size_t i = 0; i < list.Count(); ++i) out += " " + list.At(i)->Caption;
    return out;
  }

  TTreeNodes t;
  // Sources go into windows and bookmarks into list; a windows count still at 2 shows that
  // bookmark work left the sources alone.
  TMenuEntryList windows, list;
};

TEST_F(Bookmarks, AddPutsANewEntryLastAndIntoTheSlot) {
  Select("a");
  TMenuEntry* e = AddBookmark(t, list, " &x ");  // as typed: not trimmed, names may repeat
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Name, "MItem");
  EXPECT_EQ(e->List, &list);
  // The caption's own spaces follow the separator, hence the two spaces before the last "&x".
  EXPECT_EQ(State(), "r{a[ &x ]* b{c[&x] d} e[y]} s | &x y  &x ");
  EXPECT_EQ(windows.Count(), 2u);
}

struct Refusal {
  const char* what;
  const char* selected;  // "" for none
  std::function<bool(TTreeNodes&, TMenuEntryList&)> run;
};

// GoogleTest finds this overload by argument type and prints the description when a case fails.
void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.what;
}

class Refusals : public Bookmarks, public testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, ChangeNothing) {
  // Selecting comes before the snapshot, as the selection mark is part of the compared text.
  Select(GetParam().selected);
  std::string before = State();
  EXPECT_FALSE(GetParam().run(t, list));
  EXPECT_EQ(State(), before);
  EXPECT_EQ(windows.Count(), 2u);
}

bool Add(TTreeNodes& t, TMenuEntryList& l, const char* name) {
  return AddBookmark(t, l, name) != nullptr;
}

// The fixture's list has places 0 ("&x" on c) and 1 ("y" on e), so place 2 is the first one past
// the end. Replacing onto c with place 0 is refused like any filled slot, although the entry there
// is the very one being moved.
INSTANTIATE_TEST_SUITE_P(
    Bookmarks, Refusals,
    testing::Values(
        Refusal{"add with an empty name", "a", [](auto& t, auto& l) { return Add(t, l, ""); }},
        Refusal{"add with nothing selected", "", [](auto& t, auto& l) { return Add(t, l, "z"); }},
        Refusal{"add on a source root", "r", [](auto& t, auto& l) { return Add(t, l, "z"); }},
        Refusal{"add on a marked node", "c", [](auto& t, auto& l) { return Add(t, l, "z"); }},
        Refusal{"delete with no line chosen", "a",
                [](auto& t, auto& l) { return DeleteBookmark(t, l, -1); }},
        Refusal{"delete past the list", "a",
                [](auto& t, auto& l) { return DeleteBookmark(t, l, 2); }},
        Refusal{"delete an entry no node holds", "a",
                [](auto& t, auto& l) {
                  // Lands at place 2 with no node pointing to it. It is released again before
                  // returning, or the list would differ from the snapshot.
                  l.Append("loose");
                  bool done = DeleteBookmark(t, l, 2);
                  l.Release(l.At(2));
                  return done;
                }},
        Refusal{"replace with no line chosen", "a",
                [](auto& t, auto& l) { return ReplaceBookmark(t, l, -1); }},
        Refusal{"replace with nothing selected", "",
                [](auto& t, auto& l) { return ReplaceBookmark(t, l, 0); }},
        Refusal{"replace onto a source root", "s",
                [](auto& t, auto& l) { return ReplaceBookmark(t, l, 0); }},
        Refusal{"replace onto a marked node", "e",
                [](auto& t, auto& l) { return ReplaceBookmark(t, l, 0); }},
        Refusal{"replace onto its own node", "c",
                [](auto& t, auto& l) { return ReplaceBookmark(t, l, 0); }}));

TEST_F(Bookmarks, DeleteTakesTheChosenEntryFromItsHolderAndTheList) {
  Mark("a", "y");
  // Places 1 and 2 are both named "y", on e and on a. Only e loses its mark, so the place decides
  // and not the name.
  ASSERT_TRUE(DeleteBookmark(t, list, 1));
  EXPECT_EQ(State(), "r{a[y]* b{c[&x] d} e} s | &x y");
  ASSERT_TRUE(DeleteBookmark(t, list, 0));
  EXPECT_EQ(State(), "r{a[y]* b{c d} e} s | y");
  // The root's source entry is still in its slot after both deletions.
  EXPECT_EQ(t.Root(0)->Data(), windows.At(0));
}

TEST_F(Bookmarks, ReplaceMovesTheEntryKeepingNameAndPlace) {
  TMenuEntry* x = list.At(0);
  Select("a");
  ASSERT_TRUE(ReplaceBookmark(t, list, 0));
  EXPECT_EQ(State(), "r{a[&x]* b{c d} e[y]} s | &x y");
  EXPECT_EQ(list.At(0), x) << "the same entry, so its menu item stays";
  // Moves the selection away first, so that finding a proves the lookup follows the entry to its
  // new node.
  Select("s");
  ASSERT_TRUE(SelectEntryHolder(t, x));
  EXPECT_EQ(t.Selected(), Find(t, "a"));
}

TEST_F(Bookmarks, SameNamesEachLeadToTheirOwnNode) {
  Mark("a", "&x");
  Mark("d", "&x");
  ASSERT_EQ(State(), "r{a[&x] b{c[&x] d[&x]*} e[y]} s | &x y &x &x");
  // The list order is c, e, a, d, the order of marking rather than of the tree. Visiting the
  // places out of order makes each lookup change the selection.
  for (auto [place, node] : {std::pair{0, "c"}, {2, "a"}, {3, "d"}, {1, "e"}}) {
    ASSERT_TRUE(SelectEntryHolder(t, list.At(place)));
    EXPECT_EQ(t.Selected(), Find(t, node)) << place;
    EXPECT_EQ(t.TopItem(), Find(t, node)) << place;
  }
}

TEST_F(Bookmarks, AMovedBranchKeepsItsBookmarks) {
  Mark("d", "&d");
  // Puts b in front of a. The slots travel with c and d, so the entries still lead to them and the
  // list order stays the same.
  ASSERT_TRUE(t.MoveTo(Find(t, "b"), Find(t, "a")));
  EXPECT_EQ(State(), "r{b{c[&x] d[&d]*} a e[y]} s | &x y &d");
  ASSERT_TRUE(SelectEntryHolder(t, list.At(2)));
  EXPECT_EQ(t.Selected(), Find(t, "d"));
}

TEST(BookmarkNames, AcceleratorsAreTakenOut) {
  struct {
    const char* caption;
    const char* shown;
  } cases[] = {
      {"&x", "x"},    {"\xCC\xE5&\xF2\xEA\xE0", "\xCC\xE5\xF2\xEA\xE0"},  // code page bytes
      {"a&&b", "ab"}, {"&&&", ""},
      {"x&", "x"},    {"no marks", "no marks"}};
  TMenuEntryList list;
  for (auto& c : cases) list.Append(c.caption);
  std::vector<std::string> names = BookmarkNames(list);
  ASSERT_EQ(names.size(), std::size(cases));
  for (size_t i = 0; i < names.size(); ++i) {
    // The literal in the next check pins the result itself; this one ties the list's names to the
    // single-caption function.
    EXPECT_EQ(names[i], RemoveAccelerators(cases[i].caption));
    EXPECT_EQ(names[i], cases[i].shown) << cases[i].caption;
    EXPECT_EQ(list.At(i)->Caption, cases[i].caption) << "the menu keeps the accelerator";
  }
}

// Node commands end bookmarks of the nodes they delete, and only those.
struct Deletion {
  // "node" runs DeleteNode; other text runs DeleteLeaves.
  const char* command;
  const char* selected;
  const char* expect;
};

void PrintTo(const Deletion& d, std::ostream* os) {
  *os << d.command << " on " << d.selected;
}

class Deletions : public Bookmarks, public testing::WithParamInterface<Deletion> {};

TEST_P(Deletions, RemoveTheEntriesOfDeletedNodes) {
  // The list is now "&x" on c, "y" on e and "&b" on b, so b and its child c are both marked.
  Mark("b", "&b");
  Select(GetParam().selected);
  std::string command = GetParam().command;
  ASSERT_TRUE(command == "node" ? DeleteNode(t) : DeleteLeaves(t));
  EXPECT_EQ(State(), GetParam().expect);
}

// Deleting b takes the entries of b and c and leaves "y". Deleting the leaves of b does the same
// to the list though b itself stays, now unmarked, whereas on the unmarked, childless a nothing is
// lost.
INSTANTIATE_TEST_SUITE_P(
    Bookmarks, Deletions,
    testing::Values(Deletion{"node", "c", "r{a b[&b]{d*} e[y]} s | y &b"},
                    Deletion{"node", "b", "r{a e[y]*} s | y"},
                    Deletion{"node", "d", "r{a b[&b]{c[&x]*} e[y]} s | &x y &b"},
                    Deletion{"node", "r", "s* |"},
                    Deletion{"leaves", "c", "r{a b[&b]{c* d} e[y]} s | y &b"},
                    Deletion{"leaves", "b", "r{a b* e[y]} s | y"},
                    Deletion{"leaves", "r", "r* s |"},
                    Deletion{"leaves", "a", "r{a* b[&b]{c[&x] d} e[y]} s | &x y &b"}));

}  // namespace
