// Syntax-coloured drawing of node texts: after the tree view has drawn a row, the text of a node
// that is neither selected nor focused is written again in pieces, each in the tree font's colour
// or in the colour of the painted rule it matches, at TextScale times the font's height. Selected
// and focused rows keep the view's colours; in UTF-8 only their bytes that are not UTF-8 are
// written again, marked.
#pragma once

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPen>
#include <QRawFont>
#include <QString>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/qt/tree_view.h"
#include "view/highlight.h"

class QPainter;
class TParse;

// Installed into the tree view with TTreeView::SetRowPainter.
class TNodePainter : public TRowPainter {
 public:
  TNodePainter() = default;
  TNodePainter(const TParse* parse, const float* textScale) { SetSource(parse, textScale); }
  // parse: the rule list to colour with (null: no rules); textScale: read at every repaint. Both
  // must outlive the painter or be replaced first.
  void SetSource(const TParse* parse, const float* textScale);
  // Once per repaint, before the rows: takes the rule list and the look as they are now.
  void BeginPaint(const TNodeLook& look) override;
  // After the view has drawn the row.
  void PaintRow(QPainter& p, const TNodeRow& row) override;
  // The scaled font, for the rows whose text it writes: neither selected nor focused.
  const QFont* RowFont(const TNodeRow& row) const override;

 private:
  // The row's text from `left`, its top at `top`; each gives where the text ends when that is in
  // sight (left of the visible edge), else nothing.
  bool DrawGlyphs(QPainter& p, std::string_view text, int left, int top,
                  std::optional<qreal>& textEnd);
  std::optional<qreal> PaintCp1251Row(QPainter& p, std::string_view bytes, int left, int top);
  void WritePiece(QPainter& p, QStringView piece, const QPen& pen, qreal& x, int top);
  void WritePiece(QPainter& p, const QFontMetricsF& fm, const QColor& back, QStringView piece,
                  const QPen& pen, qreal& x, int top);
  std::optional<qreal> PaintUtf8Row(QPainter& p, std::string_view bytes, int left, int top);
  // The scaled font's underline and strikeout from `from` to `to`: glyph runs draw none.
  void DrawDecorations(QPainter& p, qreal from, qreal to, qreal baseline, const QColor& color);
  void PaintCutMark(QPainter& p, const TNodeRow& row, qreal end, int top);
  void PaintMarkedViewRow(QPainter& p, const TNodeRow& row);
  const QPen& PenFor(const THighlightPiece& piece);

  const TParse* parse_ = nullptr;
  const float* textScale_ = nullptr;
  TNodeLook look_;
  float scale_ = 1;
  QFont scaledFont_;
  std::optional<QFontMetrics> metrics_;
  std::optional<QFontMetricsF> exact_;  // its fractional advances, for text written piece by piece
  THighlighter highlighter_;
  QPen defaultPen_;
  std::vector<std::pair<TColor, QPen>> pens_;
  QString text_;  // the row's text as characters, reused
  // UTF-8 rows: per unit of text_ whether it stands for an invalid byte, and per byte offset the
  // unit a piece starting there begins at (shown_text.h).
  std::vector<bool> invalid_;
  std::vector<uint32_t> unitAt_;
  QPen markPen_;                             // invalid bytes of a UTF-8 row
  std::optional<QFontMetrics> viewMetrics_;  // the view's own font, for the rows it colours
  std::optional<QFontMetricsF> viewExact_;
  // Glyph drawing: per byte of code page 1251 its glyph and advance in the scaled font.
  QRawFont rawFont_;
  bool glyphsUsable_ = false;
  bool decorated_ = false;  // the scaled font is underlined or struck out
  quint32 glyphOf_[256] = {};
  qreal advanceOf_[256] = {};
  bool hasGlyph_[256] = {};
  QGlyphRun glyphRun_;
  std::vector<quint32> glyphs_;     // the visible glyphs of the row being drawn, reused
  std::vector<QPointF> positions_;  // and where they go
};
