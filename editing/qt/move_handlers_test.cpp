// Moving and duplicating through the real tree view: drags with the mouse, the click-to-drop
// form of "&Переместить" and "Д&ублировать", cancelling, edge scrolling and the drag's modality.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "app/Unit1.h"
#include "editing/edit_history.h"
#include "platform/qt/tree_drag.h"
#include "tests/big_block_budget.h"
#include "tests/tree_text.h"

namespace {

class MoveHandlers : public testing::Test {
 protected:
  void SetUp() override {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.TreeView1->setFocus();
    BuildTree(w.Nodes, "r{a{a1} b c} s{d}");
    w.Nodes.FullExpand();
  }
  void TearDown() override {
    if (Drag()->Dragging()) Drag()->CancelDrag();
  }
  TTreeDrag* Drag() { return w.TreeView1->Drag(); }
  QWidget* Viewport() { return w.TreeView1->viewport(); }
  TTreeNode* Node(const char* text) { return Find(w.Nodes, text); }
  // The middle of a node's text, viewport coordinates.
  QPoint At(const char* text) {
    return w.TreeView1->visualRect(w.TreeView1->Model()->IndexOf(Node(text))).center();
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
  }
  // The tree becomes "root" with the children n0 … n99, shown; returns the root.
  TTreeNode* LongList() {
    w.Nodes.Clear();
    TTreeNode* root = w.Nodes.AddChild(nullptr, "root");
    for (int i = 0; i < 100; ++i) w.Nodes.AddChild(root, "n" + std::to_string(i));
    w.Nodes.Expand(root, false);
    return root;
  }
  // The viewport as the screen shows it now, and as a repaint of the whole of it draws it.
  QImage OnScreen() {
    QApplication::processEvents();
    const QRect r(Viewport()->mapTo(&w, QPoint(0, 0)), Viewport()->size());
    return w.screen()
        ->grabWindow(w.winId(), r.x(), r.y(), r.width(), r.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  QImage Repainted() { return Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // The pointer's look while a drag runs: the drop accepted or refused.
  static Qt::CursorShape Pointer() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
  }

  TRamulixcn w;
};

TEST_F(MoveHandlers, MouseDragMovesTheNodeItself) {
  TTreeNode* a = Node("a");
  TMenuEntry* mark = w.Bookmarks.Append("A");
  a->SetData(mark);
  QTest::mousePress(Viewport(), Qt::LeftButton, {}, At("a"));
  QTest::mouseMove(Viewport(), At("a") + QPoint(2, 2));
  EXPECT_FALSE(Drag()->Dragging()) << "not yet past the start distance";
  QTest::mouseMove(Viewport(), At("c"));
  ASSERT_TRUE(Drag()->Dragging());
  EXPECT_EQ(w.DraggedNode, a);
  EXPECT_EQ(w.Nodes.Selected(), a) << "the pressed node is selected, not the one under the pointer";
  EXPECT_EQ(Pointer(), Qt::DragMoveCursor);

  // The row under the pointer is framed and the carried text drawn: the view looks different
  // there from how it looks once the drag is over.
  QRect row = w.TreeView1->visualRect(w.TreeView1->Model()->IndexOf(Node("c")));
  QImage during = Viewport()->grab(row).toImage();

  QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At("c"));
  EXPECT_FALSE(Drag()->Dragging());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(DumpTree(w.Nodes), "r{b a{a1} c} s{d}");
  EXPECT_EQ(Node("a"), a);
  EXPECT_EQ(a->Data(), mark);
  EXPECT_EQ(w.Nodes.Selected(), a);
  EXPECT_EQ(w.DraggedNode, nullptr);
  EXPECT_EQ(w.DropTargetNode, nullptr);
  QRect rowAfter = w.TreeView1->visualRect(w.TreeView1->Model()->IndexOf(Node("c")));
  EXPECT_NE(during, Viewport()->grab(rowAfter).toImage());
}

TEST_F(MoveHandlers, ClickEndsTheDragOfMoveAndDuplicate) {
  // "&Переместить" by its key: the pointer carries b, a click on d puts it there.
  w.Nodes.Select(Node("b"));
  Key(Qt::Key_F6);
  ASSERT_TRUE(Drag()->Dragging());
  QTest::mouseMove(Viewport(), At("d"));
  EXPECT_EQ(Pointer(), Qt::DragMoveCursor);
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, At("d"));
  EXPECT_FALSE(Drag()->Dragging());
  EXPECT_EQ(DumpTree(w.Nodes), "r{a{a1} c} s{b d}");

