// "&Отменить" and "&Вернуть" in the window: the items, their keys and captions, what they take
// back through the real menus, the editor keeping its own undo, and the loads that clear them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "app/Unit1.h"
#include "editing/bookmarks.h"
#include "image/tree_image.h"
#include "platform/qt/tree_drag.h"
#include "syntax/syntax_encoder.h"
#include "tests/failing_new.h"
#include "tests/message_log.h"
#include "tests/syntax_fixture.h"
#include "tests/tree_text.h"

namespace {

class HistoryHandlers : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.TreeView1->setFocus();
    // Two sources made as the user makes them, so that each has its "&Окна" entry.
    w.N24->trigger();
    w.N20->trigger();
    w.N24->trigger();
    w.History.Clear();
    w.Nodes.Select(w.Nodes.Root(0)->Item(0));
  }
  void TearDown() override {
    if (w.TreeView1->Drag()->Dragging()) w.TreeView1->Drag()->CancelDrag();
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
  }
  // The tree, then the captions after "&Окна"'s separator.
  std::string State() {
    std::string out = DumpTree(w.Nodes) + " |";
    w.SyncEntryMenus();
    QList<QAction*> items = w.N38->menu()->actions();
    for (qsizetype i = items.indexOf(w.N40) + 1; i < items.size(); ++i)
      out += " " + items[i]->text().toStdString();
    return out;
  }

  TRamulixcn w;
};

TEST_F(HistoryHandlers, TwoItemsEndTheEditMenuDisabledUntilThereIsAStep) {
  QList<QAction*> items = w.PopupMenu1->actions();
  ASSERT_GE(items.size(), 4);
  EXPECT_EQ(items[items.size() - 4], w.N51) << "the earlier items keep their places";
  EXPECT_TRUE(items[items.size() - 3]->isSeparator());
  EXPECT_EQ(items[items.size() - 2], w.N54);
  EXPECT_EQ(items[items.size() - 1], w.N55);
  EXPECT_EQ(w.N54->text(), "&Отменить");
  EXPECT_EQ(w.N55->text(), "&Вернуть");
  EXPECT_EQ(w.N54->shortcut(), QKeySequence("Ctrl+Z"));
  EXPECT_EQ(w.N55->shortcuts(),
            (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
  EXPECT_EQ(w.N55->property("ShortCutText").toString(), "Ctrl+Y");
  EXPECT_FALSE(w.N54->isEnabled());
  EXPECT_FALSE(w.N55->isEnabled());
}

TEST_F(HistoryHandlers, KeysTakeADeletionBackAndMakeItAgain) {
  std::string before = State();
  w.Nodes.Select(w.Nodes.Root(0));
  Key(Qt::Key_Delete, Qt::ControlModifier);  // "&Узел" on the first source
  std::string after = State();
  EXPECT_EQ(after, "New source | New source");
  EXPECT_EQ(w.N54->text(), "&Отменить: удаление узла");
  EXPECT_TRUE(w.N54->isEnabled());

  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(State(), before) << "the source and its entry under \"&Окна\" are back";
  EXPECT_EQ(w.Nodes.Selected(), w.Nodes.Root(0));
  EXPECT_FALSE(w.N54->isEnabled());
  EXPECT_EQ(w.N55->text(), "&Вернуть: удаление узла");

  const struct {
    int key;
    Qt::KeyboardModifiers mods;
  } redoKeys[] = {{Qt::Key_Y, Qt::ControlModifier},
                  {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}};
  for (auto [key, mods] : redoKeys) {
    Key(key, mods);
    EXPECT_EQ(State(), after);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(State(), before);
  }
}

// An undo or redo without the memory it needs is refused whole: a box names the command, and the
// tree, "&Окна" and both items are as they were.
TEST_F(HistoryHandlers, ATurnWithoutMemoryIsAMessageAndChangesNothing) {
  QStringList messages;
  LogMessages(w, messages);
  w.Nodes.Select(w.Nodes.Root(0));
  Key(Qt::Key_Delete, Qt::ControlModifier);  // "&Узел": a source goes, with its "&Окна" entry
  const std::string deleted = State();
  // The handlers run as their items run them, with no memory left once they have begun.
  auto turnWithoutMemory = [&](QAction* item, void (TRamulixcn::*handler)(QObject*)) {
    w.GuardCommand(item->text(), [&] {
      TNewBudget none(0);
      (w.*handler)(nullptr);
    });
  };
  turnWithoutMemory(w.N54, &TRamulixcn::N54Click);
  EXPECT_EQ(State(), deleted);
  EXPECT_TRUE(w.N54->isEnabled());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0],
            "Ошибка|Команда «Отменить: удаление узла» не выполнена: недостаточно памяти.");

  w.N54->trigger();
  const std::string restored = State();
  EXPECT_NE(restored, deleted);
  turnWithoutMemory(w.N55, &TRamulixcn::N55Click);
  EXPECT_EQ(State(), restored);
  EXPECT_TRUE(w.N55->isEnabled());
  EXPECT_EQ(messages.size(), 2);
  w.N55->trigger();
  EXPECT_EQ(State(), deleted);
}

