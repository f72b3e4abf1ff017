// The tree view shows what the commands act on: after every command that changes the tree or the
// selection, the view's current row and its one highlighted row are the selected node's, they
// stay so when a menu closes or the window gets the focus back, and Down goes on from there. Run
// through the real window: keys, the pop-up menu, the find dialog and drags with the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "app/Unit1.h"
#include "platform/menu_entries.h"
#include "platform/qt/tree_drag.h"
#include "tests/main_window_fixture.h"
#include "tests/tree_text.h"

namespace {

class SelectionShown : public MainWindowFixture {
 protected:
  void SetUp() override {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  }
  void TearDown() override {
    if (w.TreeView1->Drag()->Dragging()) w.TreeView1->Drag()->CancelDrag();
  }
  // Two sources, each with its "&Окна" entry, every branch open but c's; no step to undo.
  void Reset(const char* selected) {
    if (w.TreeView1->Drag()->Dragging()) w.TreeView1->Drag()->CancelDrag();
    w.ReplaceDialog1->hide();
    w.Settings->DefaultDragAction = false;
    w.Nodes.Clear();
    BuildTree(w.Nodes, "r{a{a1 a2} b c{c1 c2} f} s{d{d1} e}");
    for (uint32_t i = 0; i < w.Nodes.RootCount(); ++i)
      AddSourceListEntry(w.SourceList, w.Nodes.Root(i));
    w.Nodes.FullExpand();
    w.Nodes.SetExpanded(Node("c"), false);
    w.History.Clear();
    w.Nodes.Select(Node(selected));
    Activate(&w);
    w.TreeView1->setFocus();
  }

  TTreeNode* Node(const char* text) { return Find(w.Nodes, text); }
  QWidget* Viewport() { return w.TreeView1->viewport(); }
  // The middle of a node's row, viewport coordinates.
  QPoint At(const char* text) { return RowCentre(Node(text)); }
  QPoint RowCentre(const TTreeNode* node) {
    const QModelIndex row = w.TreeView1->Model()->IndexOf(node);
    return row.isValid() ? w.TreeView1->visualRect(row).center() : Viewport()->rect().center();
  }
  static void Activate(QWidget* window) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
  }
  // A right click on the selected node's row (or amid the rows) opens the pop-up menu.
  void OpenPopup() {
    const QPoint p = RowCentre(w.Nodes.Selected());
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, Viewport()->mapToGlobal(p));
    QApplication::sendEvent(Viewport(), &e);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.PopupMenu1));
  }
  // Chooses an item of the pop-up menu (or of one of its sub-menus) with the keyboard.
  void Popup(QAction* item) {
    OpenPopup();
    auto* menu = qobject_cast<QMenu*>(item->parent());
    if (menu != w.PopupMenu1) {
      w.PopupMenu1->setActiveAction(menu->menuAction());
      QTest::keyClick(w.PopupMenu1, Qt::Key_Right);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    }
    menu->setActiveAction(item);
    QTest::keyClick(menu, Qt::Key_Return);
    QApplication::processEvents();
  }
  // A click on the node's +/- button.
  void ClickButtonOf(const char* text) {
    const QRect item = w.TreeView1->visualRect(w.TreeView1->Model()->IndexOf(Node(text)));
    const QPoint p(item.left() - w.TreeView1->indentation() / 2, item.center().y());
    ASSERT_EQ(w.TreeView1->ButtonAt(p), Node(text));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, p);
  }
  // "Найти далее" in the open find dialog, then "Отмена"; the main window is active again.
  void FindAndCancel(const QString& text) {
    ASSERT_TRUE(w.ReplaceDialog1->isVisible());
    w.ReplaceDialog1->SetFindText(text);
    w.ReplaceDialog1->findChild<QPushButton*>("FindNext")->click();
    w.ReplaceDialog1->findChild<QPushButton*>("Cancel")->click();
    Activate(&w);
  }
  // A drag with either drag action ("Дублироват&ь" or not): started by the key of
  // "&Переместить" or "Д&ублировать" and ended by a click on the target's row, or carried there
  // with the button held.
  void KeyDrop(int key, const char* target, bool duplicate = false) {
    w.Settings->DefaultDragAction = duplicate;
    Key(key);
    ClickOn(target);
  }
  void ClickOn(const char* target) {
    QTest::mouseMove(Viewport(), At(target));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, At(target));
  }
  void MouseDrag(const char* from, const char* to, bool duplicate = false) {
    w.Settings->DefaultDragAction = duplicate;
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, At(from));
    QTest::mouseMove(Viewport(), At(to));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At(to));
  }

  // The view shows the selected node as current and as its one highlighted row; nothing while
  // the node is hidden in a closed branch.
  void ExpectShown(const std::string& when) {
    TTreeNode* selected = w.Nodes.Selected();
    TTreeModel* model = w.TreeView1->Model();
    const QModelIndex row = model->IndexOf(selected);
    TTreeNode* current = model->NodeOf(w.TreeView1->currentIndex());
    EXPECT_EQ(current, row.isValid() ? selected : nullptr)
        << when << ": current row " << (current ? current->Text() : "none") << ", selected "
        << (selected ? selected->Text() : "none");
    std::string highlighted;
    for (const QModelIndex& i : w.TreeView1->selectionModel()->selectedIndexes())
      highlighted += std::string(model->NodeOf(i)->Text()) + ' ';
    EXPECT_EQ(highlighted, row.isValid() ? std::string(selected->Text()) + ' ' : "") << when;
  }
  // The next node in display order whose ancestors are all open; the node itself at the end.
  TTreeNode* NextShown(TTreeNode* n) {
    for (uint32_t i = n->AbsoluteIndex() + 1; i < w.Nodes.Count(); ++i)
      if (w.Nodes.At(i)->IsVisible()) return w.Nodes.At(i);
    return n;
  }
};

