// The bookmark dialog through its commands: F11 and Shift+Ctrl+F11 open it on the selected node,
// its buttons change "&Закладки", and a fill of its list chooses no line and keeps the edit text.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <initializer_list>

#include "app/Unit1.h"
#include "editing/Unit4.h"
#include "platform/source_encoding.h"
#include "tests/tree_text.h"

namespace {

class BookmarkDialog : public testing::Test {
 protected:
  // r{a b{c}} s, both roots listed under "&Окна".
  void SetUp() override {
    BuildTree(w.Nodes, "r{a b{c}} s");
    AddSourceListEntry(w.SourceList, w.Nodes.Root(0));
    AddSourceListEntry(w.SourceList, w.Nodes.Root(1));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.TreeView1->setFocus();
  }
  void Select(const char* node) { w.Nodes.Select(Find(w.Nodes, node)); }

  // Presses the key in the main window; while the dialog it opens is up, runs `inside`, then
  // closes the dialog if `inside` left it open. False when no dialog opened.
  bool Open(int key, Qt::KeyboardModifiers mods, std::function<void(TRamulixmisc1*)> inside) {
    bool opened = false;
    QTimer::singleShot(0, &w, [&] {
      auto* d = qobject_cast<TRamulixmisc1*>(QApplication::activeModalWidget());
      if (!d) return;
      opened = true;
      inside(d);
      if (d->isVisible()) d->reject();
    });
    QTest::keyClick(w.TreeView1, static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();  // with no dialog the timer runs here and finds none
    return opened;
  }
  bool F11(std::function<void(TRamulixmisc1*)> inside) {
    return Open(Qt::Key_F11, Qt::NoModifier, inside);
  }
  bool Mark(std::function<void(TRamulixmisc1*)> inside) {
    return Open(Qt::Key_F11, Qt::ShiftModifier | Qt::ControlModifier, inside);
  }

  QList<QAction*> MenuEntries() {
    w.SyncEntryMenus();
    QList<QAction*> all = w.N42->menu()->actions();
    return all.mid(all.indexOf(w.N44) + 1);
  }
  QStringList MenuCaptions() {
    QStringList out;
    for (QAction* a : MenuEntries()) out << a->text();
    return out;
  }
  // Empties the box's field and types the characters into it one key at a time.
  static void TypeAfresh(QComboBox* box, std::initializer_list<const char16_t*> characters) {
    box->setEditText("");
    for (const char16_t* typed : characters) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf16(typed));
      QApplication::sendEvent(box, &press);
    }
    QApplication::processEvents();
  }
  static QStringList ListOf(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  }

  TRamulixcn w;
};

TEST_F(BookmarkDialog, OpensOnlyOnANodeOtherThanASourceRoot) {
  auto never = [](TRamulixmisc1*) { ADD_FAILURE() << "no dialog expected"; };
  EXPECT_FALSE(F11(never)) << "nothing selected";
  Select("r");
  EXPECT_FALSE(F11(never)) << "a source root";
  // "По&метить" on a source root: no dialog, but its text waits in the combo box.
  EXPECT_FALSE(Mark(never));
  Select("a");
  bool seen = false;
  EXPECT_TRUE(F11([&](TRamulixmisc1* d) {
    seen = true;
    EXPECT_EQ(d, w.Ramulixmisc1) << "one dialog for the life of the window";
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Закладку"));
    EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("r"));
    EXPECT_EQ(d->ComboBox1->currentIndex(), -1);
    // The dialog's own focus (the offscreen platform leaves window activation to chance).
    EXPECT_EQ(d->focusWidget(), d->ComboBox1);
    EXPECT_TRUE(d->Button4->isDefault());
  }));
  EXPECT_TRUE(seen);
  EXPECT_TRUE(MenuCaptions().isEmpty());
}

