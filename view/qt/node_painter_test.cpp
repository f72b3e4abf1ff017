#include "view/qt/node_painter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>

#include "platform/qt/tree_view.h"
#include "platform/shown_text.h"
#include "syntax/parse.h"
#include "tests/pixels.h"
#include "tests/rule_builder.h"
#include "tests/text_mode.h"
#include "tests/tree_text.h"

namespace {

constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGrey = 0xFF808080;  // tree lines and button frames

// r{a{"if x" ""} "elif x"} s, all expanded, s selected; "if" painted blue at word starts and ends.
class NodeDrawing : public ::testing::Test {
 protected:
  NodeDrawing() {
    SetRules(parse, {PaintRule("if", rfPaint | rfAtStart | rfAtEnd, 0x00FF0000),
                     PaintRule(" ", rfDelimiter, 0)});
    view.SetRowPainter(std::make_unique<TNodePainter>(&parse, &scale));
    BuildTree(nodes, "r{a{b c} d} s");
    b = Find(nodes, "b");
    c = Find(nodes, "c");
    d = Find(nodes, "d");
    nodes.SetText(b, "if x");
    nodes.SetText(c, "");
    nodes.SetText(d, "elif x");
    nodes.FullExpand();
    nodes.Select(Find(nodes, "s"));
    view.resize(400, 200);
    view.show();
  }

  QImage Render() { return view.viewport()->grab().toImage(); }
  // The node's item (right of its branch area), in viewport pixels.
  QRect Item(TTreeNode* n) { return view.visualRect(view.Model()->IndexOf(n)); }
  QRgb Background() { return view.palette().color(QPalette::Base).rgb(); }

  static int Count(const QImage& image, const QRect& area, QRgb colour) {
    return CountPixels(image, area, colour);
  }
  // Grey pixels in the branch areas of every row.
  int GreyInBranches() {
    QImage image = Render();
    int n = 0;
    for (TTreeNode* node : {nodes.Root(0), Find(nodes, "a"), b, c, d, nodes.Root(1)}) {
      QRect item = Item(node);
      n += Count(image, QRect(0, item.top(), item.left(), item.height()), kGrey);
    }
    return n;
  }
  // Bounding box of what is not background inside the node's item.
  QRect InkOf(const QImage& image, TTreeNode* n) { return InkBox(image, Item(n), Background()); }

