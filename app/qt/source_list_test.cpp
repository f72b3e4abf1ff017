// Source-list and bookmark entries mirrored into the menus, MItem, and the whole-tree commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "app/Unit1.h"
#include "tests/main_window_fixture.h"
#include "tests/tree_text.h"

namespace {

class SourceListTest : public MainWindowFixture {
 protected:
  // The entries after the separator of a menu, as it shows them when it opens.
  QList<QAction*> EntriesAfter(QAction* item, QAction* separator) {
    emit item->menu()->aboutToShow();
    QList<QAction*> all = item->menu()->actions();
    return all.mid(all.indexOf(separator) + 1);
  }
  QStringList Captions(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) out << a->text();
    return out;
  }
};

TEST_F(SourceListTest, EntriesFollowTheListInOrderAndLeaveWithIt) {
  BuildTree(w.Nodes, "a{x} b c");
  for (uint32_t i = 0; i < 3; ++i) AddSourceListEntry(w.SourceList, w.Nodes.Root(i));
  QList<QAction*> entries = EntriesAfter(w.N38, w.N40);
  EXPECT_EQ(Captions(entries), (QStringList{"a", "b", "c"}));
  for (QAction* e : entries) {
    EXPECT_EQ(e->objectName(), QStringLiteral("MItem"));
    EXPECT_TRUE(e->isEnabled());
    EXPECT_FALSE(e->isChecked());
    EXPECT_TRUE(e->shortcut().isEmpty());
  }
  ReleaseEntry(w.Nodes.Root(1)->Data());
  w.Nodes.Root(1)->SetData(nullptr);
  EXPECT_EQ(Captions(EntriesAfter(w.N38, w.N40)), (QStringList{"a", "c"}));
  // The caption stays what the root was called at creation.
  w.Nodes.SetText(w.Nodes.Root(0), "renamed");
  EXPECT_EQ(Captions(EntriesAfter(w.N38, w.N40)), (QStringList{"a", "c"}));
  // The other list goes into its own menu.
  w.Bookmarks.Append("&mark");
  EXPECT_EQ(Captions(EntriesAfter(w.N42, w.N44)), QStringList{"&mark"});
  EXPECT_EQ(Captions(EntriesAfter(w.N38, w.N40)), (QStringList{"a", "c"}));
}

TEST_F(SourceListTest, EntrySelectsItsOwnRootEvenWithEqualCaptions) {
  BuildTree(w.Nodes, "f{x{y}} f{z}");
  AddSourceListEntry(w.SourceList, w.Nodes.Root(0));
  AddSourceListEntry(w.SourceList, w.Nodes.Root(1));
  QList<QAction*> entries = EntriesAfter(w.N38, w.N40);
  ASSERT_EQ(entries.size(), 2);
  entries[1]->trigger();
  EXPECT_EQ(w.Nodes.Selected(), w.Nodes.Root(1));
  EXPECT_EQ(w.Nodes.TopItem(), w.Nodes.Root(1));
  entries[0]->trigger();
  EXPECT_EQ(w.Nodes.Selected(), w.Nodes.Root(0));
  EXPECT_EQ(w.Nodes.TopItem(), w.Nodes.Root(0));
}

TEST_F(SourceListTest, BookmarkEntrySelectsTheFirstNodeHoldingIt) {
  BuildTree(w.Nodes, "r{a{b} c}");
  TTreeNode* b = w.Nodes.At(2);
  b->SetData(w.Bookmarks.Append("mark"));
  EntriesAfter(w.N42, w.N44)[0]->trigger();
  EXPECT_EQ(w.Nodes.Selected(), b);
  EXPECT_EQ(w.Nodes.TopItem(), b);
  EXPECT_TRUE(b->IsVisible());  // its collapsed branch was opened to show it
}

TEST_F(SourceListTest, MItemIgnoresWhatIsNotAHeldEntry) {
  BuildTree(w.Nodes, "r{a} s");
  w.Nodes.Select(w.Nodes.At(1));
  QObject notAnItem;
  w.MItem(&notAnItem);
  w.MItem(nullptr);
  w.MItem(w.N39);                                      // a menu item, but no node holds it
  TMenuEntry* orphan = w.SourceList.Append("orphan");  // listed, but in no data slot
  EntriesAfter(w.N38, w.N40).last()->trigger();
  EXPECT_EQ(w.SourceList.IndexOf(orphan), 0);
  EXPECT_EQ(w.Nodes.Selected(), w.Nodes.At(1));
}