// The whole life of two bookmarks, driven by the keys and the dialog's buttons.
TEST_F(BookmarkDialog, AddReplaceAndDeleteThroughTheButtons) {
  Select("a");
  ASSERT_TRUE(Mark([](TRamulixmisc1* d) {
    EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("a"));
    d->Button1->click();
    EXPECT_FALSE(d->isVisible()) << "added: the dialog closes";
  }));
  EXPECT_EQ(MenuCaptions(), QStringList{"a"});
  EXPECT_EQ(Find(w.Nodes, "a")->Data(), w.Bookmarks.At(0));

  Select("c");
  ASSERT_TRUE(F11([](TRamulixmisc1* d) {
    EXPECT_EQ(ListOf(d->ComboBox1), QStringList{"a"});
    EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("a")) << "kept from the last opening";
    d->ComboBox1->setEditText(QString::fromUtf16(u"&Метка"));
    d->Button1->click();
  }));
  EXPECT_EQ(MenuCaptions(), (QStringList{"a", QString::fromUtf16(u"&Метка")}));
  EXPECT_EQ(w.Bookmarks.At(1)->Caption, "&\xCC\xE5\xF2\xEA\xE0") << "stored as code page bytes";

  // Move the first bookmark onto b; its menu entry stays where it is and now leads to b.
  Select("b");
  QAction* first = MenuEntries()[0];
  ASSERT_TRUE(F11([](TRamulixmisc1* d) {
    EXPECT_EQ(ListOf(d->ComboBox1), (QStringList{"a", QString::fromUtf16(u"Метка")}));
    d->ComboBox1->setCurrentIndex(0);
    d->Button3->click();
    EXPECT_FALSE(d->isVisible());
  }));
  EXPECT_EQ(MenuEntries()[0], first);
  EXPECT_EQ(Find(w.Nodes, "a")->Data(), nullptr);
  Select("s");
  first->trigger();
  EXPECT_EQ(w.Nodes.Selected(), Find(w.Nodes, "b"));
  EXPECT_EQ(w.Nodes.TopItem(), Find(w.Nodes, "b"));

  ASSERT_TRUE(F11([](TRamulixmisc1* d) {
    d->ComboBox1->setCurrentIndex(1);
    d->Button2->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(ListOf(d->ComboBox1), QStringList{"a"});
  }));
  EXPECT_EQ(MenuCaptions(), QStringList{"a"});
  EXPECT_EQ(Find(w.Nodes, "c")->Data(), nullptr);

  // Deleting the marked node through the tree's command takes its entry out of the menu.
  QTest::keyClick(w.TreeView1, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(MenuCaptions().isEmpty());
  EXPECT_EQ(w.Bookmarks.Count(), 0u);
  EXPECT_EQ(w.SourceList.Count(), 2u);
}