  TParse parse;
  float scale = 0.8f;
  TTreeNodes nodes;
  TTreeView view{&nodes};
  TTreeNode *b, *c, *d;
};

TEST_F(NodeDrawing, PaintsRulePiecesOfUnselectedNodesOnly) {
  QImage image = Render();
  EXPECT_GT(Count(image, Item(b), kBlue), 10);  // "if" of "if x"
  EXPECT_EQ(Count(image, Item(d), kBlue), 0);   // "elif x": the occurrence is inside a word
  // A byte whose character the font lacks takes the row through the text output instead of glyphs.
  nodes.SetText(b, "if \x98");
  EXPECT_GT(Count(Render(), Item(b), kBlue), 10);
  nodes.Select(b);
  image = Render();
  EXPECT_EQ(Count(image, Item(b), kBlue), 0);  // the view's own drawing of the selection
  QRgb highlight = view.palette().color(QPalette::Highlight).rgb();
  EXPECT_GT(Count(image, Item(b), highlight), 10);
}

TEST_F(NodeDrawing, EmptyLeafLosesItsConnectorStub) {
  const int indent = view.indentation();
  QRect item = Item(c);
  int column = item.left() - indent + indent / 2;  // the vertical line of c's own column
  QRect stub(column + 4, item.top(), item.left() - column - 4, item.height());
  QImage drawn = Render();
  EXPECT_EQ(Count(drawn, stub, Background()), stub.width() * stub.height());
  EXPECT_GT(Count(drawn, QRect(column, item.top(), 1, item.height()), kGrey), 0)
      << "the line from above stays";
  view.SetRowPainter(nullptr);
  EXPECT_GT(Count(Render(), stub, kGrey), 0) << "the plain view draws the stub";
}

TEST_F(NodeDrawing, TextScaleShrinksUnselectedText) {
  QRect small = InkOf(Render(), d);
  scale = 1.0f;
  view.viewport()->update();
  QRect full = InkOf(Render(), d);
  ASSERT_FALSE(small.isEmpty());
  EXPECT_LT(small.height(), full.height());
  EXPECT_LT(small.width(), full.width());
  // Both start where the view writes its text, and the smaller one sits inside the full one's rows.
  EXPECT_EQ(small.left(), full.left());
  EXPECT_GE(small.top(), full.top());
  EXPECT_LE(small.bottom(), full.bottom() + 1);
}

TEST_F(NodeDrawing, LinesButtonsAndRootLinesFollowTheViewProps) {
  const int withAll = GreyInBranches();
  EXPECT_GT(Count(Render(), QRect(0, Item(b).top(), Item(b).left(), Item(b).height()), kGrey), 0)
      << "a leaf's row has line dots";
  TTreeViewProps v = nodes.ViewProps();
  v.ShowLines = false;
  nodes.SetViewProps(v);
  const int buttonsOnly = GreyInBranches();
  EXPECT_GT(buttonsOnly, 0);
  EXPECT_LT(buttonsOnly, withAll);
  EXPECT_EQ(Count(Render(), QRect(0, Item(b).top(), Item(b).left(), Item(b).height()), kGrey), 0);
  v.ShowButtons = false;
  nodes.SetViewProps(v);
  EXPECT_EQ(GreyInBranches(), 0);
  v.ShowLines = v.ShowButtons = true;
  v.ShowRoot = false;
  nodes.SetViewProps(v);
  EXPECT_EQ(Item(nodes.Root(0)).left(), 0);
  EXPECT_EQ(Item(Find(nodes, "a")).left(), view.indentation());
}

TEST_F(NodeDrawing, BackgroundFontColourAndIndentComeFromTheViewProps) {
  TTreeViewProps v = nodes.ViewProps();
  v.Color = 0x00E0F0FF;       // a pale yellow
  v.Font.Color = 0x00008000;  // dark green: the default colour of pieces
  v.Indent = 40;
  nodes.SetViewProps(v);
  EXPECT_EQ(view.indentation(), 40);
  QImage image = Render();
  EXPECT_EQ(image.pixel(image.width() - 2, image.height() - 2), qRgb(0xFF, 0xF0, 0xE0));
  EXPECT_GT(Count(image, Item(d), qRgb(0, 0x80, 0)), 10);
}

// Underline and strikeout are drawn on unselected rows at every text height, as the view draws
// them on the selection: a row of blanks shows the two lines alone, across its text, the
// strikeout above the underline.
TEST_F(NodeDrawing, UnderlineAndStrikeoutOnEveryRow) {
  nodes.SetText(d, "        ");
  // The heights at which ink crosses most of the row's text.
  auto lines = [this] {
    const QImage image = Render();
    const QRect item = Item(d) & image.rect();
    std::vector<int> ys;
    for (int y = item.top(); y <= item.bottom(); ++y)
      if (item.width() - Count(image, QRect(item.left(), y, item.width(), 1), Background()) >= 20)
        ys.push_back(y);
    return ys;
  };
  for (float s : {0.3f, 0.5f, 0.8f, 1.0f}) {
    SCOPED_TRACE(testing::Message() << "scale " << s);
    scale = s;
    std::vector<int> found[4];  // by style: none, underline, strikeout, both
    for (int style : {0, int(fsUnderline), int(fsStrikeOut), fsUnderline | fsStrikeOut}) {
      TTreeViewProps v = nodes.ViewProps();
      v.Font.Style = static_cast<uint8_t>(fsBold | style);
      nodes.SetViewProps(v);
      found[style / fsUnderline] = lines();
    }
    const std::vector<int>&none = found[0], &under = found[1], &strike = found[2], &both = found[3];
    EXPECT_TRUE(none.empty());
    ASSERT_FALSE(under.empty());
    ASSERT_FALSE(strike.empty());
    EXPECT_LT(strike.back(), under.front());
    std::vector<int> each = strike;
    each.insert(each.end(), under.begin(), under.end());
    EXPECT_EQ(both, each);
  }
}

// UTF-8 rows: a rule made of UTF-8 bytes paints its characters, a rule that cuts a character in
// two does not break the row, and bytes that are not UTF-8 show marked, selected or not.
TEST_F(NodeDrawing, Utf8RowsArePaintedAsCharacters) {
  TMenuEntryList sources;
  SetSourcesMode(nodes, sources, TTextMode::Utf8);
  AppendRule(parse, PaintRule("\xD0\xB5\xD1\x81\xD0\xBB\xD0\xB8", rfPaint | rfAtStart | rfAtEnd,
                              0x00FF0000));  // "если"
  nodes.SetText(b, "\xD0\xB5\xD1\x81\xD0\xBB\xD0\xB8 x");
  QImage image = Render();
  EXPECT_GT(Count(image, Item(b), kBlue), 10);
  // Shown as characters: narrower than the same bytes through code page 1251.
  QRect utf8 = InkOf(image, b);
  SetSourcesMode(nodes, sources, TTextMode::Cp1251);
  view.viewport()->update();
  QRect cp = InkOf(Render(), b);
  EXPECT_LT(utf8.width(), cp.width());
  SetSourcesMode(nodes, sources, TTextMode::Utf8);

  // A rule of one lead byte cuts "ж" (D0 B6) after its first byte: the character is drawn whole
  // with the piece that holds its first byte.
  AppendRule(parse, PaintRule("\xD0", rfPaint, 0x00FF0000));
  nodes.SetText(b, "\xD0\xB6\xD0\xB6\xD0\xB6");
  view.viewport()->update();
  QRect ink = InkOf(Render(), b);
  EXPECT_FALSE(ink.isEmpty());
  EXPECT_GT(Count(Render(), Item(b), kBlue), 10);

  // Code page 1251 bytes are not UTF-8: marked in the grey of disabled text, and on the selection
  // halfway between its text and its background.
  const QRgb grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text).rgb();
  const QPalette::ColorGroup group = view.isActiveWindow() ? QPalette::Active : QPalette::Inactive;
  const QColor on = view.palette().color(group, QPalette::HighlightedText);
  const QColor off = view.palette().color(group, QPalette::Highlight);
  const QRgb onSelection = qRgb((on.red() + off.red()) / 2, (on.green() + off.green()) / 2,
                                (on.blue() + off.blue()) / 2);
  ASSERT_NE(grey, view.palette().color(QPalette::Text).rgb());
  const struct {
    const char* Bytes;
    bool Marked;
  } rows[] = {{"ok \xD0\xBE\xD0\xBA", false}, {"ok \xEF\xF0\xE8\xE2\xE5\xF2", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Bytes);
    nodes.SetText(b, row.Bytes);
    nodes.Select(Find(nodes, "s"));
    QImage image = Render();
    EXPECT_EQ(Count(image, Item(b), grey) > 10, row.Marked);
    nodes.Select(b);
    image = Render();
    EXPECT_EQ(Count(image, Item(b), onSelection) > 10, row.Marked);
    EXPECT_GT(Count(image, Item(b), off.rgb()), 10) << "the selection stays";
    EXPECT_GT(Count(image, Item(b), on.rgb()), 10) << "\"ok\" in the selection's text colour";
  }
  // Marked or not, a selected row shows the same characters where the view writes them (a pixel
  // apart at most: the marked row is written run by run).
  nodes.SetText(b, "ok \xEF\xF0\xE8");
  const QRect marked = InkBox(Render(), Item(b), off.rgb());
  SetSourcesMode(nodes, sources, TTextMode::Cp1251);
  view.viewport()->update();
  const QRect plain = InkBox(Render(), Item(b), off.rgb());
  EXPECT_EQ(marked.left(), plain.left());
  EXPECT_EQ(marked.top(), plain.top());
  EXPECT_NEAR(marked.right(), plain.right(), 1);
}

}  // namespace

