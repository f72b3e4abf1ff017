#include "platform/qt/tree_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/qt/qt_text.h"
#include "platform/qt/tree_view.h"
#include "platform/shown_text.h"
#include "tests/pixels.h"
#include "tests/text_mode.h"
#include "tests/tree_text.h"

namespace {
// The model's rows as texts.
std::string Rows(const TTreeModel& model) {
  std::string out;
  for (int i = 0; i < model.rowCount(); ++i) {
    if (!out.empty()) out += ' ';
    out += model.NodeOf(model.index(i, 0))->Text();
  }
  return out;
}
// What the rows must be: every node whose ancestors are all expanded, in pre-order.
std::string ShownNodes(TTreeNodes& t) {
  std::string out;
  for (uint32_t i = 0; i < t.Count(); ++i) {
    if (!t.At(i)->IsVisible()) continue;
    if (!out.empty()) out += ' ';
    out += t.At(i)->Text();
  }
  return out;
}
}  // namespace

// Every change, expansions and moves of open branches into closed ones and back included, keeps
// the rows equal to the shown nodes and the model's signals consistent.
TEST(TreeModel, StaysConsistentWhileTheTreeChanges) {
  TTreeNodes t;
  TTreeModel model(&t);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  BuildTree(t, "r{a{b c} d} s{e{f}}");
  auto expectShown = [&](const char* step) { EXPECT_EQ(Rows(model), ShownNodes(t)) << step; };
  expectShown("collapsed");
  EXPECT_EQ(Rows(model), "r s");
  t.Select(Find(t, "f"));
  expectShown("a deep node selected opens its ancestors");
  t.SetExpanded(Find(t, "r"), true);
  t.SetExpanded(Find(t, "a"), true);
  EXPECT_EQ(Rows(model), "r a b c d s e f");
  t.Insert(Find(t, "d"), "x");
  expectShown("insert");
  t.AddChild(Find(t, "b"), "b1");  // under a closed node: no row
  expectShown("add under a closed node");
  t.MoveTo(Find(t, "a"), Find(t, "f"));  // an open branch into an open one
  expectShown("move open to open");
  t.SetExpanded(Find(t, "s"), false);
  t.MoveTo(Find(t, "x"), Find(t, "f"));  // into a closed one: the rows go
  expectShown("move into a closed branch");
  t.SetExpanded(Find(t, "s"), true);
  t.SetExpanded(Find(t, "e"), true);
  t.SetExpanded(Find(t, "b"), true);
  expectShown("reopened");
  t.SetExpanded(Find(t, "s"), false);
  t.MoveTo(Find(t, "e"), Find(t, "d"));  // from a closed branch: the rows come
  expectShown("move out of a closed branch");
  t.MoveTo(Find(t, "d"), Find(t, "s"));  // rows stay in order, levels change
  expectShown("move in place");
  t.SetText(Find(t, "b"), "bb");
  t.DeleteChildren(Find(t, "a"));
  expectShown("delete children");
  t.Delete(Find(t, "e"));
  expectShown("delete an open branch");
  t.BeginUpdate();
  t.AddChild(t.Root(1), "y");
  t.FullExpand();
  t.EndUpdate();
  expectShown("bulk update");
  t.Collapse(t.Root(0), true);
  expectShown("collapse a branch");
  t.Delete(t.Root(0));
  expectShown("delete a root");
  t.Clear();
  EXPECT_EQ(model.rowCount(), 0);
}

