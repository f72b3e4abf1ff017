#include "view/qt/node_painter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/code_page.h"
#include "platform/qt/qt_look.h"
#include "platform/shown_text.h"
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
  exact_.emplace(scaledFont_);

  // A glyph and an advance for every byte, so that a row is drawn without laying out text. Bytes
  // whose character the font lacks send their rows to the text output, which finds a substitute.
  rawFont_ = QRawFont::fromFont(scaledFont_);
  glyphsUsable_ = rawFont_.isValid();
  for (int b = 0; b < 256 && glyphsUsable_; ++b) {
    QChar ch(Cp1251ToUnicode(static_cast<uint8_t>(b)));
    int count = 1;
    quint32 glyph = 0;
    QPointF advance;
    if (rawFont_.glyphIndexesForChars(&ch, 1, &glyph, &count) && count == 1)
      rawFont_.advancesForGlyphIndexes(&glyph, &advance, 1);
    glyphOf_[b] = glyph;
    advanceOf_[b] = advance.x();
    hasGlyph_[b] = glyph != 0;
  }
  glyphRun_.setRawFont(rawFont_);
  decorated_ = scaledFont_.underline() || scaledFont_.strikeOut();
  pens_.clear();
  defaultPen_ = QPen(look.Text);
  markPen_ = QPen(look.Palette.color(QPalette::Disabled, QPalette::Text));
  viewMetrics_.emplace(look.Font);
  viewExact_.emplace(look.Font);
}

// Pens are kept per colour for the repaint, so a piece costs no allocation; a syntax file has
// few colours, so a short list searched from the front will do.
const QPen& TNodePainter::PenFor(const THighlightPiece& piece) {
  if (!piece.Painted) return defaultPen_;
  for (const auto& [color, pen] : pens_)
    if (color == piece.Color) return pen;
  pens_.emplace_back(piece.Color, QPen(TColorToQColor(piece.Color, look_.Palette)));
  return pens_.back().second;
}

const QFont* TNodePainter::RowFont(const TNodeRow& row) const {
  return metrics_ && !row.Selected && !row.Focused ? &scaledFont_ : nullptr;
}

void TNodePainter::PaintRow(QPainter& p, const TNodeRow& row) {
  const QRect& r = row.TextRect;
  // An empty leaf: clear the end of the connector that leads to its (empty) label.
  if (row.Text.empty() && !row.HasChildren) {
    int left = r.left() - look_.Indent / 2 + 1;
    if (left < r.left())
      p.fillRect(QRect(left, r.top(), r.left() - left, r.height()), look_.Background);
  }
  if (!metrics_) return;
  const bool utf8 = row.Mode == TTextMode::Utf8;
  if (row.Selected || row.Focused) {
    if (utf8 && !IsAsciiText(row.Text)) PaintMarkedViewRow(p, row);
    return;
  }

  // The text box: the text rectangle one pixel inwards on every side (right and bottom exclusive).
  int left = r.left() + 1;
  int top = r.top() + 1;
  int right = r.left() + r.width() - 1;
  int bottom = r.top() + r.height() - 1;
  int textTop;
  if (ShrinksText(scale_)) {
    // Smaller text: erase the view's text, then hang the scaled text from a top moved down by
    // half of what the scale takes off, which centres it. The view's text may reach the row's
    // edges (its descenders do), so the erased strip takes the row's full height.
    // Its text may also run past the rectangle up to the visible edge.
    int end = std::max(right, look_.ClipRight);
    if (end > left) p.fillRect(QRect(left, r.top(), end - left, r.height()), look_.Background);
    textTop = ScaledTextTop(top, bottom, scale_);
  } else {
    // Drawn over the view's own text, which the view centres in the row.
    textTop = r.top() + (r.height() - metrics_->height()) / 2;
  }

  highlighter_.Begin(row.Text);
  // Where the text ends when that is in sight, for the cut mark.
  std::optional<qreal> end;
  // The glyph per byte is a glyph per character only in code page 1251 or for ASCII bytes.
  const bool drawn = glyphsUsable_ && (!utf8 || IsAsciiText(row.Text)) &&
                     DrawGlyphs(p, row.Text, left, textTop, end);
  if (!drawn)
    end = utf8 ? PaintUtf8Row(p, row.Text, left, textTop)
               : PaintCp1251Row(p, row.Text, left, textTop);
  if (row.Cut && end) PaintCutMark(p, row, *end, textTop);
}

// Drawn in the scaled font after the text; the view's own mark, after the view's text, goes.
void TNodePainter::PaintCutMark(QPainter& p, const TNodeRow& row, qreal end, int top) {
  const QRect& r = row.TextRect;
  const int from = std::max(static_cast<int>(std::ceil(end)), r.left() + 1);
  if (!ShrinksText(scale_) && from < look_.ClipRight)
    p.fillRect(QRect(from, r.top() + 1, look_.ClipRight - from, r.height() - 2), look_.Background);
  DrawCutMark(p, scaledFont_, end, top + metrics_->ascent(), markPen_.color());
}

