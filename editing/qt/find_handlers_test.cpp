// The find and replace dialog driven through its own buttons, as the user presses them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "app/Unit1.h"
#include "platform/qt/tree_model.h"
#include "platform/qt/tree_view.h"
#include "platform/source_encoding.h"
#include "tests/big_block_budget.h"
#include "tests/message_log.h"
#include "tests/tree_text.h"

namespace {

class FindDialog : public ::testing::Test {
 protected:
  FindDialog() {
    BuildTree(w.Nodes, "r{a{xa1} b{xa2} c{xa3} d e f g h i j k l m n o p q r2 s t u v w y z}");
    w.resize(300, 200);  // a few rows: a found node may lie below the last row shown
    w.show();
  }
  void Press(const char* button) {
    auto* b = w.ReplaceDialog1->findChild<QPushButton*>(QLatin1String(button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
    QApplication::processEvents();
  }
  QLineEdit* Field(const char* name) {
    return w.ReplaceDialog1->findChild<QLineEdit*>(QLatin1String(name));
  }
  std::string_view Selected() { return w.Nodes.Selected()->Text(); }

  TRamulixcn w;
};

TEST_F(FindDialog, OpensOnlyWithASelectionAndKeepsItsTexts) {
  w.N22->trigger();
  EXPECT_FALSE(w.ReplaceDialog1->isVisible()) << "nothing selected: nothing opens";

  w.Nodes.Select(w.Nodes.Root(0));  // a source root is enough
  w.N22->trigger();
  ASSERT_TRUE(w.ReplaceDialog1->isVisible());
  EXPECT_FALSE(w.ReplaceDialog1->isModal());
  EXPECT_EQ(Field("FindText")->text(), "");
  EXPECT_EQ(Field("ReplaceText")->text(), "");
  EXPECT_EQ(Field("FindText")->maxLength(), 255);
  EXPECT_EQ(Field("ReplaceText")->maxLength(), 255);

  Field("FindText")->setText("xa");
  Field("ReplaceText")->setText(QStringLiteral("ж"));
  Press("Cancel");
  EXPECT_FALSE(w.ReplaceDialog1->isVisible());
  w.N22->trigger();
  w.N22->trigger();  // a second opening only brings it to the front
  EXPECT_TRUE(w.ReplaceDialog1->isVisible());
  EXPECT_EQ(w.ReplaceDialog1->FindText(), "xa");
  EXPECT_EQ(w.ReplaceDialog1->ReplaceText(), QStringLiteral("ж"));
}

TEST_F(FindDialog, FindNextThenReplaceNodeByNode) {
  w.Nodes.Select(w.Nodes.Root(0));
  w.N22->trigger();
  w.ReplaceDialog1->SetFindText("xa");
  w.ReplaceDialog1->SetReplaceText(QStringLiteral("ю"));

  Press("Replace");  // on a source root: nothing
  EXPECT_EQ(DumpTree(w.Nodes).substr(0, 20), "r{a{xa1} b{xa2} c{xa");

  Press("FindNext");
  EXPECT_EQ(Selected(), "xa1");
  Press("Replace");
  EXPECT_EQ(Selected(),
            "\xFE"
            "1");  // "ю" as its code page byte
  Press("FindNext");
  EXPECT_EQ(Selected(), "xa2");
  Press("ReplaceAll");  // the first occurrence in this node only, like replace
  Press("Replace");     // no occurrence left: nothing
  EXPECT_EQ(Selected(),
            "\xFE"
            "2");
  EXPECT_EQ(w.Nodes.At(w.Nodes.AbsoluteIndexOf(w.Nodes.Selected()) + 2)->Text(), "xa3");

  // The node found inside a collapsed branch is selected in the view and shown.
  QModelIndex current = w.TreeView1->currentIndex();
  EXPECT_EQ(w.TreeView1->Model()->NodeOf(current), w.Nodes.Selected());
  EXPECT_TRUE(w.TreeView1->viewport()->rect().intersects(w.TreeView1->visualRect(current)));

  Press("FindNext");
  Press("FindNext");  // no further match: the selection stays, the dialog stays open
  EXPECT_EQ(Selected(), "xa3");
  EXPECT_TRUE(w.ReplaceDialog1->isVisible());
}

// A replace that finds no memory for the new text says so, as F5 does, and changes nothing.
TEST_F(FindDialog, ReplaceThatRunsOutOfMemoryIsAMessage) {
  QStringList messages;
  LogMessages(w, messages);
  TTreeNode* a = Find(w.Nodes, "xa1");
  const std::string text = std::string(size_t{3} << 19, 'x') + "w";  // the new one needs more
  w.Nodes.SetText(a, text);
  w.Nodes.Select(a);
  w.History.Clear();
  w.N22->trigger();
  w.ReplaceDialog1->SetFindText("w");
  w.ReplaceDialog1->SetReplaceText("v");
  {
    TBigBlockBudget none(0);
    Press("Replace");
  }
  EXPECT_EQ(messages, QStringList{"Ошибка|Команда «Заменить» не выполнена: недостаточно памяти."});
  EXPECT_EQ(a->Text(), text);
  EXPECT_FALSE(w.History.CanUndo());
  Press("Replace");
  EXPECT_EQ(a->Text().back(), 'v');
}

TEST_F(FindDialog, FieldsRefuseCharactersWithoutAByte) {
  w.Nodes.Select(w.Nodes.Root(0));
  w.N22->trigger();
  for (const char* name : {"FindText", "ReplaceText"}) {
    QLineEdit* e = Field(name);
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf16(u"中"));
    QApplication::sendEvent(e, &key);
    QKeyEvent key2(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("я"));
    QApplication::sendEvent(e, &key2);
    EXPECT_EQ(e->text(), QStringLiteral("я")) << name;
  }
}

// The find and replace texts become bytes in the mode of the selected node's source when a button
// is pressed: in a UTF-8 source UTF-8 bytes, characters outside code page 1251 included; in a
// code page 1251 source beside it the same text finds its 1251 bytes.
TEST_F(FindDialog, FindAndReplaceTextsInEachSourcesEncoding) {
  AddSourceListEntry(w.SourceList, w.Nodes.Root(0));
  TTreeNode* other = w.Nodes.AddChild(nullptr, "s.c");
  AddSourceListEntry(w.SourceList, other);
  w.Nodes.AddChild(other, "// \xEF\xF0\xE8");  // "// при" in code page 1251
  TTreeNode* xa2 = Find(w.Nodes, "xa2");
  w.Nodes.SetText(xa2, "// \xD0\xBF\xD1\x80\xD0\xB8");  // "// при"
  w.Nodes.Select(w.Nodes.Root(0));
  w.N52->trigger();
  ASSERT_TRUE(w.N52->isChecked());
  w.N22->trigger();
  w.ReplaceDialog1->SetFindText(QStringLiteral("при"));
  w.ReplaceDialog1->SetReplaceText(QStringLiteral("ок中"));
  Press("FindNext");
  EXPECT_EQ(Selected(), "// \xD0\xBF\xD1\x80\xD0\xB8");
  Press("Replace");
  EXPECT_EQ(Selected(), "// \xD0\xBE\xD0\xBA\xE4\xB8\xAD");
  EXPECT_EQ(w.TreeView1->Model()->data(w.TreeView1->Model()->IndexOf(w.Nodes.Selected())),
            QStringLiteral("// ок中"));

  w.Nodes.Select(other);
  Press("FindNext");
  EXPECT_EQ(Selected(), "// \xEF\xF0\xE8");
  w.ReplaceDialog1->SetReplaceText(QStringLiteral("ок"));
  Press("Replace");
  EXPECT_EQ(Selected(), "// \xEE\xEA");

  w.Nodes.Select(Find(w.Nodes, "xa1"));
  w.N52->trigger();
  EXPECT_FALSE(w.N52->isChecked());
  EXPECT_EQ(SourceTextMode(w.Nodes.Root(0)), TTextMode::Cp1251);
  EXPECT_EQ(xa2->Text(), "// \xD0\xBE\xD0\xBA\xE4\xB8\xAD") << "bytes stay bytes";
}

// Wherever the window stands, the dialog leaves the selected row in sight as it opens and as each
// find moves the selection, and it opens again where it was left.
TEST(FindDialogPlace, StaysOffTheSelectedRowAndKeepsItsPlace) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    const char* where;
    QPoint windowAt;
  } cases[] = {
      {"top left", room.topLeft()},
      {"bottom left", room.bottomLeft() - QPoint(0, 300)},
      {"right", room.topRight() - QPoint(400, -100)},
  };
  for (const auto& c : cases) {
    TRamulixcn w;
    BuildTree(w.Nodes, "r{a{xa1} b{xa2} c{xa3} d e f g h i j k l m n o p q r2 s t u v w y z}");
    w.resize(400, 300);
    w.move(c.windowAt);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w)) << c.where;
    w.Nodes.Select(w.Nodes.Root(0));
    auto rowOnScreen = [&w] {
      QRect item = w.TreeView1->visualRect(w.TreeView1->currentIndex());
      return QRect(w.TreeView1->viewport()->mapToGlobal(QPoint(0, item.top())),
                   QSize(w.TreeView1->viewport()->width(), item.height()));
    };
    QDialog* d = w.ReplaceDialog1;
    w.N22->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d)) << c.where;
    EXPECT_FALSE(d->frameGeometry().intersects(rowOnScreen())) << c.where << " at the opening";
    EXPECT_TRUE(room.contains(d->frameGeometry())) << c.where;
    d->findChild<QLineEdit*>(QStringLiteral("FindText"))->setText("xa");
    for (const char* found : {"xa1", "xa2", "xa3"}) {
      d->findChild<QPushButton*>(QStringLiteral("FindNext"))->click();
      QApplication::processEvents();
      ASSERT_EQ(w.Nodes.Selected()->Text(), found) << c.where;
      EXPECT_FALSE(d->frameGeometry().intersects(rowOnScreen())) << c.where << " " << found;
    }
    const QPoint left = d->pos();
    d->reject();
    w.N22->trigger();
    EXPECT_EQ(d->pos(), left) << c.where << ": a second opening keeps the place";
  }
}

}  // namespace