// A closed node's children have no rows, but its button shows whether it has any: its row is
// drawn again when it gains its first child or loses its last one.
TEST(TreeModel, AClosedNodesRowChangesWithItsChildren) {
  TTreeNodes t;
  TTreeModel model(&t);
  BuildTree(t, "r{a b}");
  t.SetExpanded(t.Root(0), true);
  TTreeNode* a = Find(t, "a");
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  auto aRedrawn = [&] {
    const int row = model.IndexOf(a).row();
    const bool any = std::any_of(changed.begin(), changed.end(), [&](const QList<QVariant>& s) {
      return s[0].toModelIndex().row() <= row && row <= s[1].toModelIndex().row();
    });
    changed.clear();
    return any;
  };
  TTreeNode* a1 = t.AddChild(a, "a1");
  EXPECT_TRUE(aRedrawn()) << "first child";
  t.Delete(a1);
  EXPECT_TRUE(aRedrawn()) << "last child deleted";
  t.MoveTo(t.AddChild(a, "a2"), Find(t, "b"));
  EXPECT_TRUE(aRedrawn()) << "last child moved out";
  EXPECT_EQ(Rows(model), "r a a2 b");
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

// Rows are flat: the view draws the levels.
TEST(TreeModel, IndexesMatchShownNodes) {
  TTreeNodes t;
  TTreeModel model(&t);
  BuildTree(t, "r{a{b} c}");
  TTreeNode* b = Find(t, "b");
  EXPECT_FALSE(model.IndexOf(b).isValid()) << "a hidden node has no row";
  t.Select(b);
  QModelIndex ib = model.IndexOf(b);
  EXPECT_EQ(ib.row(), 2);
  EXPECT_EQ(model.NodeOf(ib), b);
  EXPECT_FALSE(ib.parent().isValid());
  EXPECT_EQ(model.rowCount(ib), 0);
  EXPECT_EQ(model.data(model.index(3, 0)).toString(), "c");
}

// Edits reach the tree only through the store the window installs: without one no item is
// editable and setData refuses; with one, typed text becomes bytes, the store decides, and the
// tree's own change notice tells the views.
TEST(TreeModel, StoresEditsThroughItsStoreOnly) {
  TTreeNodes t;
  TTreeModel model(&t);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  BuildTree(t, "r{a b}");
  t.Expand(t.Root(0), false);
  const QModelIndex a = model.IndexOf(Find(t, "a"));
  EXPECT_FALSE(model.flags(a) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.setData(a, "x"));

  std::vector<std::string> stored;
  model.SetStoreText([&](TTreeNode* n, std::string_view text) {
    if (!n->Parent()) return false;  // as a source root refuses
    stored.emplace_back(text);
    t.SetText(n, std::string(text));
    return true;
  });
  EXPECT_TRUE(model.flags(a) & Qt::ItemIsEditable);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  EXPECT_TRUE(model.setData(a, QString::fromUtf16(u"я x")));
  EXPECT_EQ(Find(t, "\xFF x"), model.NodeOf(a));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(model.data(a, Qt::EditRole).toString(), QString::fromUtf16(u"я x"));
  EXPECT_TRUE(model.setData(a, QString::fromUtf16(u"я x")));  // the same text: nothing to store
  EXPECT_FALSE(model.setData(a, QString::fromUtf16(u"中")));  // no byte for it
  EXPECT_FALSE(model.setData(a, "y", Qt::DisplayRole));
  EXPECT_FALSE(model.setData(model.IndexOf(t.Root(0)), "z"));  // refused by the store
  EXPECT_EQ(stored, std::vector<std::string>{"\xFF x"});
  EXPECT_EQ(changed.count(), 1);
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
  EXPECT_EQ(Rows(*view.Model()), "r a b c");
  view.setCurrentIndex(view.Model()->IndexOf(Find(t, "c")));  // view -> core
  EXPECT_EQ(t.Selected(), Find(t, "c"));
  // A click on r's button closes it; the core's selection stays where it was.
  QRect item = view.visualRect(view.Model()->IndexOf(t.Root(0)));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, item.topLeft() + QPoint(-3, 3));
  EXPECT_FALSE(t.Root(0)->Expanded());
  EXPECT_EQ(Rows(*view.Model()), "r");
  EXPECT_EQ(t.Selected(), Find(t, "c"));
  EXPECT_FALSE(view.currentIndex().isValid());
  t.Expand(t.Root(0), true);
  EXPECT_EQ(Rows(*view.Model()), "r a b c");
  EXPECT_EQ(view.Model()->NodeOf(view.currentIndex()), Find(t, "c")) << "shown again";
  // A bulk update resets the model; the view takes the core's state back.
  t.BeginUpdate();
  t.AddChild(t.Root(0), "d");
  t.EndUpdate();
  EXPECT_EQ(Rows(*view.Model()), "r a b c d");
  EXPECT_EQ(view.Model()->NodeOf(view.currentIndex()), Find(t, "c"));
}

// The keys open and close the current node; a closed branch under the current row takes the
// current row with it only in the view, never in the core.
TEST(TreeView, KeysOpenAndCloseNodes) {
  TTreeNodes t;
  TTreeView view(&t);
  view.resize(200, 200);
  view.show();
  BuildTree(t, "r{a{b} c}");
  t.Select(t.Root(0));
  QTest::keyClick(&view, Qt::Key_Right);
  EXPECT_EQ(Rows(*view.Model()), "r a c");
  QTest::keyClick(&view, Qt::Key_Asterisk);
  EXPECT_EQ(Rows(*view.Model()), "r a b c");
  QTest::keyClick(&view, Qt::Key_Left);
  EXPECT_EQ(Rows(*view.Model()), "r");
  QTest::keyClick(&view, Qt::Key_Plus);
  EXPECT_EQ(Rows(*view.Model()), "r a b c");
  QTest::keyClick(&view, Qt::Key_Minus);
  EXPECT_EQ(Rows(*view.Model()), "r");
  EXPECT_EQ(t.Selected(), t.Root(0));
  // A double click on a row opens and closes it too.
  QPoint at = view.visualRect(view.Model()->IndexOf(t.Root(0))).center();
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(t.Root(0)->Expanded());
}

