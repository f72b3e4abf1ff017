#include "editing/qt/node_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "editing/node_commands.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/tree_view.h"
#include "platform/source_encoding.h"
#include "tests/tree_text.h"

namespace {

struct View : TTreeView {
  using TTreeView::TTreeView;
  bool Editing() const { return state() == EditingState; }
};

// A shown tree view over "r{a b}" with the editing delegate; `a` is selected.
class NodeEditor : public testing::Test {
 protected:
  void SetUp() override {
    BuildTree(t, "r{a b}");
    AddSourceListEntry(sources, t.Root(0));
    delegate = new TNodeEditDelegate(view.itemDelegate(), &view);
    // What the window installs, without its step and guard.
    view.Model()->SetStoreText([this](TTreeNode* n, std::string_view text) {
      ++stores;
      return StoreEditedText(t, n, text);
    });
    delegate->Editing = [this] { return TreeView1Editing(t); };
    delegate->Refused = [this](const QString& m) { messages << m; };
    view.setItemDelegate(delegate);
    view.show();
    t.Select(Find(t, "a"));
  }
  // Opens the editor on the selected node; null when refused. The view's own editor of the index:
  // a closed one stays a child until its deferred deletion.
  QLineEdit* Edit() {
    const QModelIndex index = view.Model()->IndexOf(t.Selected());
    view.edit(index);
    return view.Editing() ? qobject_cast<QLineEdit*>(view.indexWidget(index)) : nullptr;
  }
  void Confirm(QLineEdit* e) {
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
  }
  bool Editing() const { return view.Editing(); }
  // A key press that carries `text`, as a keyboard layout or an input method delivers it.
  static void Type(QLineEdit* e, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(e, &press);
  }

  TTreeNodes t;
  TMenuEntryList sources;
  View view{&t};
  TNodeEditDelegate* delegate;
  QStringList messages;
  int stores = 0;
};

TEST_F(NodeEditor, RefusedOnSourceRootsAndWithoutSelection) {
  t.Select(t.Root(0));
  EXPECT_EQ(Edit(), nullptr);
  t.Select(nullptr);
  view.edit(view.Model()->IndexOf(Find(t, "b")));  // a click on an unselected row's text
  EXPECT_FALSE(Editing());
  t.Select(Find(t, "b"));
  EXPECT_NE(Edit(), nullptr);
}

TEST_F(NodeEditor, UntouchedEditKeepsEveryByte) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  t.SetText(t.Selected(), bytes);
  QLineEdit* e = Edit();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->text(), ToQString(bytes));
  Confirm(e);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(t.Selected()->Text(), bytes);
  EXPECT_EQ(stores, 0);
}

// A confirmed text reaches the tree through the model's store; without a store the model is not
// editable and no editor opens.
TEST_F(NodeEditor, EditsGoThroughTheModelsStore) {
  QLineEdit* e = Edit();
  ASSERT_NE(e, nullptr);
  e->setText("x");
  e->setModified(true);
  Confirm(e);
  EXPECT_EQ(t.Selected()->Text(), "x");
  EXPECT_EQ(stores, 1);
  view.Model()->SetStoreText({});
  EXPECT_EQ(Edit(), nullptr);
}

// On an empty node only the frame shows that editing has started.
TEST_F(NodeEditor, EditorHasAVisibleFrame) {
  t.SetText(t.Selected(), "");
  QLineEdit* e = Edit();
  ASSERT_NE(e, nullptr);
  QApplication::processEvents();
  const QImage shot = e->grab().toImage();
  const QPoint inside(shot.width() / 2, shot.height() / 2);
  EXPECT_NE(shot.pixel(shot.width() / 2, 0), shot.pixel(inside)) << "top edge";
  EXPECT_NE(shot.pixel(shot.width() / 2, shot.height() - 1), shot.pixel(inside)) << "bottom edge";
}

TEST_F(NodeEditor, TypedTextIsStoredAsCp1251Bytes) {
  QLineEdit* e = Edit();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->text(), "a");
  e->end(false);  // the editor opens with its text selected
  e->insert(QString::fromUtf16(u"ж€\u0098"));
  Confirm(e);
  EXPECT_EQ(t.Selected()->Text(), "a\xE6\x88\x98");
  EXPECT_TRUE(messages.isEmpty());
}