// Code page 1251 without glyphs: the text laid out piece by piece.
std::optional<qreal> TNodePainter::PaintCp1251Row(QPainter& p, std::string_view bytes, int left,
                                                  int top) {
  // The text as characters: code page 1251 maps each byte to one UTF-16 unit, so piece offsets
  // carry over unchanged.
  const size_t n = bytes.size();
  text_.resize(static_cast<qsizetype>(n));
  QChar* d = text_.data();
  for (size_t i = 0; i < n; ++i) d[i] = QChar(Cp1251ToUnicode(static_cast<uint8_t>(bytes[i])));

  // Pieces are cut only as far as they can be seen.
  p.setFont(scaledFont_);
  qreal x = left;
  THighlightPiece piece;
  while (x < look_.ClipRight) {
    if (!highlighter_.Next(piece)) return x;
    WritePiece(p, QStringView(text_).mid(piece.Offset, piece.Length), PenFor(piece), x, top);
  }
  return std::nullopt;
}

// Pieces are cut at byte offsets; each is drawn as the characters whose first byte it holds, so a
// cut inside a character never splits it. Invalid bytes are drawn in the mark colour.
std::optional<qreal> TNodePainter::PaintUtf8Row(QPainter& p, std::string_view bytes, int left,
                                                int top) {
  std::u16string u = BytesToDisplay(bytes, TTextMode::Utf8, &invalid_, &unitAt_);
  text_ = QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
  p.setFont(scaledFont_);
  qreal x = left;
  THighlightPiece piece;
  while (x < look_.ClipRight) {
    if (!highlighter_.Next(piece)) return x;
    size_t from = std::min<size_t>(piece.Offset, bytes.size());
    size_t to = std::min<size_t>(from + piece.Length, bytes.size());
    uint32_t a = unitAt_[from];
    const uint32_t b = unitAt_[to];
    while (a < b && x < look_.ClipRight) {
      uint32_t e = a;
      const bool bad = invalid_[a];
      while (e < b && invalid_[e] == bad) ++e;
      WritePiece(p, QStringView(text_).mid(a, e - a), bad ? markPen_ : PenFor(piece), x, top);
      a = e;
    }
  }
  return std::nullopt;
}

// A selected or focused row as the view writes it (its font, its colours), but with the bytes that
// are not UTF-8 marked: on the selection in a colour halfway between its text and its background,
// which stands out from both as the grey mark does on the tree's background. A row that is all
// UTF-8 is left to the view.
void TNodePainter::PaintMarkedViewRow(QPainter& p, const TNodeRow& row) {
  std::u16string u = BytesToDisplay(row.Text, TTextMode::Utf8, &invalid_, nullptr);
  if (std::find(invalid_.begin(), invalid_.end(), true) == invalid_.end()) return;
  text_ = QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
  const QColor back = row.Selected ? look_.Highlight : look_.Background;
  const QColor ink = row.Selected ? look_.HighlightedText : look_.Text;
  const QPen textPen(ink);
  QPen markPen = markPen_;
  if (row.Selected)
    markPen = QPen(QColor((ink.red() + back.red()) / 2, (ink.green() + back.green()) / 2,
                          (ink.blue() + back.blue()) / 2));
  const QFontMetrics& fm = *viewMetrics_;
  const QRect& r = row.TextRect;
  // The view's text is erased inside the text box (its frame stays) and written again where the
  // view centres it.
  const int left = r.left() + 1;
  const int right = std::min(r.left() + r.width() - 1, look_.ClipRight);
  if (right > left) p.fillRect(QRect(left, r.top() + 1, right - left, r.height() - 2), back);
  const int top = r.top() + (r.height() - fm.height()) / 2;
  p.save();
  p.setClipRect(QRect(left, r.top() + 1, std::max(right - left, 0), r.height() - 2));
  p.setFont(look_.Font);
  qreal x = left;
  const auto n = static_cast<uint32_t>(text_.size());
  uint32_t a = 0;
  while (a < n && x < look_.ClipRight) {
    uint32_t e = a;
    const bool bad = invalid_[a];
    while (e < n && invalid_[e] == bad) ++e;
    WritePiece(p, *viewExact_, back, QStringView(text_).mid(a, e - a), bad ? markPen : textPen, x,
               top);
    a = e;
  }
  p.restore();
  // The view's mark went with its text.
  if (row.Cut && a == n && x < look_.ClipRight)
    DrawCutMark(p, look_.Font, x, top + fm.ascent(),
                row.Selected ? markPen.color() : markPen_.color());
}

