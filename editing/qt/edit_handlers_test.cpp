// The node editing commands in the main window: in-place editing by Enter, and the same command
// reached by its shortcut and by its tool button.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include "app/Unit1.h"
#include "editing/qt/node_editor.h"
#include "platform/qt/qt_text.h"
#include "platform/view_values.h"
#include "tests/main_window_fixture.h"
#include "tests/tree_text.h"
#include "view/text_scale.h"

namespace {

QStringList warnings;
void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg) warnings << text;
}

class EditHandlers : public MainWindowFixture {
 protected:
  void SetUp() override {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.TreeView1->setFocus();
  }
  // The open in-place editor, or null.
  QLineEdit* Editor() {
    for (QLineEdit* e : w.TreeView1->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  }
  void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
  }
  // Tree text as in BuildTree, "_" for an empty node text.
  std::string Tree() { return DumpTree(w.Nodes, tdEmptyAsUnderscore); }
};

TEST_F(EditHandlers, EnterEditsInnerNodesButNeverSourceRoots) {
  bool allow = true;
  w.TreeView1Editing(w.TreeView1, nullptr, allow);
  EXPECT_FALSE(allow) << "nothing selected";
  w.N24Click(nullptr);
  TTreeNode* root = w.Nodes.Selected();
  ASSERT_NE(root, nullptr);
  Press(Qt::Key_Return);
  EXPECT_EQ(Editor(), nullptr) << "a source root is never edited";
  w.TreeView1->edit(w.TreeView1->Model()->IndexOf(root));  // as a click on its text would
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(root->Text(), "New source");

  w.N20Click(nullptr);
  w.Nodes.Select(root->GetFirstChild());
  warnings.clear();
  QtMessageHandler old = qInstallMessageHandler(RecordWarning);
  Press(Qt::Key_Return);
  QLineEdit* e = Editor();
  ASSERT_NE(e, nullptr);
  e->insert(QString::fromUtf16(u"узел"));
  Press(Qt::Key_Return);
  EXPECT_EQ(root->GetFirstChild()->Text(), "\xF3\xE7\xE5\xEB");
  qInstallMessageHandler(old);
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_TRUE(warnings.isEmpty()) << "the Enter that confirms tries no second edit: "
                                  << warnings.join(' ').toStdString();
}

// A text longer than the editor can lay out in good time opens no editor, by Enter or as a click
// would, and says so once per attempt; the node keeps its text. A text of the bound is edited.
TEST_F(EditHandlers, TextTooLongForTheEditorIsRefusedWithAMessage) {
  BuildTree(w.Nodes, "r{a b}");
  const std::string longest(kMostEditedBytes, 'b'), over(kMostEditedBytes + 1, 'a');
  w.Nodes.SetText(Find(w.Nodes, "a"), over);
  w.Nodes.SetText(Find(w.Nodes, "b"), longest);
  w.Nodes.SetExpanded(w.Nodes.Root(0), true);
  w.Nodes.Select(Find(w.Nodes, over));
  w.TreeView1->setFocus();

  Press(Qt::Key_Return);
  EXPECT_EQ(Editor(), nullptr);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(ByteCountText(over.size()))) << messages[0].toStdString();
  w.TreeView1->edit(w.TreeView1->Model()->IndexOf(w.Nodes.Selected()));
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(messages.size(), 2);
  EXPECT_EQ(w.Nodes.Selected()->Text(), over);

  w.Nodes.Select(Find(w.Nodes, longest));
  w.TreeView1->setFocus();
  Press(Qt::Key_Return);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(messages.size(), 2);
  Editor()->end(false);
  Editor()->insert("z");
  Press(Qt::Key_Return);
  EXPECT_EQ(w.Nodes.Root(0)->GetLastChild()->Text(), longest + "z");
}

// Keys that edit text (Ins, Shift+Del, Ctrl+Ins, Shift+Ins) belong to the open editor, not to
// the node commands bound to them.
TEST_F(EditHandlers, EditorKeysDoNotRunNodeCommands) {
  w.N24Click(nullptr);
  w.N20Click(nullptr);
  w.N20Click(nullptr);
  w.Nodes.Select(w.Nodes.Root(0)->GetFirstChild());
  std::string before = Tree();
  Press(Qt::Key_Return);
  ASSERT_NE(Editor(), nullptr);
  Editor()->insert("ab");
  Press(Qt::Key_Insert);
  Press(Qt::Key_Delete, Qt::ShiftModifier);
  Press(Qt::Key_Insert, Qt::ControlModifier);
  Press(Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(Tree(), before);
  ASSERT_NE(Editor(), nullptr);
  Press(Qt::Key_Escape);
}

// A command key while a node is edited ends the edit as Enter would, then runs; the keyboard
// is back with the tree.
TEST_F(EditHandlers, CommandKeyEndsTheEditFirst) {
  BuildTree(w.Nodes, "r{a{x} b}");
  w.Nodes.SetExpanded(w.Nodes.Root(0), true);
  w.Nodes.SetExpanded(Find(w.Nodes, "a"), true);
  w.Nodes.Select(Find(w.Nodes, "a"));
  w.TreeView1->setFocus();

  Press(Qt::Key_Return);
  ASSERT_NE(Editor(), nullptr);
  Editor()->setText(QString::fromUtf16(u"\u20ACa"));
  Editor()->setModified(true);
  Press(Qt::Key_F8, Qt::ControlModifier);  // "&Свернуть" of the branch
  EXPECT_EQ(Tree(), "r{\x88\x61{x} b}");
  EXPECT_FALSE(w.Nodes.Selected()->Expanded()) << "the command ran after the edit";
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_TRUE(w.TreeView1->hasFocus());
  Press(Qt::Key_Insert);  // the keyboard works: "&Внутрь"
  EXPECT_EQ(Tree(), "r{\x88\x61{x _} b}");
}

// Characters the code page cannot hold are refused as they are typed, so that a click elsewhere
// stores what was typed, as Enter would: one step to undo.
TEST_F(EditHandlers, ClickElsewhereStoresTheEdit) {
  BuildTree(w.Nodes, "r{a b}");
  QStringList refused;
  w.NodeEditor->Refused = [&](const QString& m) { refused << m; };
  w.Nodes.Select(Find(w.Nodes, "b"));
  w.TreeView1->setFocus();
  Press(Qt::Key_Return);
  QLineEdit* e = Editor();
  ASSERT_NE(e, nullptr);
  e->end(false);
  for (const char16_t* typed : {u"ж", u"中", u"é", u"2"}) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf16(typed));
    QApplication::sendEvent(e, &press);
    QApplication::processEvents();
  }
  EXPECT_EQ(refused.size(), 2);
  EXPECT_EQ(e->text(), QString::fromUtf16(u"bж2"));

  const QPoint a =
      w.TreeView1->visualRect(w.TreeView1->Model()->IndexOf(Find(w.Nodes, "a"))).center();
  QTest::mouseClick(w.TreeView1->viewport(), Qt::LeftButton, {}, a);
  QApplication::processEvents();
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(Tree(), "r{a b\xE6\x32}");
  EXPECT_EQ(w.N54->text(), QStringLiteral("&Отменить: изменение текста"));
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Tree(), "r{a b}");
}