  // "Д&ублировать": the copy is carried, the copied branch stays.
  w.Nodes.Select(Node("a"));
  Key(Qt::Key_F5);
  ASSERT_TRUE(Drag()->Dragging());
  EXPECT_EQ(w.Nodes.TopItem(), w.Nodes.Selected());
  QTest::mouseMove(Viewport(), At("b"));
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, At("b"));
  EXPECT_EQ(DumpTree(w.Nodes), "r{a{a1} c} s{a{a1} b d}");
}

// Memory running out part way through "Д&ублировать" (the copy's texts need a new block): the
// copy is removed again, a box says so, no drag starts and no step is kept; with memory back,
// the same key copies.
TEST_F(MoveHandlers, DuplicateThatRunsOutOfMemoryIsAMessage) {
  QStringList messages;
  w.MessageBox = [&](QWidget*, const QString& text, const QString& caption, QMessageBox::Icon,
                     QMessageBox::StandardButtons) {
    messages << caption + "|" + text;
    return QMessageBox::Ok;
  };
  TTreeNode* b = Node("b");
  for (int i = 0; i < 12; ++i) w.Nodes.AddChild(b, std::string(200000, char('A' + i)));
  w.Nodes.Select(b);
  w.History.Clear();
  const uint32_t count = w.Nodes.Count();
  {
    TBigBlockBudget none(0);
    Key(Qt::Key_F5);
  }
  EXPECT_EQ(messages,
            QStringList{"Ошибка|Команда «Дублировать» не выполнена: недостаточно памяти."});
  EXPECT_FALSE(Drag()->Dragging());
  EXPECT_EQ(w.Nodes.Count(), count);
  EXPECT_EQ(w.Nodes.Selected(), b);
  EXPECT_FALSE(w.History.CanUndo());

  Key(Qt::Key_F5);
  EXPECT_TRUE(Drag()->Dragging());
  EXPECT_EQ(w.Nodes.Count(), count + 13);
  EXPECT_EQ(messages.size(), 1);
}

// The same failure in the copy that a mouse drag makes first (DefaultDragAction): the box,
// shown while the drag starts, gets its keys, and the drag that follows carries nothing and
// leaves no step.
TEST_F(MoveHandlers, DragWhoseCopyRunsOutOfMemoryIsAMessageAndMovesNothing) {
  w.Settings->DefaultDragAction = true;
  QStringList messages;
  QString typed;
  w.MessageBox = [&](QWidget*, const QString& text, const QString&, QMessageBox::Icon,
                     QMessageBox::StandardButtons) {
    messages << text;
    QLineEdit box;  // stands for the box: what a user types there must reach it
    box.show();
    QTest::keyClicks(&box, "ok");
    typed = box.text();
    return QMessageBox::Ok;
  };
  TTreeNode* b = Node("b");
  for (int i = 0; i < 12; ++i) w.Nodes.AddChild(b, std::string(200000, char('A' + i)));
  const std::string before = DumpTree(w.Nodes);
  w.History.Clear();
  {
    TBigBlockBudget none(0);
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, At("b"));
    QTest::mouseMove(Viewport(), At("d"));
  }
  EXPECT_EQ(messages, QStringList{"Команда «Дублировать» не выполнена: недостаточно памяти."});
  EXPECT_EQ(typed, "ok");
  QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At("d"));
  EXPECT_FALSE(Drag()->Dragging());
  EXPECT_TRUE(DumpTree(w.Nodes) == before);
  EXPECT_FALSE(w.History.CanUndo()) << "the drag left no step that changes nothing";
}