// An action shown before its list changed (the menu not opened since) reaches no entry, not
// even one that has gone.
TEST_F(SourceListTest, EntryShownBeforeItsListChangedSelectsNothing) {
  BuildTree(w.Nodes, "a b");
  for (uint32_t i = 0; i < 2; ++i) AddSourceListEntry(w.SourceList, w.Nodes.Root(i));
  w.Nodes.Select(w.Nodes.Root(0));
  QPointer<QAction> shown = EntriesAfter(w.N38, w.N40).last();
  ReleaseEntry(w.Nodes.Root(1)->Data());
  w.Nodes.Root(1)->SetData(nullptr);
  ASSERT_TRUE(shown);
  shown->trigger();
  EXPECT_EQ(w.Nodes.Selected(), w.Nodes.Root(0));
  EXPECT_EQ(Captions(EntriesAfter(w.N38, w.N40)), QStringList{"a"});
  EXPECT_FALSE(shown);  // the next opening made the menu afresh
}

TEST_F(SourceListTest, WholeTreeExpandAndCollapseSelectTheFirstNode) {
  BuildTree(w.Nodes, "r{a{b{c}}} s{d}");
  w.Nodes.Select(w.Nodes.At(3));
  w.N39->trigger();
  for (uint32_t i = 0; i < w.Nodes.Count(); ++i)
    EXPECT_EQ(w.Nodes.At(i)->Expanded(), w.Nodes.At(i)->HasChildren()) << i;
  EXPECT_EQ(w.Nodes.Selected(), w.Nodes.At(0));
  EXPECT_EQ(w.Nodes.TopItem(), w.Nodes.At(0));

  w.Nodes.Select(w.Nodes.At(5));
  w.N41->trigger();
  for (uint32_t i = 0; i < w.Nodes.Count(); ++i) EXPECT_FALSE(w.Nodes.At(i)->Expanded()) << i;
  EXPECT_EQ(w.Nodes.Selected(), w.Nodes.At(0));
}

TEST_F(SourceListTest, WholeTreeCommandsOnAnEmptyTreeChangeNothing) {
  w.N39->trigger();
  w.N41->trigger();
  EXPECT_EQ(w.Nodes.Count(), 0u);
  EXPECT_EQ(w.Nodes.Selected(), nullptr);
  EXPECT_FALSE(w.Nodes.Updating());
}

// Source captions are file names: UTF-8 whatever their source's mode, an invalid byte as its
// code page character (the menus cannot mark it), the bytes behind them kept. A bookmark's caption
// is in its source's mode and follows a switch of it at once. "UTF-&8" shows the selected node's
// source.
TEST_F(SourceListTest, SourceCaptionsAreFileNamesAndBookmarksFollowTheirSource) {
  const std::string privet = "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.c";  // UTF-8
  BuildTree(w.Nodes, "a{x} b{y}");
  w.Nodes.SetText(w.Nodes.Root(0), privet);
  w.Nodes.SetText(w.Nodes.Root(1), "\xEF\xF0\xE8.c");  // "при.c" in code page 1251
  AddSourceListEntry(w.SourceList, w.Nodes.Root(0));
  AddSourceListEntry(w.SourceList, w.Nodes.Root(1));
  Find(w.Nodes, "x")->SetData(w.Bookmarks.Append("&\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0"));
  const QStringList names{QString::fromUtf16(u"привет.c"), QString::fromUtf16(u"при.c")};
  EXPECT_EQ(Captions(EntriesAfter(w.N38, w.N40)), names);
  EXPECT_EQ(Captions(EntriesAfter(w.N42, w.N44)), QStringList{QString::fromUtf16(u"&РјРµС‚РєР°")});
  w.ShowSourceTextMode();
  EXPECT_FALSE(w.N52->isEnabled()) << "nothing selected";

  w.Nodes.Select(Find(w.Nodes, "x"));
  w.N52->trigger();
  ASSERT_TRUE(w.N52->isChecked());
  EXPECT_EQ(Captions(EntriesAfter(w.N38, w.N40)), names);
  EXPECT_EQ(Captions(EntriesAfter(w.N42, w.N44)), QStringList{QString::fromUtf16(u"&метка")});
  w.Nodes.Select(Find(w.Nodes, "y"));
  w.ShowSourceTextMode();
  EXPECT_TRUE(w.N52->isEnabled());
  EXPECT_FALSE(w.N52->isChecked()) << "the other source is still code page 1251";

  w.Nodes.Select(w.Nodes.Root(0));
  w.N52->trigger();
  EXPECT_FALSE(w.N52->isChecked());
  EXPECT_EQ(Captions(EntriesAfter(w.N42, w.N44)), QStringList{QString::fromUtf16(u"&РјРµС‚РєР°")});
  EXPECT_EQ(w.SourceList.At(0)->Caption, privet);
}

}  // namespace