namespace {
// A row that shows only the beginning of its line ends in the cut mark, whoever writes its text:
// the painter, scaled or over the view's text, or the view (a selected row). Scrolled sideways as
// far as the view goes, the mark is in sight at the right edge and is the last thing in the row,
// in grey (halfway on the selection). A row that shows the whole of an equally long line ends in
// its text.
TEST_F(NodeDrawing, CutRowEndsInTheMarkAtTheFarEndOfTheScroll) {
  const std::string shown(kShownTextBytes, 'w');
  const QPalette::ColorGroup group = view.isActiveWindow() ? QPalette::Active : QPalette::Inactive;
  const QColor ink = view.palette().color(group, QPalette::HighlightedText);
  const QColor highlight = view.palette().color(group, QPalette::Highlight);
  const QRgb grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text).rgb();
  const QRgb onSelection =
      qRgb((ink.red() + highlight.red()) / 2, (ink.green() + highlight.green()) / 2,
           (ink.blue() + highlight.blue()) / 2);
  const QRgb text = view.palette().color(QPalette::Text).rgb();
  // In UTF-8 a byte that is not UTF-8 sends the row through the painter's character drawing, and
  // a selected one through its marking of the view's text.
  TMenuEntryList sources;
  const struct {
    float Scale;
    bool Selected;
    TTextMode Mode;
  } cases[] = {{0.8f, false, TTextMode::Cp1251},
               {1.0f, false, TTextMode::Cp1251},
               {0.8f, true, TTextMode::Cp1251},
               {0.8f, false, TTextMode::Utf8},
               {0.8f, true, TTextMode::Utf8}};
  for (const auto& c : cases) {
    for (bool cut : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << "scale " << c.Scale << (c.Selected ? ", selected" : "")
                   << (c.Mode == TTextMode::Utf8 ? ", UTF-8" : "") << (cut ? ", cut" : ", whole"));
      scale = c.Scale;
      SetSourcesMode(nodes, sources, c.Mode);
      const std::string line = c.Mode == TTextMode::Utf8 ? "\xFF" + shown.substr(1) : shown;
      nodes.SetText(d, cut ? line + "tail" : line);
      nodes.Select(c.Selected ? d : Find(nodes, "s"));
      view.ShownTextsChanged();
      for (int i = 0; i < 2; ++i) {
        view.viewport()->repaint();  // measures the rows shown
        QApplication::processEvents();
      }
      view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
      const QImage image = Render();
      const QRect row = Item(d) & view.viewport()->rect();
      const QRect inked =
          InkBox(image, row.adjusted(0, 2, 0, -2), c.Selected ? highlight.rgb() : Background());
      ASSERT_FALSE(inked.isEmpty());
      EXPECT_GE(inked.right(), view.viewport()->width() - 8) << "the end is scrolled to";
      // The last few columns of ink: the mark's last dot, or the text's last letter, told apart by
      // how far their strongest pixel stands from the background (dots are smoothed at the edges).
      const QRect last(inked.right() - 4, inked.top(), 5, inked.height());
      const int back = qGray(c.Selected ? highlight.rgb() : Background());
      auto away = [&](QRgb p) { return std::abs(qGray(p) - back); };
      int strongest = 0;
      for (int y = last.top(); y <= last.bottom(); ++y)
        for (int x = last.left(); x <= last.right(); ++x)
          strongest = std::max(strongest, away(image.pixel(x, y)));
      const int mark = away(c.Selected ? onSelection : grey);
      const int letter = away(c.Selected ? ink.rgb() : text);
      if (cut) {
        EXPECT_GT(strongest, 16) << "the mark shows";
        EXPECT_LE(strongest, mark + 8) << "and is not text";
      } else {
        EXPECT_GT(strongest, (mark + letter) / 2) << "the text's last letter";
      }
    }
  }
}
}  // namespace