// Laying out nested rows recursed once per level and overflowed the stack near 30,000 levels; the
// flat rows take any depth a source can have. A million levels open, draw, scroll to the end and
// close.
TEST(TreeView, MillionLevelChainOpensDrawsScrollsAndCloses) {
  TTreeNodes t;
  TTreeNode* deepest = nullptr;
  for (int i = 0; i < 1'000'000; ++i) deepest = t.AddChild(deepest, "{");
  TTreeView view(&t);
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  {
    TTreeUpdate update(t);
    t.FullExpand();
    t.Select(t.Root(0));
  }
  EXPECT_EQ(view.Model()->rowCount(), 1'000'000);
  view.viewport()->grab();
  QTest::keyClick(&view, Qt::Key_End);
  QApplication::processEvents();
  EXPECT_EQ(t.Selected(), deepest);
  const QRect last = view.visualRect(view.currentIndex());
  EXPECT_TRUE(view.viewport()->rect().intersects(QRect(0, last.top(), 1, last.height())));
  view.viewport()->grab();  // the rows shown are measured as they are drawn
  QApplication::processEvents();
  view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
  QImage image = view.viewport()->grab().toImage();

  const QRect item = view.visualRect(view.currentIndex()) & view.viewport()->rect();
  ASSERT_FALSE(item.isEmpty()) << "the deepest row's text is scrolled to";
  EXPECT_LT(CountPixels(image, item, view.palette().color(QPalette::Base).rgb()),
            item.width() * item.height() / 2)
      << "and drawn, selected";
  QTest::keyClick(&view, Qt::Key_Home);
  QTest::keyClick(&view, Qt::Key_Left);
  EXPECT_EQ(view.Model()->rowCount(), 1);
  view.viewport()->grab();
}

// A huge line: the view is handed and paints only a bounded beginning of it, ending at a whole
// character (here a two-byte UTF-8 one that the bound would cut), while editing takes it whole.
TEST(TreeView, HugeLineShowsItsBeginningAndEditsWhole) {
  struct TRecorder : TRowPainter {
    std::vector<std::string_view>* Texts = nullptr;
    void BeginPaint(const TNodeLook&) override {}
    void PaintRow(QPainter&, const TNodeRow& row) override { Texts->push_back(row.Text); }
  };
  TTreeNodes t;
  TTreeView view(&t);
  std::vector<std::string_view> painted;
  auto recorder = std::make_unique<TRecorder>();
  recorder->Texts = &painted;
  view.SetRowPainter(std::move(recorder));
  std::string huge = "a";
  while (huge.size() < 4 * kShownTextBytes) huge += "\xD0\xBF";  // "п"
  BuildTree(t, "r{x}");
  TMenuEntryList sources;
  SetSourcesMode(t, sources, TTextMode::Utf8);
  TTreeNode* node = Find(t, "x");
  t.SetText(node, huge);
  t.Select(node);
  view.resize(300, 200);
  view.show();
  view.grab();

  const QModelIndex i = view.Model()->IndexOf(node);
  const QString shown = view.Model()->data(i).toString();
  EXPECT_EQ(shown, "a" + QString(qsizetype(kShownTextBytes / 2 - 1), QChar(u'п')));
  EXPECT_EQ(view.Model()->data(i, Qt::EditRole).toString().size(), qsizetype(huge.size() / 2 + 1));
  const std::string_view part = std::string_view(huge).substr(0, kShownTextBytes - 1);
  EXPECT_NE(std::find(painted.begin(), painted.end(), part), painted.end());
  for (std::string_view text : painted) EXPECT_LE(text.size(), kShownTextBytes);

  // The row says it is cut, and how long the whole line is; a row shown whole says nothing.
  EXPECT_TRUE(view.Model()->data(i, TTreeModel::kTextCutRole).toBool());
  const QString tip = view.Model()->data(i, Qt::ToolTipRole).toString();
  EXPECT_TRUE(tip.contains(ByteCountText(huge.size()))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(ByteCountText(part.size()))) << tip.toStdString();
  t.SetText(node, std::string(part));
  EXPECT_FALSE(view.Model()->data(i, TTreeModel::kTextCutRole).toBool());
  EXPECT_FALSE(view.Model()->data(i, Qt::ToolTipRole).isValid());
}

TEST(TreeView, ByteCountsReadAsRussianCountsThem) {
  const struct {
    uint64_t Bytes;
    const char16_t* Word;
  } cases[] = {{1, u" байт"},        {2, u" байта"},  {4, u" байта"},  {5, u" байт"},
               {11, u" байт"},       {12, u" байт"},  {14, u" байт"},  {21, u" байт"},
               {22, u" байта"},      {111, u" байт"}, {112, u" байт"}, {65536, u" байт"},
               {67108864, u" байта"}};
  for (const auto& c : cases) {
    const QString text = ByteCountText(c.Bytes);
    EXPECT_TRUE(text.endsWith(QString::fromUtf16(c.Word))) << c.Bytes << ": " << text.toStdString();
    EXPECT_TRUE(text.startsWith(QLocale().toString(qulonglong(c.Bytes))));
  }
}