// Both text modes: what the editor shows, that an untouched edit keeps every byte (invalid UTF-8
// included), and that typed Cyrillic becomes the mode's bytes.
TEST_F(NodeEditor, TextModesShowAndStore) {
  const struct {
    TTextMode Mode;
    std::string Bytes;
    std::u16string Shown;
    std::string Typed;  // the bytes after "ж" is typed at the end: the shown text in the mode
  } cases[] = {
      {TTextMode::Utf8, "// \xD0\xBF\xD1\x80\xD0\xB8", u"// при",
       "// \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB6"},
      {TTextMode::Utf8, "\xEF\xF0\xE8 \xD0", u"при Р", "\xD0\xBF\xD1\x80\xD0\xB8 \xD0\xA0\xD0\xB6"},
      {TTextMode::Utf8, "\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80\xD0\xB6"},
      {TTextMode::Cp1251, "\xD0\xBF\xD1\x80", u"РїСЂ", "\xD0\xBF\xD1\x80\xE6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    SetSourceTextMode(t, t.Root(0), c.Mode);
    t.SetText(t.Selected(), c.Bytes);
    QLineEdit* e = Edit();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text(), QString::fromStdU16String(c.Shown));
    Confirm(e);
    EXPECT_EQ(t.Selected()->Text(), c.Bytes);
    e = Edit();
    ASSERT_NE(e, nullptr);
    e->end(false);
    e->insert(QString::fromUtf16(u"ж"));
    Confirm(e);
    EXPECT_EQ(t.Selected()->Text(), c.Typed);
  }
  EXPECT_TRUE(messages.isEmpty());
}

// A character the code page cannot hold is refused as it is typed, with a message naming it; the
// edit goes on, and Enter stores what was typed. In a UTF-8 source beside it the same characters
// are all taken, as UTF-8.
TEST_F(NodeEditor, CharacterOutsideItsSourcesEncodingIsRefusedAsItIsTyped) {
  QLineEdit* e = Edit();
  ASSERT_NE(e, nullptr);
  e->end(false);
  for (const char16_t* typed : {u"ж", u"中", u"é", u"ш"}) {
    Type(e, QString::fromUtf16(typed));
    QApplication::processEvents();
  }
  EXPECT_EQ(e->text(), QString::fromUtf16(u"aжш"));
  EXPECT_EQ(messages, (QStringList{
                          QString::fromUtf16(u"Символ «中» не входит в кодовую страницу 1251: "
                                             u"его нельзя ввести."),
                          QString::fromUtf16(u"Символ «é» не входит в кодовую страницу 1251: "
                                             u"его нельзя ввести."),
                      }));
  Confirm(e);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(t.Selected()->Text(), "a\xE6\xF8");

  TTreeNode* u = t.AddChild(nullptr, "u.c");
  AddSourceListEntry(sources, u);
  SetSourceTextMode(t, u, TTextMode::Utf8);
  t.Select(t.AddChild(u, "x"));
  messages.clear();
  e = Edit();
  ASSERT_NE(e, nullptr);
  e->end(false);
  for (const char16_t* typed : {u"ж", u"中", u"é"}) {
    Type(e, QString::fromUtf16(typed));
    QApplication::processEvents();
  }
  EXPECT_EQ(e->text(), QString::fromUtf16(u"xж中é"));
  Confirm(e);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(t.Selected()->Text(), "x\xD0\xB6\xE4\xB8\xAD\xC3\xA9");
  EXPECT_NE(Find(t, "a\xE6\xF8"), nullptr) << "the other source keeps its bytes";
}

TEST_F(NodeEditor, UnconfirmableTextIsNeverStoredWhenTheEditorCloses) {
  QLineEdit* e = Edit();
  ASSERT_NE(e, nullptr);
  e->setText(QString::fromUtf16(u"x\U0001F600"));
  e->setModified(true);
  delegate->setModelData(e, view.Model(), view.Model()->IndexOf(t.Selected()));
  EXPECT_EQ(t.Selected()->Text(), "a");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QString::fromUtf16(u"«\U0001F600»")));
}

}  // namespace

namespace {
// The editor of a row longer than the view is as wide as the view, so that the end of the text
// and the cursor there can be brought into sight.
TEST_F(NodeEditor, EditorOfALongRowKeepsItsCursorInSight) {
  const std::string text(3000, 'x');
  t.SetText(t.Selected(), text);
  view.resize(300, 200);
  view.viewport()->repaint();  // the column widens to the long row
  QApplication::processEvents();
  QLineEdit* e = Edit();
  ASSERT_NE(e, nullptr);
  QApplication::processEvents();
  EXPECT_LE(e->geometry().right(), view.viewport()->width());
  e->end(false);
  e->insert("y");
  e->repaint();  // scrolls its text to the cursor
  const QRect cursor = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_TRUE(e->rect().contains(cursor.center())) << "cursor at x " << cursor.center().x();
  Confirm(e);
  EXPECT_EQ(t.Selected()->Text(), text + "y");
}

TEST(NodeEditDelegate, LeavesDrawingToTheViewsDelegate) {
  struct Drawing : QStyledItemDelegate {
    mutable int painted = 0;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
      ++painted;
      QStyledItemDelegate::paint(p, o, i);
    }
  } drawing;
  TTreeNodes t;
  BuildTree(t, "r s");
  TTreeView view(&t);
  view.setItemDelegate(new TNodeEditDelegate(&drawing, &view));
  view.resize(200, 100);
  view.grab();
  EXPECT_EQ(drawing.painted, 2);
}
}  // namespace