// The editor shows the whole height of its font: "_" and the tails of g, j, p, q and y, at every
// size of the font dialog and at any text height (the rows keep the font's height), and it stays
// inside the tree.
TEST_F(EditHandlers, EditorShowsTheFontsFullHeight) {
  const QString text = QStringLiteral("MAX_WORDS gjpqy");
  BuildTree(w.Nodes, "r{a}");
  w.Nodes.SetText(Find(w.Nodes, "a"), text.toStdString());
  w.Nodes.SetExpanded(w.Nodes.Root(0), true);
  w.resize(1280, 720);  // the whole text in sight at 72 points
  // Red ink: the text, antialiased or not, and never the frame or the background.
  auto inkBox = [](const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, y);
        if (qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60) ink |= QRect(x, y, 1, 1);
      }
    return ink;
  };
  for (int points : QFontDatabase::standardSizes()) {
    for (int percent : {1, 80, 100}) {
      SCOPED_TRACE(testing::Message() << points << " points, text height " << percent << "%");
      TTreeViewProps v = w.Nodes.ViewProps();
      v.Font.Height = PointsToFontHeight(points, w.logicalDpiY());
      w.Nodes.SetViewProps(v);
      w.TextScale = TextScaleFromPercent(percent);
      w.Nodes.Select(Find(w.Nodes, text.toStdString()));
      w.TreeView1->setFocus();
      Press(Qt::Key_Return);
      QLineEdit* e = Editor();
      ASSERT_NE(e, nullptr);
      e->deselect();
      QPalette red = e->palette();
      red.setColor(QPalette::Text, Qt::red);
      e->setPalette(red);
      const QRect shown = inkBox(e->grab().toImage());

      const QFontMetrics fm(e->font());
      QImage free(fm.horizontalAdvance(text) + 20, 3 * fm.height(), QImage::Format_RGB32);
      free.fill(Qt::white);
      QPainter p(&free);
      p.setFont(e->font());
      p.setPen(Qt::red);
      p.drawText(QPoint(10, fm.height() + fm.ascent()), text);
      p.end();
      const QRect whole = inkBox(free);
      EXPECT_EQ(shown.height(), whole.height());
      EXPECT_TRUE(w.TreeView1->viewport()->rect().contains(e->geometry()));
      Press(Qt::Key_Escape);
    }
  }
}

struct Route {
  const char* item;  // the menu item, for the message
  int key;           // its shortcut
  Qt::KeyboardModifiers mods;
  QToolButton* TRamulixcn::*button;
  const char* once;   // the tree after one use, from "r{a b}" with "a" selected
  const char* twice;  // and after the second
};

void PrintTo(const Route& r, std::ostream* os) {
  *os << r.item;
}

class ShortcutAndButton : public EditHandlers, public testing::WithParamInterface<Route> {};

TEST_P(ShortcutAndButton, ReachTheSameCommand) {
  const Route& r = GetParam();
  BuildTree(w.Nodes, "r{a b}");
  w.Nodes.Select(Find(w.Nodes, "a"));
  w.TreeView1->setFocus();
  Press(r.key, r.mods);
  EXPECT_EQ(Tree(), r.once) << "by the shortcut";
  (w.*r.button)->click();
  QApplication::processEvents();
  EXPECT_EQ(Tree(), r.twice) << "by the tool button";
}

INSTANTIATE_TEST_SUITE_P(
    EditHandlers, ShortcutAndButton,
    testing::Values(Route{"N18", Qt::Key_Insert, Qt::ControlModifier, &TRamulixcn::ToolButton7,
                          "r{_ a b}", "r{_ _ a b}"},
                    Route{"N20", Qt::Key_Insert, Qt::NoModifier, &TRamulixcn::ToolButton8,
                          "r{a{_} b}", "r{a{_ _} b}"},
                    Route{"N12", Qt::Key_Delete, Qt::ControlModifier, &TRamulixcn::ToolButton9,
                          "r{b}", "r"},
                    Route{"N24", Qt::Key_F3, Qt::ShiftModifier, &TRamulixcn::ToolButton3,
                          "r{a b} New source", "r{a b} New source New source"}));

}  // namespace