// Writes one piece with its background filled, as an opaque text output does, and advances x by
// its width. Of a piece that runs past the visible edge only what lies before the edge is laid out,
// so long lines cost what is seen, not what they hold.
void TNodePainter::WritePiece(QPainter& p, QStringView piece, const QPen& pen, qreal& x, int top) {
  WritePiece(p, *exact_, look_.Background, piece, pen, x, top);
}

// Advances are fractional, as the text is laid out: whole pixels would drift far along a long row
// from where the view measures its end.
void TNodePainter::WritePiece(QPainter& p, const QFontMetricsF& fm, const QColor& back,
                              QStringView piece, const QPen& pen, qreal& x, int top) {
  // A row scrolled sideways: the characters left of the viewport are only measured.
  while (x < 0 && !piece.isEmpty()) {
    const qsizetype n = piece[0].isHighSurrogate() && piece.size() > 1 ? 2 : 1;
    const qreal w = n == 1 ? fm.horizontalAdvance(piece[0])
                           : fm.horizontalAdvance(QString::fromRawData(piece.data(), 2));
    if (x + w > 0) break;
    x += w;
    piece = piece.mid(n);
  }
  if (piece.isEmpty()) return;
  qsizetype shown = piece.size();
  const qreal room = look_.ClipRight - x;
  if (piece.size() > 16) {
    qreal width = 0;
    qsizetype k = 0;
    while (k < piece.size() && width < room) width += fm.horizontalAdvance(piece[k++]);
    if (k < piece.size() && piece[k - 1].isHighSurrogate()) ++k;  // a pair stays whole
    shown = k;
  }
  const QString s = QString::fromRawData(piece.data(), shown);
  const qreal width = shown < piece.size() ? room : fm.horizontalAdvance(s);
  p.fillRect(QRectF(x, top, width, fm.height()), back);
  p.setPen(pen);
  p.drawText(QPointF(x, top + fm.ascent()), s);
  x += width;
}

// The fast way: the visible part of the row as glyphs of the scaled font, placed by their
// advances, one glyph run per piece. False, with nothing drawn, when the visible part holds a byte
// the font has no glyph for.
bool TNodePainter::DrawGlyphs(QPainter& p, std::string_view text, int left, int top,
                              std::optional<qreal>& textEnd) {
  const QFontMetrics& fm = *metrics_;
  const qreal baseline = top + fm.ascent();
  glyphs_.clear();
  positions_.clear();
  qreal x = left;
  size_t i = 0;
  // A row scrolled sideways: the bytes left of the viewport are only measured.
  while (i < text.size() && x + advanceOf_[static_cast<uint8_t>(text[i])] <= 0)
    x += advanceOf_[static_cast<uint8_t>(text[i++])];
  const size_t first = i;
  const qreal firstX = x;
  for (; i < text.size() && x < look_.ClipRight; ++i) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    if (!hasGlyph_[b]) return false;
    glyphs_.push_back(glyphOf_[b]);
    positions_.emplace_back(x, baseline);
    x += advanceOf_[b];
  }
  const size_t end = first + glyphs_.size();
  if (end == text.size()) textEnd = x;
  if (end == first) return true;
  // One opaque background under the whole run of pieces, as their text outputs would give.
  const int from = std::max(left, static_cast<int>(std::floor(firstX)));
  const int right = std::min(static_cast<int>(std::ceil(x)), look_.ClipRight);
  p.fillRect(QRect(from, top, right - from, fm.height()), look_.Background);
  THighlightPiece piece;
  while (highlighter_.Next(piece) && piece.Offset < end) {
    const size_t a = std::max<size_t>(piece.Offset, first);
    const size_t b = std::min<size_t>(size_t(piece.Offset) + piece.Length, end);
    if (a >= b) continue;
    glyphRun_.setRawData(glyphs_.data() + (a - first), positions_.data() + (a - first),
                         static_cast<int>(b - a));
    const QPen& pen = PenFor(piece);
    p.setPen(pen);
    p.drawGlyphRun(QPointF(0, 0), glyphRun_);
    if (decorated_)
      DrawDecorations(p, positions_[a - first].x(), b < end ? positions_[b - first].x() : x,
                      baseline, pen.color());
  }
  return true;
}

// Where a text output puts them: the underline just below the baseline by the font's offset, the
// strikeout a third of the ascent above it, each the font's line width thick.
void TNodePainter::DrawDecorations(QPainter& p, qreal from, qreal to, qreal baseline,
                                   const QColor& color) {
  const int left = static_cast<int>(std::floor(from));
  const int width = static_cast<int>(std::ceil(to)) - left;
  const int thickness = std::max(1, qRound(exact_->lineWidth()));
  const int base = qRound(baseline);
  if (scaledFont_.underline())
    p.fillRect(
        QRect(left, base + static_cast<int>(std::ceil(exact_->underlinePos())), width, thickness),
        color);
  if (scaledFont_.strikeOut())
    p.fillRect(QRect(left, base - qRound(exact_->ascent() / 3) - thickness / 2, width, thickness),
               color);
}