// Escape, or a release outside the tree, cancels a drag: it moves nothing. A copy made at the
// start (by "Д&ублировать", or by any drag with "Дублироват&ь" set) stays, and the step to undo
// is that duplication; a plain drag leaves no step. The button under a release outside does not
// run.
TEST_F(MoveHandlers, CancelledDragLeavesNothingBehind) {
  const struct {
    const char* Name;
    bool Duplicate;  // the drag action of the options dialog
    int Key;         // the command that starts the drag; 0: the mouse
    bool Escape;     // else a release over the tool bar's "&Узел"
    const char* Tree;
    const char* Undo;
  } cases[] = {
      {"mouse, Escape", true, 0, true, "r{a{a1} b b c} s{d}", "&Отменить: дублирование"},
      {"mouse, outside", true, 0, false, "r{a{a1} b b c} s{d}", "&Отменить: дублирование"},
      {"mouse, moving, outside", false, 0, false, "r{a{a1} b c} s{d}", "&Отменить"},
      {"F6, Escape", true, Qt::Key_F6, true, "r{a{a1} b b c} s{d}", "&Отменить: дублирование"},
      {"F6, moving, Escape", false, Qt::Key_F6, true, "r{a{a1} b c} s{d}", "&Отменить"},
      {"F6, outside", true, Qt::Key_F6, false, "r{a{a1} b b c} s{d}", "&Отменить: дублирование"},
      {"F5, Escape", false, Qt::Key_F5, true, "r{a{a1} b b c} s{d}", "&Отменить: дублирование"},
      // F5's own copy, then the one every drag leaves with "Дублироват&ь" set.
      {"F5, outside", true, Qt::Key_F5, false, "r{a{a1} b b b c} s{d}", "&Отменить: дублирование"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    w.Nodes.Clear();
    BuildTree(w.Nodes, "r{a{a1} b c} s{d}");
    w.Nodes.FullExpand();
    w.History.Clear();
    w.Settings->DefaultDragAction = c.Duplicate;
    w.Nodes.Select(Node("b"));
    if (c.Key) {
      Key(c.Key);
    } else {
      QTest::mousePress(Viewport(), Qt::LeftButton, {}, At("b"));
      QTest::mouseMove(Viewport(), At("d"));
    }
    ASSERT_TRUE(Drag()->Dragging());
    if (c.Escape) {
      Key(Qt::Key_Escape);
      EXPECT_FALSE(Drag()->Dragging());
      if (!c.Key) QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At("d"));
    } else {
      QTest::mouseMove(w.ToolButton9, w.ToolButton9->rect().center());
      if (c.Key)
        QTest::mouseClick(w.ToolButton9, Qt::LeftButton);
      else
        QTest::mouseRelease(w.ToolButton9, Qt::LeftButton);
    }
    EXPECT_FALSE(Drag()->Dragging());
    EXPECT_EQ(DumpTree(w.Nodes), c.Tree);
    EXPECT_EQ(w.Nodes.Selected()->Text(), "b");
    EXPECT_EQ(w.DraggedNode, nullptr);
    EXPECT_EQ(w.N54->text().toStdString(), c.Undo);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DumpTree(w.Nodes), "r{a{a1} b c} s{d}") << "after an undo";
  }
}

// While the drag lasts only its own input acts: commands by key or button, a second drag and a
// hand-off wait or are dropped, so the carried node cannot go away under it.
TEST_F(MoveHandlers, TheDragIsModal) {
  w.Nodes.Select(Node("a"));
  Key(Qt::Key_F6);
  ASSERT_TRUE(Drag()->Dragging());
  Key(Qt::Key_Delete, Qt::ControlModifier);  // "&Узел"
  Key(Qt::Key_F5);                           // "Д&ублировать"
  Key(Qt::Key_F6);
  Key(Qt::Key_Insert);                               // "&Внутрь"
  QTest::mouseClick(w.ToolButton8, Qt::LeftButton);  // "&Внутрь" again: ends the drag
  EXPECT_FALSE(Drag()->Dragging());
  EXPECT_EQ(DumpTree(w.Nodes), "r{a{a1} b c} s{d}");

  Key(Qt::Key_F6);
  ASSERT_TRUE(Drag()->Dragging());
  w.SendHandOff(QDir::currentPath().toStdString() + "|");
  QApplication::processEvents();
  EXPECT_FALSE(w.HandOffReceived) << "the hand-off waits for the drag";
  EXPECT_EQ(w.DraggedNode, Node("a"));
  QTest::mouseMove(Viewport(), At("d"));
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, At("d"));
  QApplication::processEvents();
  EXPECT_TRUE(w.HandOffReceived) << "and then runs";
  EXPECT_EQ(DumpTree(w.Nodes), "r{b c} s{a{a1} d}");
}