TEST_F(BookmarkDialog, RefusalsLeaveTheDialogOpenAndChangeNothing) {
  Select("a");
  ASSERT_TRUE(Mark([](TRamulixmisc1* d) { d->Button1->click(); }));
  ASSERT_EQ(MenuCaptions(), QStringList{"a"});
  ASSERT_TRUE(F11([](TRamulixmisc1* d) {
    d->Button1->click();
    EXPECT_TRUE(d->isVisible()) << "add on a marked node";
    d->ComboBox1->setEditText("");
    d->Button1->click();
    EXPECT_TRUE(d->isVisible()) << "add with an empty name";
    d->Button3->click();
    EXPECT_TRUE(d->isVisible()) << "replace with no line chosen";
    d->ComboBox1->setCurrentIndex(0);
    d->Button3->click();
    EXPECT_TRUE(d->isVisible()) << "replace onto a marked node";
    d->ComboBox1->setCurrentIndex(-1);
    d->Button2->click();
    EXPECT_TRUE(d->isVisible()) << "delete with no line chosen";
    d->ComboBox1->setEditText("typed");
    // Enter in the combo box presses the default button: closed, nothing added.
    QTest::keyClick(d->ComboBox1, Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
  }));
  EXPECT_EQ(MenuCaptions(), QStringList{"a"});
  EXPECT_EQ(w.Ramulixmisc1->ComboBox1->count(), 1) << "Enter put nothing into the list";
  EXPECT_EQ(Find(w.Nodes, "a")->Data(), w.Bookmarks.At(0));
}

// A name becomes bytes: what the code page cannot hold is refused as it is typed.
TEST_F(BookmarkDialog, CharactersWithoutAByteCannotBeTyped) {
  Select("a");
  ASSERT_TRUE(F11([&](TRamulixmisc1* d) {
    TypeAfresh(d->ComboBox1, {u"ж", u"中", u"€"});
    EXPECT_EQ(d->ComboBox1->currentText(), QString::fromUtf16(u"ж€"));
    d->Button1->click();
  }));
  EXPECT_EQ(w.Bookmarks.At(0)->Caption, "\xE6\x88");
}

// In a UTF-8 source a name is typed as UTF-8 bytes, characters outside code page 1251 included;
// the list and the menu show it as UTF-8. The text "По&метить" takes from a source root is its
// file name, UTF-8 whatever its source's mode (here code page 1251).
TEST_F(BookmarkDialog, Utf8Names) {
  Select("a");
  w.N52->trigger();
  ASSERT_TRUE(w.N52->isChecked());
  ASSERT_EQ(SourceTextMode(w.Nodes.Root(1)), TTextMode::Cp1251);
  w.Nodes.SetText(w.Nodes.Root(1), "\xD0\xBF\xD1\x80\xD0\xB8.c");  // "при.c"
  w.Nodes.Select(w.Nodes.Root(1));
  EXPECT_FALSE(Mark([](TRamulixmisc1*) {}));
  Select("a");
  ASSERT_TRUE(F11([](TRamulixmisc1* d) {
    EXPECT_EQ(d->ComboBox1->currentText(), QString::fromUtf16(u"при.c"));
    TypeAfresh(d->ComboBox1, {u"ж", u"中"});
    EXPECT_EQ(d->ComboBox1->currentText(), QString::fromUtf16(u"ж中"));
    d->Button1->click();
  }));
  EXPECT_EQ(w.Bookmarks.At(0)->Caption, "\xD0\xB6\xE4\xB8\xAD");
  EXPECT_EQ(MenuCaptions(), QStringList{QString::fromUtf16(u"ж中")});
  // Typing in the dialog leaves the offscreen platform without an active window: back to the tree.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.TreeView1->setFocus();
  Select("c");
  ASSERT_TRUE(F11([](TRamulixmisc1* d) {
    EXPECT_EQ(ListOf(d->ComboBox1), QStringList{QString::fromUtf16(u"ж中")});
    d->ComboBox1->setCurrentIndex(0);
    d->Button3->click();  // the bookmark found by its UTF-8 name moves to c
    EXPECT_FALSE(d->isVisible());
  }));
  EXPECT_EQ(Find(w.Nodes, "c")->Data(), w.Bookmarks.At(0));
  EXPECT_EQ(Find(w.Nodes, "a")->Data(), nullptr);
}

// Qt's editable combo box makes the first item put into an empty list current and shows its
// text; a fill must neither choose a line nor lose what the field held.
struct Fill {
  const char* edit;                // the edit text before the fill
  std::vector<const char*> was;    // the list before; a leading '*' marks the chosen line
  std::vector<const char*> marks;  // the bookmark captions
  QStringList list;                // the list after
};

// Test names and failures show the case, not the bytes of the struct.
void PrintTo(const Fill& f, std::ostream* os) {
  *os << "edit \"" << f.edit << "\", " << f.was.size() << " lines, " << f.marks.size()
      << " bookmarks";
}

class FillTable : public testing::TestWithParam<Fill> {};

TEST_P(FillTable, ChoosesNoLineAndKeepsTheEditText) {
  const Fill& f = GetParam();
  TTreeNodes nodes;
  TMenuEntryList bookmarks;
  BuildTree(nodes, "r{a b c}");
  for (size_t i = 0; i < f.marks.size(); ++i)
    nodes.At(static_cast<uint32_t>(i + 1))->SetData(bookmarks.Append(f.marks[i]));
  TRamulixmisc1 d(&nodes, &bookmarks);
  for (const char* line : f.was) {
    bool chosen = *line == '*';
    d.ComboBox1->addItem(chosen ? line + 1 : line);
    if (chosen) d.ComboBox1->setCurrentIndex(d.ComboBox1->count() - 1);
  }
  d.ComboBox1->setEditText(f.edit);
  d.FormShow();
  EXPECT_EQ(d.ComboBox1->currentIndex(), -1);
  EXPECT_EQ(d.ComboBox1->currentText(), f.edit);
  QStringList list;
  for (int i = 0; i < d.ComboBox1->count(); ++i) list << d.ComboBox1->itemText(i);
  EXPECT_EQ(list, f.list);
  // A second fill is the same.
  d.FormShow();
  EXPECT_EQ(d.ComboBox1->currentIndex(), -1);
  EXPECT_EQ(d.ComboBox1->currentText(), f.edit);
}

INSTANTIATE_TEST_SUITE_P(BookmarkDialog, FillTable,
                         testing::Values(Fill{"", {}, {"&one"}, {"one"}},
                                         Fill{"typed", {}, {"&one", "t&w&o"}, {"one", "two"}},
                                         Fill{"typed", {"old", "*chosen"}, {"x"}, {"x"}},
                                         Fill{"", {"*chosen"}, {"x", "y"}, {"x", "y"}},
                                         Fill{"kept", {"*gone"}, {}, {}},
                                         Fill{"x", {}, {"x", "y", "x"}, {"x", "y", "x"}}));

}  // namespace
