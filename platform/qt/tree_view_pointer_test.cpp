// The tree view under the pointer: right clicks and sideways scrolling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <set>

#include "platform/qt/qt_text.h"
#include "platform/qt/tree_view.h"
#include "tests/text_mode.h"
#include "tests/tree_text.h"

namespace {

class TreeViewPointer : public testing::Test {
 protected:
  void Show(std::string_view tree) {
    BuildTree(t, tree);
    t.FullExpand();
    view.resize(240, 160);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  QPoint At(std::string_view text) {
    return view.visualRect(view.Model()->IndexOf(Find(t, text))).center();
  }
  void Click(Qt::MouseButton button, std::string_view text) {
    QTest::mouseClick(view.viewport(), button, {}, At(text));
    QApplication::processEvents();
  }

  TTreeNodes t;
  TTreeView view{&t};
};

// The pop-up commands act on the selected node: a right click must not move the selection there.
TEST_F(TreeViewPointer, RightClickKeepsTheSelection) {
  Show("r{a b c}");
  t.Select(Find(t, "a"));
  int asked = 0;
  view.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&view, &QWidget::customContextMenuRequested, [&] { ++asked; });
  Click(Qt::RightButton, "c");
  QTest::mouseDClick(view.viewport(), Qt::RightButton, {}, At("b"));
  EXPECT_EQ(t.Selected(), Find(t, "a"));
  QContextMenuEvent menu(QContextMenuEvent::Mouse, At("c"), view.viewport()->mapToGlobal(At("c")));
  QApplication::sendEvent(view.viewport(), &menu);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(t.Selected(), Find(t, "a"));

  t.Select(nullptr);
  Click(Qt::RightButton, "c");
  EXPECT_EQ(t.Selected(), nullptr) << "nothing selected stays so";
  Click(Qt::LeftButton, "c");
  EXPECT_EQ(t.Selected(), Find(t, "c"));
}

// Long lines scroll into view sideways; only rows on the screen are measured, so a long line far
// below widens the view only once it is scrolled to.
TEST_F(TreeViewPointer, ScrollsSidewaysToTheLongestLineShown) {
  std::string tree = "r{short";
  for (int i = 0; i < 200; ++i) tree += " n" + std::to_string(i);
  tree += " " + std::string(300, 'w') + "}";
  Show(tree);
  QScrollBar* bar = view.horizontalScrollBar();
  EXPECT_EQ(bar->maximum(), 0);

  view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
  view.viewport()->repaint();
  QApplication::processEvents();
  ASSERT_GT(bar->maximum(), 0);
  const QFontMetrics fm(view.font());
  EXPECT_GE(bar->maximum() + view.viewport()->width(), fm.horizontalAdvance(QString(300, 'w')));

  bar->setValue(bar->maximum());
  QRect last = view.visualRect(view.Model()->IndexOf(Find(t, std::string(300, 'w'))));
  EXPECT_LE(last.left() + fm.horizontalAdvance(QString(300, 'w')), view.viewport()->width());

  // Deleting the long line gives the width back.
  t.Delete(Find(t, std::string(300, 'w')));
  view.viewport()->repaint();
  QApplication::processEvents();
  EXPECT_EQ(bar->maximum(), 0);
}

// A long row whose beginning is narrower than the rest scrolls exactly to its end: neither cut
// short nor followed by empty space.
TEST_F(TreeViewPointer, ScrollsSidewaysExactlyToTheEndOfALongRow) {
  const std::string text = std::string(300, 'i') + std::string(3000, 'W');
  Show("r{" + text + "}");
  view.setFont(QFont("DejaVu Sans", 12));  // 'i' and 'W' differ in width
  QScrollBar* bar = view.horizontalScrollBar();
  view.viewport()->repaint();
  QApplication::processEvents();
  bar->setValue(bar->maximum());
  const QRect row = view.visualRect(view.Model()->IndexOf(Find(t, text)));
  const int end = row.left() + QFontMetrics(view.font()).horizontalAdvance(ToQString(text));
  EXPECT_LE(end, view.viewport()->width());
  EXPECT_GE(end, view.viewport()->width() - 16);
}

// The widths are those of the characters shown: UTF-8 text is measured again when its source's
// mode changes. The other source's rows are left as they were.
TEST_F(TreeViewPointer, TextModeChangeMeasuresTheRowsAgain) {
  std::string zh;
  for (int i = 0; i < 60; ++i) zh += "\xD0\xB6";  // "ж" in UTF-8: two characters in code page 1251
  Show("r{" + zh + "} s{\xD0\xB6}");
  TMenuEntryList sources;
  SetSourcesMode(t, sources, TTextMode::Cp1251);
  const QModelIndex other = view.Model()->IndexOf(Find(t, "\xD0\xB6"));
  const QString otherShown = view.Model()->data(other).toString();
  EXPECT_EQ(otherShown, QString::fromUtf16(u"Р¶"));
  QScrollBar* bar = view.horizontalScrollBar();
  view.viewport()->repaint();
  QApplication::processEvents();
  const int cp1251 = bar->maximum();
  SetSourceTextMode(t, t.Root(0), TTextMode::Utf8);
  view.ShownTextsChanged();
  view.viewport()->repaint();
  QApplication::processEvents();
  const int utf8 = bar->maximum();
  EXPECT_GT(utf8, 0);
  EXPECT_LT(utf8, cp1251);
  const QFontMetrics fm(view.font());
  EXPECT_GE(utf8 + view.viewport()->width(), fm.horizontalAdvance(QString(60, QChar(0x436))));
  EXPECT_EQ(view.Model()->data(other).toString(), otherShown);
}

}  // namespace
namespace {
// A selected long row (drawn by the view, not the painter) shows its text wherever it is scrolled
// to, its far end included: the characters passed over left of the viewport are measured as the
// text is laid out, not in whole pixels that drift along the row.
TEST_F(TreeViewPointer, SelectedLongRowShowsTextToTheEndOfTheScroll) {
  std::string text;
  while (text.size() < 200000) text += "while * \"str\" [ if ";
  Show("r{x}");
  t.SetText(Find(t, "x"), text);
  view.resize(600, 200);
  t.Select(Find(t, text));
  for (int i = 0; i < 3; ++i) {
    view.viewport()->repaint();
    QApplication::processEvents();
  }
  QScrollBar* bar = view.horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  for (int v : {bar->maximum() / 2, bar->maximum() - 2000, bar->maximum()}) {
    bar->setValue(v);
    const QImage image = view.viewport()->grab().toImage();
    const QRect item =
        view.visualRect(view.Model()->IndexOf(t.Selected())) & view.viewport()->rect();
    std::set<QRgb> colours;
    for (int x = item.left(); x < item.right(); ++x)
      colours.insert(image.pixel(x, item.center().y()));
    EXPECT_GT(colours.size(), 2u) << "scrolled to " << v << " of " << bar->maximum();
  }
}
}  // namespace
