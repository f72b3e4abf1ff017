#include "platform/qt/tree_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <cstring>
#include <new>

#include "platform/qt/tree_view.h"
#include "tests/tree_text.h"

TEST(TreeModel, StaysConsistentWhileTheTreeChanges) {
  TTreeNodes t;
  TTreeModel model(&t);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  BuildTree(t, "r{a{b c} d} s{e}");
  t.Insert(Find(t, "d"), "x");
  t.MoveTo(Find(t, "a"), Find(t, "e"));
  t.MoveTo(Find(t, "e"), Find(t, "x"));
  t.SetText(Find(t, "b"), "bb");
  t.DeleteChildren(Find(t, "a"));
  t.Delete(Find(t, "x"));
  t.BeginUpdate();
  t.AddChild(t.Root(1), "y");
  t.EndUpdate();
  t.Delete(t.Root(0));
  t.Clear();
  EXPECT_EQ(model.rowCount(), 0);
}

// The model may go after the tree it shows (a window's members go before its child widgets):
// it must not touch the freed tree then. The tree's bytes are overwritten to make any touch
// fail.
TEST(TreeModel, MayOutliveItsTree) {
  alignas(TTreeNodes) unsigned char storage[sizeof(TTreeNodes)];
  auto* t = new (storage) TTreeNodes;
  auto* model = new TTreeModel(t);
  BuildTree(*t, "r{a}");
  t->~TTreeNodes();
  std::memset(storage, 0xA5, sizeof storage);
  delete model;  // reads the freed tree's observer list unless told the tree went
  SUCCEED();
}

TEST(TreeModel, IndexesMatchNodes) {
  TTreeNodes t;
  TTreeModel model(&t);
  BuildTree(t, "r{a{b} c}");
  TTreeNode* b = Find(t, "b");
  QModelIndex ib = model.IndexOf(b);
  EXPECT_EQ(model.NodeOf(ib), b);
  EXPECT_EQ(model.NodeOf(ib.parent()), Find(t, "a"));
  EXPECT_EQ(model.data(model.index(1, 0, model.index(0, 0))).toString(), "c");
}

TEST(TreeView, SelectionExpansionAndTopItemFollowBothWays) {
  TTreeNodes t;
  TTreeView view(&t);
  view.resize(200, 100);
  view.show();
  BuildTree(t, "r{a{b} c}");
  TTreeNode* b = Find(t, "b");
  t.Select(b);  // core -> view
  EXPECT_EQ(view.Model()->NodeOf(view.currentIndex()), b);
  EXPECT_TRUE(view.isExpanded(view.Model()->IndexOf(Find(t, "a"))));
  view.setCurrentIndex(view.Model()->IndexOf(Find(t, "c")));  // view -> core
  EXPECT_EQ(t.Selected(), Find(t, "c"));
  view.collapse(view.Model()->IndexOf(t.Root(0)));
  EXPECT_FALSE(t.Root(0)->Expanded());
  t.Expand(t.Root(0), true);
  EXPECT_TRUE(view.isExpanded(view.Model()->IndexOf(t.Root(0))));
  // A bulk update resets the model; the view takes the core's state back.
  t.BeginUpdate();
  t.AddChild(t.Root(0), "d");
  t.EndUpdate();
  EXPECT_TRUE(view.isExpanded(view.Model()->IndexOf(Find(t, "a"))));
  EXPECT_EQ(view.Model()->NodeOf(view.currentIndex()), Find(t, "c"));
}