TEST_F(SelectionShown, AfterEveryCommandTheViewShowsTheSelection) {
  const struct {
    const char* Name;
    const char* Selected;  // before the command
    std::function<void()> Run;
  } cases[] = {
      // "&Правка", which is also the pop-up menu: each item from the pop-up, the moves also by
      // key.
      {"find by key, Отмена", "a",
       [this] {
         Key(Qt::Key_F7);
         FindAndCancel("c2");
       }},
      {"find from the pop-up, Отмена", "b",
       [this] {
         Popup(w.N22);
         FindAndCancel("");
       }},
      {"add before", "b", [this] { Popup(w.N18); }},
      {"add inside", "b", [this] { Popup(w.N20); }},
      {"add after", "c", [this] { Popup(w.N19); }},
      {"delete leaves", "a", [this] { Popup(w.N14); }},
      {"delete a node", "b", [this] { Popup(w.N12); }},
      {"delete a last child", "a2", [this] { Popup(w.N12); }},
      {"delete a source", "r", [this] { Popup(w.N12); }},
      {"move from the pop-up", "b",
       [this] {
         Popup(w.N30);
         ClickOn("e");
       }},
      {"duplicate from the pop-up", "a",
       [this] {
         Popup(w.N32);
         ClickOn("d1");
       }},
      {"expand a branch", "c", [this] { Popup(w.N15); }},
      {"collapse a branch", "a", [this] { Popup(w.N13); }},
      {"mark", "a1", [this] { Popup(w.N51); }},
      {"undo from the pop-up", "b",
       [this] {
         Key(Qt::Key_Delete, Qt::ControlModifier);
         Popup(w.N54);
       }},
      {"redo from the pop-up", "b",
       [this] {
         Key(Qt::Key_Delete, Qt::ControlModifier);
         Key(Qt::Key_Z, Qt::ControlModifier);
         Popup(w.N55);
       }},
      // The other menus' commands that select.
      {"new source", "b", [this] { Key(Qt::Key_F3, Qt::ShiftModifier); }},
      {"expand the whole tree", "b",
       [this] { Key(Qt::Key_F8, Qt::ShiftModifier | Qt::ControlModifier); }},
      {"collapse the whole tree", "b", [this] { Key(Qt::Key_F8); }},
      {"a source's entry", "b",
       [this] {
         w.SyncEntryMenus();
         w.N38->menu()->actions().last()->trigger();
       }},
      {"modify bookmarks", "a1", [this] { Key(Qt::Key_F11); }},
      // A selected node hidden in a closed branch: by the branch's button, or by an undo that
      // selects it there.
      {"close the selection's branch", "a1", [this] { ClickButtonOf("a"); }},
      {"undo into a closed branch", "a1",
       [this] {
         Key(Qt::Key_Delete, Qt::ControlModifier);
         ClickButtonOf("a");
         Key(Qt::Key_Z, Qt::ControlModifier);
         ASSERT_FALSE(w.Nodes.Selected()->IsVisible());
       }},
      // Drops: a leaf to another parent further down, a closed branch down, a leaf up and out of
      // its parent; with the mouse, by "&Переместить" and by "Д&ублировать", either drag action.
      {"mouse, move", "b", [this] { MouseDrag("b", "e"); }},
      {"mouse, duplicate", "b", [this] { MouseDrag("b", "e", true); }},
      {"mouse, a closed branch", "c", [this] { MouseDrag("c", "e"); }},
      {"mouse, upwards", "e", [this] { MouseDrag("e", "a1"); }},
      {"F6, move", "a1", [this] { KeyDrop(Qt::Key_F6, "f"); }},
      {"F6, duplicate", "c", [this] { KeyDrop(Qt::Key_F6, "e", true); }},
      {"F5, move", "c", [this] { KeyDrop(Qt::Key_F5, "d1"); }},
      {"F5, duplicate", "a1", [this] { KeyDrop(Qt::Key_F5, "e", true); }},
      // Undo and redo of a move by their keys.
      {"undo a move", "b",
       [this] {
         KeyDrop(Qt::Key_F6, "e");
         Key(Qt::Key_Z, Qt::ControlModifier);
       }},
      {"redo a move", "b",
       [this] {
         KeyDrop(Qt::Key_F6, "e");
         Key(Qt::Key_Z, Qt::ControlModifier);
         Key(Qt::Key_Y, Qt::ControlModifier);
       }},
  };
  QLineEdit elsewhere;  // another window, to take the focus away
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset(c.Selected);
    c.Run();
    ASSERT_FALSE(w.TreeView1->Drag()->Dragging());
    TTreeNode* selected = w.Nodes.Selected();
    ASSERT_NE(selected, nullptr);
    ExpectShown("after the command");

    OpenPopup();
    QTest::keyClick(w.PopupMenu1, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_TRUE(w.TreeView1->hasFocus());
    EXPECT_EQ(w.Nodes.Selected(), selected) << "a menu closed";
    ExpectShown("after a menu closed");

    elsewhere.show();
    Activate(&elsewhere);
    Activate(&w);
    ASSERT_TRUE(w.TreeView1->hasFocus());
    EXPECT_EQ(w.Nodes.Selected(), selected) << "the focus came back";
    ExpectShown("after the focus came back");

    TTreeNode* next = NextShown(selected);
    Key(Qt::Key_Down);
    EXPECT_EQ(w.Nodes.Selected(), next) << "Down goes to " << next->Text();
    ExpectShown("after Down");
  }
}

}  // namespace
