// Painting a screenful of the tree with long lines: 1,000-byte node texts, 200 painted rules,
// rendered offscreen into an image. Plain view drawing against syntax-coloured drawing (also in
// an underlined and struck-out font), and rows with Cyrillic UTF-8 in them shown through code page
// 1251 (a glyph per byte) against UTF-8.
// Then a screenful with one 64 MB line among short ones: a repaint must cost what is seen, plain
// or coloured, in either text mode, selected, and scrolled sideways as far as the view goes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <cstdlib>

#include "bench/highlight_shape.h"
#include "bench/qt_bench_main.h"
#include "platform/menu_entries.h"
#include "platform/qt/tree_view.h"
#include "platform/shown_text.h"
#include "view/qt/node_painter.h"

namespace {

struct Fixture {
  TMenuEntryList sources;
  TTreeNodes nodes;
  TTreeView view{&nodes};
  TParse parse;
  float scale = 0.8f;
  QImage image;

  Fixture(bool highlight, bool cyrillic, uint8_t style, TTextMode mode) {
    SetRules(parse, HeavyPaintedRules(200));
    TTreeViewProps props = nodes.ViewProps();
    props.Font.Style = style;
    nodes.SetViewProps(props);
    TTreeNode* root = nodes.AddChild(nullptr, "corpus.c");
    AddSourceListEntry(sources, root)->Mode = mode;
    for (uint32_t i = 0; i < 200; ++i) {
      std::string line = HeavyLine(cyrillic ? 40 : 1000, i + 1);
      // A comment of "привет, мир " in UTF-8 up to the same length.
      if (cyrillic) line += " /*";
      while (cyrillic && line.size() < 1000)
        line += " \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80";
      nodes.AddChild(root, line);
    }
    nodes.Expand(root, false);
    nodes.Select(root);
    if (highlight) view.SetRowPainter(std::make_unique<TNodePainter>(&parse, &scale));
    view.resize(1024, 768);
    view.show();
    image = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  }
  void Paint() {
    QPainter p(&image);
    view.viewport()->render(&p);
  }
};

void BM_PaintScreenful(benchmark::State& state, bool highlight, float scale, bool cyrillic = false,
                       TTextMode mode = TTextMode::Cp1251, uint8_t style = fsBold) {
  Fixture f(highlight, cyrillic, style, mode);
  f.scale = scale;
  f.Paint();
  for (auto _ : state) f.Paint();
  state.counters["rows"] = f.view.viewport()->height() /
                           f.view.visualRect(f.view.Model()->IndexOf(f.nodes.Root(0))).height();
}
BENCHMARK_CAPTURE(BM_PaintScreenful, plain, false, 1.0f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintScreenful, coloured_scale_0_8, true, 0.8f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintScreenful, coloured_scale_1_0, true, 1.0f)->Unit(benchmark::kMillisecond);
// Underlined and struck out: every piece of a row draws its two lines.
BENCHMARK_CAPTURE(BM_PaintScreenful, coloured_decorated, true, 0.8f, false, TTextMode::Cp1251,
                  fsBold | fsUnderline | fsStrikeOut)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintScreenful, cyrillic_cp1251, true, 0.8f, true, TTextMode::Cp1251)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintScreenful, cyrillic_utf8, true, 0.8f, true, TTextMode::Utf8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintScreenful, plain_cyrillic_utf8, false, 1.0f, true, TTextMode::Utf8)
    ->Unit(benchmark::kMillisecond);

// One 64 MB line (C-like tokens; in UTF-8 also Cyrillic words and a few bytes that are not UTF-8)
// as the first child, 60 short lines after it.
struct HugeLineFixture {
  TMenuEntryList sources;
  TTreeNodes nodes;
  TTreeView view{&nodes};
  TParse parse;
  float scale = 1.0f;
  QImage image;

  HugeLineFixture(bool highlight, TTextMode mode, bool selected, bool scrolled) {
    const bool utf8 = mode == TTextMode::Utf8;
    SetRules(parse, HeavyPaintedRules(200));
    TTreeNode* root = nodes.AddChild(nullptr, "huge.c");
    AddSourceListEntry(sources, root)->Mode = mode;
    std::string line = HeavyLine(size_t(64) << 20, 7);
    for (size_t at = 0; utf8 && at + 64 < line.size(); at += 4096)
      line.replace(at, 9, " \xD0\xBF\xD1\x80\xD0\xB8\xFF ");
    TTreeNode* huge = nodes.AddChild(root, line);
    for (uint32_t i = 0; i < 60; ++i) nodes.AddChild(root, HeavyLine(80, i + 1));
    nodes.Expand(root, false);
    nodes.Select(selected ? huge : root);
    if (highlight) view.SetRowPainter(std::make_unique<TNodePainter>(&parse, &scale));
    view.resize(1024, 768);
    view.show();
    image = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    Paint();  // lays the column out to the widest row shown
    QApplication::processEvents();
    if (scrolled) view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
  }
  void Paint() {
    QPainter p(&image);
    view.viewport()->render(&p);
  }
};

void BM_PaintHugeLine(benchmark::State& state, bool highlight, TTextMode mode, bool selected,
                      bool scrolled) {
  HugeLineFixture f(highlight, mode, selected, scrolled);
  f.Paint();
  for (auto _ : state) f.Paint();
  state.counters["scrolled_px"] = f.view.horizontalScrollBar()->value();
}
BENCHMARK_CAPTURE(BM_PaintHugeLine, plain, false, TTextMode::Cp1251, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintHugeLine, coloured, true, TTextMode::Cp1251, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintHugeLine, coloured_utf8, true, TTextMode::Utf8, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintHugeLine, selected_utf8, true, TTextMode::Utf8, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintHugeLine, coloured_scrolled_to_end, true, TTextMode::Cp1251, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintHugeLine, selected_utf8_scrolled_to_end, true, TTextMode::Utf8, true,
                  true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

RAMULIX_QT_BENCHMARK_MAIN()