// Moving inside the top or bottom margin scrolls one node per movement; holding still does
// not; the margin follows the tree's font.
TEST_F(MoveHandlers, EdgeScrollingFollowsThePointer) {
  TTreeNode* root = LongList();
  w.Nodes.Select(root->Item(0));
  QTest::mouseMove(Viewport(), Viewport()->rect().center());  // the drag starts off the edges
  QApplication::processEvents();
  auto topIndex = [&] { return w.TreeView1->GetNodeAt(QPoint(0, 0))->AbsoluteIndex(); };
  ASSERT_EQ(topIndex(), 0u);

  Key(Qt::Key_F6);
  ASSERT_TRUE(Drag()->Dragging());
  const int bottom = Viewport()->height();
  QTest::mouseMove(Viewport(), QPoint(40, bottom - 3));
  QTest::mouseMove(Viewport(), QPoint(41, bottom - 3));
  QTest::mouseMove(Viewport(), QPoint(41, bottom - 3));  // holding still
  EXPECT_EQ(topIndex(), 2u);
  QTest::mouseMove(Viewport(), QPoint(40, bottom - 12));  // outside the 9-pixel margin
  EXPECT_EQ(topIndex(), 2u);
  QTest::mouseMove(Viewport(), QPoint(40, 2));
  EXPECT_EQ(topIndex(), 1u);

  // A font twice as tall widens the margin to 19 pixels.
  TTreeViewProps props = w.Nodes.ViewProps();
  props.Font.Height = -38;
  w.Nodes.SetViewProps(props);
  QTest::mouseMove(Viewport(), QPoint(40, bottom - 12));
  EXPECT_EQ(topIndex(), 2u);
  QTest::mouseMove(Viewport(), QPoint(40, 15));
  QTest::mouseMove(Viewport(), QPoint(41, 15));
  QTest::mouseMove(Viewport(), QPoint(42, 15));
  EXPECT_EQ(topIndex(), 0u) << "no further than the first node";
  Key(Qt::Key_Escape);
  EXPECT_EQ(w.Nodes.Count(), 101u);
}

// Only a row a drop would move the carried branch in front of is framed, with the pointer saying
// so; a source root, the carried node, its branch, its next sibling and empty space are neither
// framed nor offered.
TEST_F(MoveHandlers, OnlyRowsThatTakeTheDropAreFramed) {
  const struct {
    const char* Target;  // null: below the last row
    bool Takes;
  } cases[] = {{"r", false}, {"a", false}, {"a1", false}, {"b", false},
               {"c", true},  {"s", false}, {"d", true},   {nullptr, false}};
  w.Nodes.Select(Node("a"));
  const QImage before = Repainted();
  Key(Qt::Key_F6);
  ASSERT_TRUE(Drag()->Dragging());
  // At the right edge: the carried text, drawn right of the pointer, stays out of sight.
  const int x = Viewport()->width() - 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Target ? c.Target : "below the rows");
    const QPoint at(x, c.Target ? At(c.Target).y() : At("d").y() + 40);
    QTest::mouseMove(Viewport(), at);
    EXPECT_EQ(Pointer(), c.Takes ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    const QImage during = OnScreen();
    EXPECT_EQ(during != before, c.Takes);
    if (!c.Takes) continue;
    const QRect row = w.TreeView1->visualRect(w.TreeView1->Model()->IndexOf(Node(c.Target)));
    EXPECT_NE(during.copy(row), before.copy(row)) << "the frame is on its row";
  }
  Key(Qt::Key_Escape);
  EXPECT_EQ(DumpTree(w.Nodes), "r{a{a1} b c} s{d}");
}

// While the view scrolls under a drag, the screen shows what a repaint draws: no frame or
// carried text is left behind where the rows moved from.
TEST_F(MoveHandlers, EdgeScrollingLeavesNothingBehind) {
  TTreeNode* root = LongList();
  // The carried node is the last one, out of sight: only the drag's own drawing is looked at.
  w.Nodes.Select(root->GetLastChild());
  w.Nodes.SetTopItem(root);
  QTest::mouseMove(Viewport(), Viewport()->rect().center());
  QApplication::processEvents();
  EXPECT_TRUE(OnScreen() == Repainted()) << "before the drag";
  Key(Qt::Key_F6);
  ASSERT_TRUE(Drag()->Dragging());
  EXPECT_TRUE(OnScreen() == Repainted()) << "as it starts";
  const int bottom = Viewport()->height();
  int x = 40;
  for (int y : {bottom - 3, bottom - 3, bottom - 3, 2, 2}) {
    QTest::mouseMove(Viewport(), QPoint(++x, y));
    SCOPED_TRACE(testing::Message() << "top row " << w.Nodes.TopItem()->Text());
    EXPECT_TRUE(OnScreen() == Repainted());
  }
  EXPECT_EQ(w.Nodes.TopItem(), root->Item(0)) << "three rows down, two up";
  EXPECT_EQ(w.DraggedNode, root->GetLastChild());
  Key(Qt::Key_Escape);
}

}  // namespace
