#include "view/qt/node_painter.h"

#include <QPainter>
#include <cstdlib>

#include "platform/code_page.h"
#include "platform/qt/qt_look.h"
#include "syntax/parse.h"
#include "view/text_scale.h"

void TNodePainter::SetSource(const TParse* parse, const float* textScale) {
  parse_ = parse;
  textScale_ = textScale;
}

void TNodePainter::BeginPaint(const TNodeLook& look) {
  look_ = look;
  // The list may have been replaced by a syntax load since the last repaint; indexing it again
  // costs a few microseconds.
  highlighter_.SetRules(parse_ ? parse_->Rules : nullptr);
  scale_ = textScale_ ? *textScale_ : 1.0f;
  int32_t height = ScaledFontHeight(look.FontHeight, scale_);
  scaledFont_ = look.Font;
  if (height != 0) scaledFont_.setPixelSize(std::abs(height));  // 0: the font as it is
  metrics_.emplace(scaledFont_);
}

void TNodePainter::PaintRow(QPainter& p, const TNodeRow& row) {
  const QRect& r = row.TextRect;
  // An empty leaf: clear the end of the connector that leads to its (empty) label.
  if (row.Text.empty() && !row.HasChildren) {
    int left = r.left() - look_.Indent / 2 + 1;
    if (left < r.left())
      p.fillRect(QRect(left, r.top(), r.left() - left, r.height()), look_.Background);
  }
  if (row.Selected || row.Focused || !metrics_) return;

  // The text box: the text rectangle one pixel inwards on every side (right and bottom exclusive).
  int left = r.left() + 1;
  int top = r.top() + 1;
  int right = r.left() + r.width() - 1;
  int bottom = r.top() + r.height() - 1;
  int textTop;
  if (ShrinksText(scale_)) {
    // Smaller text: erase the view's text, then hang the scaled text from a top moved down by
    // half of what the scale takes off, which centres it.
    if (right > left && bottom > top)
      p.fillRect(QRect(left, top, right - left, bottom - top), look_.Background);
    textTop = ScaledTextTop(top, bottom, scale_);
  } else {
    // Drawn over the view's own text, which the view centres in the row.
    textTop = r.top() + (r.height() - metrics_->height()) / 2;
  }

  // The text as characters: code page 1251 maps each byte to one UTF-16 unit, so piece offsets
  // carry over unchanged.
  const size_t n = row.Text.size();
  text_.resize(static_cast<qsizetype>(n));
  QChar* d = text_.data();
  for (size_t i = 0; i < n; ++i) d[i] = QChar(Cp1251ToUnicode(static_cast<uint8_t>(row.Text[i])));

  highlighter_.Split(row.Text, pieces_);
  p.setFont(scaledFont_);
  int x = left;
  for (const THighlightPiece& piece : pieces_) {
    if (x >= look_.ClipRight) break;
    QColor color = piece.Painted ? TColorToQColor(piece.Color, look_.Palette) : look_.Text;
    WritePiece(p, QStringView(text_).mid(piece.Offset, piece.Length), color, x, textTop);
  }
}

// Writes one piece with its background filled, as an opaque text output does, and advances x by
// its width. Of a piece that runs past the visible edge only the part up to the edge is laid out,
// so long lines cost what is seen, not what they hold.
void TNodePainter::WritePiece(QPainter& p, QStringView piece, const QColor& color, int& x,
                              int top) {
  const QFontMetrics& fm = *metrics_;
  qsizetype shown = piece.size();
  int room = look_.ClipRight - x;
  if (piece.size() > 16) {
    int width = 0;
    qsizetype k = 0;
    while (k < piece.size() && width < room) width += fm.horizontalAdvance(piece[k++]);
    shown = k;
  }
  const QString s = QString::fromRawData(piece.data(), shown);
  int width = shown < piece.size() ? room : fm.horizontalAdvance(s);
  p.fillRect(QRect(x, top, width, fm.height()), look_.Background);
  p.setPen(color);
  p.drawText(QPoint(x, top + fm.ascent()), s);
  x += width;
}