// An image load that runs out of memory at any point changes nothing: the tree, "&Окна",
// "&Закладки", the look and the history stay as they were; given enough, the image comes in.
TEST_F(HistoryHandlers, AnImageLoadWithoutMemoryChangesNothing) {
  TTreeNodes other;
  BuildTree(other, "p{q r{s}} t u{v}");
  TTreeViewProps look = other.ViewProps();
  look.Indent = 40;
  TByteBuffer image;
  ASSERT_TRUE(BuildTreeImage(other, look, image));
  ASSERT_NE(AddBookmark(w.Nodes, w.Bookmarks, "mark"), nullptr);
  w.N24->trigger();
  auto state = [&] {
    std::string out = State() + " | marks:";
    for (size_t i = 0; i < w.Bookmarks.Count(); ++i) out += " " + w.Bookmarks.At(i)->Caption;
    return out + " | " + w.N54->text().toStdString() + " | indent " +
           std::to_string(w.Nodes.ViewProps().Indent);
  };
  std::string current = state();
  const std::string after = "p{q r{s}} t u{v} | p t u | marks: | &Отменить | indent 40";
  bool loaded = false;
  for (long allowed = 0; !loaded && allowed < 1000; ++allowed) {
    TStatus s;
    bool toldWithoutMemory = false;
    {
      TNewBudget budget(allowed);
      try {
        s = LoadTreeImageBytes(image.View(), w.Nodes, w.SourceList);
      } catch (const std::bad_alloc&) {
        toldWithoutMemory = true;  // the window's widgets, told of the new tree, ran out
      }
    }
    if (toldWithoutMemory) {
      // The core had changed whole before anything was told: the window's command guard
      // reports it and the next repaint shows the new tree.
      ASSERT_EQ(state(), after) << allowed << " allocations allowed";
      current = after;
      continue;
    }
    loaded = s.ok();
    if (loaded) break;
    ASSERT_EQ(s.Kind(), TStatusKind::skOutOfMemory);
    ASSERT_EQ(state(), current) << allowed << " allocations allowed";
  }
  ASSERT_TRUE(loaded);
  EXPECT_EQ(state(), after);
}

TEST_F(HistoryHandlers, TheOpenEditorKeepsItsOwnUndo) {
  Key(Qt::Key_Return);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->insert("abc");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), "") << "the editor took its typing back";
  EXPECT_FALSE(w.History.CanUndo()) << "and the tree's history saw nothing";
  editor->insert("xyz");
  Key(Qt::Key_Return);
  EXPECT_EQ(w.Nodes.Root(0)->Item(0)->Text(), "xyz");
  EXPECT_EQ(w.N54->text(), "&Отменить: изменение текста");
  w.N54->trigger();
  EXPECT_EQ(w.Nodes.Root(0)->Item(0)->Text(), "");
}

TEST_F(HistoryHandlers, DuplicateAndItsDropAreOneStep) {
  w.Nodes.Select(w.Nodes.Root(0));
  w.N20->trigger();  // a second node in the first source, to drop in front of
  w.Nodes.Expand(w.Nodes.Root(0), false);
  w.Nodes.Select(w.Nodes.Root(0)->Item(0));
  w.History.Clear();
  std::string before = State();
  w.N32->trigger();  // the copy, then a drag that a click ends
  ASSERT_TRUE(w.TreeView1->Drag()->Dragging());
  QWidget* viewport = w.TreeView1->viewport();
  QPoint target =
      w.TreeView1->visualRect(w.TreeView1->Model()->IndexOf(w.Nodes.Root(0)->Item(2))).center();
  QTest::mouseMove(viewport, target);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, target);
  ASSERT_FALSE(w.TreeView1->Drag()->Dragging());
  EXPECT_EQ(w.Nodes.Root(0)->Count(), 3u);
  EXPECT_EQ(w.History.UndoCount(), 1u);
  EXPECT_EQ(w.N54->text(), "&Отменить: дублирование");
  w.N54->trigger();
  EXPECT_EQ(State(), before);
}

// An image replaces every node: the steps before it name nothing any more. A syntax file changes
// no node, whether it loads or not: the steps stay.
TEST_F(HistoryHandlers, LoadingAnImageClearsTheHistoryASyntaxKeepsIt) {
  std::string image = Path("one.sve");
  ASSERT_TRUE(SaveTreeImage(w.Nodes, w.Nodes.ViewProps(), image));
  std::string bytes;
  ASSERT_TRUE(EncodeSyntax(BraceRules(), bytes));
  std::string syntax = WriteFile("rules.sss", bytes);
  const struct {
    const char* name;
    std::function<void()> load;
    bool clears;
  } cases[] = {
      {"image", [&] { w.OpenDialog2.FileName = image, w.N49Click(nullptr); }, true},
      {"syntax", [&] { w.OpenDialog1.FileName = syntax, w.N4Click(nullptr); }, false},
      {"missing syntax", [&] { w.OpenDialog1.FileName = Path("none.sss"), w.N4Click(nullptr); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w.N24->trigger();
    ASSERT_TRUE(w.N54->isEnabled());
    w.SetStatusText(QString());
    c.load();
    EXPECT_EQ(w.N54->isEnabled(), !c.clears);
    EXPECT_FALSE(w.N55->isEnabled());
    EXPECT_EQ(w.N54->text(), c.clears ? "&Отменить" : "&Отменить: создание источника");
    EXPECT_EQ(w.StatusText(), c.clears ? "История отмен очищена" : "");
  }
}

}  // namespace
