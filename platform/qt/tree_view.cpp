#include "platform/qt/tree_view.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <optional>
#include <vector>

#include "platform/qt/qt_look.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/tree_drag.h"
#include "platform/source_encoding.h"

namespace {
constexpr QRgb kLineColor = 0x808080;  // the classic grey of tree lines and button frames
// Rows stop moving right at this indentation (about 18,000 levels at the usual indent): deeper
// levels share the last column, so that every row's text stays inside the widest column the
// header allows (a million pixels) and can be scrolled to.
constexpr int64_t kMaxIndentPixels = int64_t{1} << 19;

// The width of text as the view writes it in `font`: the sum of its characters' advances, each
// character measured once per font, so that the 64 KiB a row may show cost a pass over a table.
double ShownTextWidth(std::u16string_view text, const QFont& font) {
  // Two fonts are kept: a painter's and the view's take turns in every repaint.
  struct TMeasured {
    QFont Font;
    std::optional<QFontMetricsF> Metrics;
    std::vector<float> Advances;  // per UTF-16 unit; negative: not measured yet
  };
  static TMeasured kept[2];
  static size_t older = 0;  // the one used less recently
  size_t at = older;
  for (size_t k = 0; k < 2; ++k)
    if (kept[k].Metrics && kept[k].Font == font) at = k;
  TMeasured& m = kept[at];
  if (!m.Metrics || m.Font != font) {
    m.Font = font;
    m.Metrics.emplace(font);
    m.Advances.assign(0x10000, -1.0f);
  }
  older = at ^ 1;
  const QFontMetricsF* fm = &*m.Metrics;
  std::vector<float>& advances = m.Advances;
  double width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (QChar::isHighSurrogate(u) && i + 1 < text.size()) {
      width += fm->horizontalAdvance(QString::fromUtf16(text.data() + i, 2));
      ++i;
      continue;
    }
    float& a = advances[u];
    if (a < 0) a = float(fm->horizontalAdvance(QChar(u)));
    width += a;
  }
  return width;
}

const QString& CutMarkText() {
  static const QString mark(QChar(0x2026));  // an ellipsis
  return mark;
}

// The standard item drawing, told only the stretch of a long text that can be seen: laying out a
// thousand characters of which a hundred show costs most of a repaint.
class TVisibleTextDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The item as the base class draws it, then the cut mark after a cut row's text when its end is
  // in sight.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    QStyledItemDelegate::initStyleOption(&opt, index);
    const bool endShown = KeepVisibleText(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (!endShown || !index.data(TTreeModel::kTextCutRole).toBool()) return;
    // The style writes the text a margin inside the item, centred in its height.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QFontMetricsF fm(opt.font);
    const qreal end = opt.rect.left() + margin + fm.horizontalAdvance(opt.text);
    const qreal baseline = opt.rect.top() + (opt.rect.height() - fm.height()) / 2 + fm.ascent();
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    const bool selected = opt.state & QStyle::State_Selected;
    DrawCutMark(*painter, opt.font, end, baseline, CutMarkColor(opt.palette, group, selected));
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    KeepVisibleText(option, index);
  }

 private:
  // Cuts the option's text to what can be seen of it; true when the text is kept to its end.
  static bool KeepVisibleText(QStyleOptionViewItem* option, const QModelIndex& index) {
    QString& text = option->text;
    auto* view = qobject_cast<const QAbstractItemView*>(option->widget);
    if (text.size() <= 32) return true;
    const QFontMetrics& fm = option->fontMetrics;
    // The view moves the item right by its level: where it shows is its visual rectangle.
    int left = view ? view->visualRect(index).left() : option->rect.left();
    // A row scrolled sideways: the characters left of the viewport are only measured, and the
    // item starts where the first one that shows begins (the text sits a margin inside it).
    if (view && left < 0) {
      const int margin =
          view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
      // Fractional advances, as the text is laid out: whole pixels would drift far along a row.
      const QFontMetricsF exact(option->font);
      qreal skipped = 0;
      qsizetype k = 0;
      while (k < text.size()) {
        const qsizetype n = text[k].isHighSurrogate() && k + 1 < text.size() ? 2 : 1;
        const qreal w =
            n == 1 ? exact.horizontalAdvance(text[k]) : exact.horizontalAdvance(text.mid(k, 2));
        if (left + margin + skipped + w > 0) break;
        skipped += w;
        k += n;
      }
      if (k > 0) {
        text.remove(0, k);
        option->rect.setLeft(option->rect.left() + qRound(skipped));
        left += qRound(skipped);
      }
    }
    // The row may reach far beyond the viewport when the view scrolls sideways.
    int room = option->rect.width();
    if (view) room = std::min(room, view->viewport()->width() - left);
    if (text.size() <= 32 || room <= 0) return true;
    int width = 0;
    qsizetype k = 0;
    while (k < text.size() && width <= room) width += fm.horizontalAdvance(text[k++]);
    // A few more characters than fit, so that what shows is laid out as in the whole text.
    qsizetype keep = std::min(text.size(), k + 2);
    if (keep < text.size() && text[keep - 1].isHighSurrogate()) ++keep;  // a pair stays whole
    if (keep == text.size()) return true;
    text.truncate(keep);
    return false;
  }
};
}  // namespace

qreal CutMarkWidth(const QFont& font) {
  const QFontMetricsF fm(font);
  return fm.horizontalAdvance(QLatin1Char(' ')) / 2 + fm.horizontalAdvance(CutMarkText());
}

void DrawCutMark(QPainter& p, const QFont& font, qreal x, qreal baseline, const QColor& color) {
  const QFontMetricsF fm(font);
  p.save();
  p.setFont(font);
  p.setPen(color);
  p.drawText(QPointF(x + fm.horizontalAdvance(QLatin1Char(' ')) / 2, baseline), CutMarkText());
  p.restore();
}

QColor CutMarkColor(const QPalette& palette, QPalette::ColorGroup group, bool selected) {
  // The view's own palette has one text colour for every state.
  if (!selected) return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
  const QColor ink = palette.color(group, QPalette::HighlightedText);
  const QColor back = palette.color(group, QPalette::Highlight);
  return QColor((ink.red() + back.red()) / 2, (ink.green() + back.green()) / 2,
                (ink.blue() + back.blue()) / 2);
}

TTreeView::TTreeView(TTreeNodes* nodes, QWidget* parent)
    : QTreeView(parent), nodes_(nodes), model_(new TTreeModel(nodes, this)) {
  setUniformRowHeights(true);
  setHeaderHidden(true);
  setModel(model_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The one column is sized by WidenToRowsShown; long lines scroll sideways.
  header()->setStretchLastSection(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Long lines are cut at the edge, never shortened with an ellipsis.
  setTextElideMode(Qt::ElideNone);
  setItemDelegate(new TVisibleTextDelegate(this));

  connect(model_, &TTreeModel::selectionChangedInTree, this, &TTreeView::SyncSelectionFromTree);
  connect(model_, &TTreeModel::topItemChangedInTree, this, &TTreeView::SyncTopItemFromTree);
  connect(model_, &TTreeModel::rowsChangedInTree, this, &TTreeView::SyncCurrentFromTree);
  connect(model_, &TTreeModel::resetDone, this, &TTreeView::SyncAllFromTree);
  connect(model_, &TTreeModel::viewPropsChanged, this, &TTreeView::ApplyViewProps);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& cur, const QModelIndex&) { OnCurrentChanged(cur); });
  // Rows that may have been the widest went out of sight for good: measure again.
  connect(model_, &QAbstractItemModel::modelReset, this, &TTreeView::ForgetRowWidths);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &TTreeView::ForgetRowWidths);
  // A painter may write the rows it leaves to the view (selected ones) in another font: a row's
  // width changes with its selection.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (painter_) ForgetRowWidths();
  });
  ApplyViewProps();
  drag_ = new TTreeDrag(this);
}

TTreeView::~TTreeView() {
  // The drag watches the viewport: it goes while the view is still whole, before the viewport's
  // own end sends it events.
  delete drag_;
}

TTreeNode* TTreeView::GetNodeAt(const QPoint& p) const {
  // Rows lie inside the viewport; a point on the frame or a scroll bar is on none.
  if (!viewport()->rect().contains(p)) return nullptr;
  return model_->NodeOf(indexAt(p));
}

void TTreeView::ApplyViewProps() {
  const TTreeViewProps& v = nodes_->ViewProps();
  setFont(TFontPropsToQFont(v.Font));
  // System colours are resolved against the application's palette, not against what an earlier
  // call put into the view's own.
  const QPalette base = QGuiApplication::palette();
  QPalette pal = palette();
  pal.setColor(QPalette::Base, TColorToQColor(v.Color, base));
  pal.setColor(QPalette::Text, TColorToQColor(v.Font.Color, base));
  setPalette(pal);
  setIndentation(v.Indent);
  // The base class sees flat rows; the root column is this view's own.
  setRootIsDecorated(false);
  showRoot_ = v.ShowRoot;
  ForgetRowWidths();
}

void TTreeView::SetRowPainter(std::unique_ptr<TRowPainter> painter) {
  painter_ = std::move(painter);
  ForgetRowWidths();
}

void TTreeView::ShownTextsChanged() {
  doItemsLayout();
  ForgetRowWidths();
}

// Measured again at the next repaint, when the rows on the screen are laid out.
void TTreeView::ForgetRowWidths() {
  widestRow_ = 0;
  viewport()->update();
}

// The node's row from its left edge in the content to the end of its shown text, as the view
// writes it, so that the view scrolls sideways exactly to the end of what a long row shows.
int TTreeView::RowWidth(const QModelIndex& index) const {
  TTreeNode* node = model_->NodeOf(index);
  if (!node) return 0;
  TNodeRow row;
  row.Mode = NodeTextMode(node);
  row.Text = ShownPart(node->Text(), row.Mode);
  row.Cut = row.Text.size() < node->Text().size();
  row.Selected = selectionModel()->isSelected(index);
  row.Focused = hasFocus() && currentIndex() == index;
  // A painter that writes the text in a font of its own makes the row that wide.
  const QFont* own = painter_ ? painter_->RowFont(row) : nullptr;
  const QFont& f = own ? *own : font();
  double width = ShownTextWidth(BytesToDisplay(row.Text, row.Mode), f);
  if (row.Cut) width += CutMarkWidth(f);
  const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  const double right = visualRect(index).left() + horizontalOffset() + width + margin;
  return int(std::min(right, double(1 << 24)));
}

void TTreeView::WidenToRowsShown() {
  if (!model_) return;
  const int height = viewport()->height();
  for (QModelIndex i = indexAt(QPoint(0, 0)); i.isValid(); i = indexBelow(i)) {
    if (visualRect(i).top() >= height) break;
    widestRow_ = std::max(widestRow_, RowWidth(i));
  }
  const int width = std::max(widestRow_, viewport()->width());
  if (header()->sectionSize(0) != width) header()->resizeSection(0, width);
}

void TTreeView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return event->accept();
  // A press on a button cell opens or closes the node and leaves the selection where it is.
  if (event->button() == Qt::LeftButton) {
    if (TTreeNode* node = ButtonAt(event->position().toPoint())) {
      Toggle(node);
      return event->accept();
    }
  }
  QTreeView::mousePressEvent(event);
}

void TTreeView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return event->accept();
  QTreeView::mouseReleaseEvent(event);
}

void TTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return event->accept();
  const QPoint at = event->position().toPoint();
  // Two quick clicks on a button are two clicks; a double click on a row opens or closes it.
  if (event->button() == Qt::LeftButton && ButtonAt(at)) return mousePressEvent(event);
  QTreeView::mouseDoubleClickEvent(event);
  TTreeNode* node = GetNodeAt(at);
  if (event->button() == Qt::LeftButton && node && node->HasChildren() && state() != EditingState &&
      model_->NodeOf(currentIndex()) == node)
    Toggle(node);
}

void TTreeView::keyPressEvent(QKeyEvent* event) {
  TTreeNode* node = model_->NodeOf(currentIndex());
  if (node && node->HasChildren()) {
    switch (event->key()) {
      case Qt::Key_Plus:
        nodes_->SetExpanded(node, true);
        break;
      case Qt::Key_Minus:
        nodes_->SetExpanded(node, false);
        break;
      case Qt::Key_Asterisk: {
        // One bulk update: expanding a deep branch node by node would move the rows once a node.
        TTreeUpdate update(*nodes_);
        nodes_->Expand(node, true);
        break;
      }
      default:
        break;
    }
  }
  QTreeView::keyPressEvent(event);
}

void TTreeView::focusInEvent(QFocusEvent* event) {
  SyncCurrentFromTree();
  // With no current row the base class would make the first row current, and so the selection.
  focusing_ = true;
  QTreeView::focusInEvent(event);
  focusing_ = false;
}

// Left closes an open node, Right opens a closed one; otherwise they go to the parent or the
// first child where the style says so, else the base class scrolls sideways.
QModelIndex TTreeView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if (focusing_) return {};
  // A selected node inside a closed branch has no row: Up goes to the row of the outermost
  // closed branch around it, Down to the row after that branch, the next one shown.
  if (!currentIndex().isValid() && nodes_->Selected()) {
    const TTreeNode* outermost = nullptr;
    for (const TTreeNode* a = nodes_->Selected()->Parent(); a; a = a->Parent())
      if (!a->Expanded()) outermost = a;
    const QModelIndex closed = model_->IndexOf(outermost);
    if (closed.isValid() && (action == MoveUp || action == MovePrevious)) return closed;
    if (closed.isValid() && (action == MoveDown || action == MoveNext)) {
      const QModelIndex below = indexBelow(closed);
      return below.isValid() ? below : closed;
    }
  }
  TTreeNode* node = model_->NodeOf(currentIndex());
  if (node && (action == MoveLeft || action == MoveRight)) {
    const bool intoChildren =
        style()->styleHint(QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren, nullptr, this);
    if (action == MoveLeft) {
      if (node->Expanded()) {
        nodes_->SetExpanded(node, false);
        return currentIndex();
      }
      if (intoChildren && node->Parent()) return model_->IndexOf(node->Parent());
    } else if (node->HasChildren()) {
      if (!node->Expanded()) {
        nodes_->SetExpanded(node, true);
        return currentIndex();
      }
      if (intoChildren) return model_->IndexOf(node->GetFirstChild());
    }
  }
  return QTreeView::moveCursor(action, modifiers);
}

void TTreeView::Toggle(TTreeNode* node) {
  nodes_->SetExpanded(node, !node->Expanded());
}

int TTreeView::ShownLevel(uint32_t level) const {
  const int indent = std::max(indentation(), 1);
  const auto deepest = static_cast<uint32_t>(kMaxIndentPixels / indent);
  return static_cast<int>(std::min(level, deepest));
}

// Without root lines the top level has no column of its own.
int TTreeView::ItemIndent(const TTreeNode* node) const {
  return (ShownLevel(node->Level()) + (showRoot_ ? 1 : 0)) * std::max(indentation(), 0);
}

int TTreeView::ColumnLeft(int shownLevel) const {
  return -horizontalOffset() + (shownLevel - (showRoot_ ? 0 : 1)) * std::max(indentation(), 0);
}

QRect TTreeView::visualRect(const QModelIndex& index) const {
  QRect r = QTreeView::visualRect(index);
  TTreeNode* node = model_->NodeOf(index);
  return node && r.isValid() ? r.translated(ItemIndent(node), 0) : r;
}

void TTreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                            const QList<int>& roles) {
  QTreeView::dataChanged(topLeft, bottomRight, roles);
  // The base class redraws a single item only (a range, the whole viewport).
  if (!topLeft.isValid() || topLeft != bottomRight) return;
  const QRect r = visualRect(topLeft);
  if (r.isValid()) viewport()->update(QRect(0, r.top(), viewport()->width(), r.height()));
}

QModelIndex TTreeView::indexAt(const QPoint& p) const {
  return QTreeView::indexAt(QPoint(header()->sectionViewportPosition(0), p.y()));
}

TTreeNode* TTreeView::ButtonAt(const QPoint& p) const {
  TTreeNode* node = GetNodeAt(p);
  if (!node || !node->HasChildren() || indentation() <= 0) return nullptr;
  if (!showRoot_ && node->Level() == 0) return nullptr;
  const int left = ColumnLeft(ShownLevel(node->Level()));
  return p.x() >= left && p.x() < left + indentation() ? node : nullptr;
}

void TTreeView::paintEvent(QPaintEvent* event) {
  // The level columns that show, for DrawBranches.
  lastDrawn_ = nullptr;
  lastRow_ = -1;
  ancestors_.clear();
  const int64_t indent = std::max(indentation(), 1);
  const int64_t skipped = showRoot_ ? 0 : 1;
  const int64_t left = horizontalOffset();
  firstColumn_ = static_cast<uint32_t>(skipped + left / indent);
  lastColumn_ = static_cast<uint32_t>(
      std::min<int64_t>(skipped + (left + viewport()->width()) / indent, TTreeNode::kMaxLevel));
  if (painter_) {
    const TTreeViewProps& v = nodes_->ViewProps();
    TNodeLook look;
    look.Font = font();
    look.FontHeight = v.Font.Height;
    look.Text = palette().color(QPalette::Text);
    look.Background = palette().color(QPalette::Base);
    look.Palette = QGuiApplication::palette();
    // The colour group the view's style draws its rows with.
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    look.Highlight = palette().color(group, QPalette::Highlight);
    look.HighlightedText = palette().color(group, QPalette::HighlightedText);
    look.Indent = indentation();
    look.ClipRight = viewport()->width();
    painter_->BeginPaint(look);
  }
  // Rows are measured in the fonts of this repaint.
  WidenToRowsShown();
  QTreeView::paintEvent(event);
  if (drag_->Dragging()) {
    QPainter overlay(viewport());
    drag_->PaintOverlay(overlay);
  }
}

void TTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
  TTreeNode* node = model_->NodeOf(index);
  if (!node) return QTreeView::drawRow(painter, option, index);
  const QRect item = visualRect(index);
  DrawBranches(painter, QRect(0, item.top(), std::max(item.left(), 0), item.height()), node,
               index.row());
  // An item right of the viewport is not drawn: far out, text positions overflow the painter.
  if (item.left() >= viewport()->width()) return;
  painter->save();
  painter->translate(ItemIndent(node), 0);
  QTreeView::drawRow(painter, option, index);
  painter->restore();
  if (!painter_) return;
  // The view writes the text this far inside the item (the style's focus-frame margin plus one);
  // the text rectangle starts one pixel before it.
  const int textMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  TNodeRow row;
  row.Mode = NodeTextMode(node);
  row.Text = ShownPart(node->Text(), row.Mode);
  row.Cut = row.Text.size() < node->Text().size();
  row.HasChildren = node->HasChildren();
  row.Selected = selectionModel()->isSelected(index);
  row.Focused = hasFocus() && currentIndex() == index;
  row.TextRect = QRect(item.left() + textMargin - 1, item.top(),
                       std::max(item.width() - textMargin + 1, 0), item.height());
  painter->save();
  painter_->PaintRow(*painter, row);
  painter->restore();
}

// Rows are drawn top down: the next row's parent is the row before or one of its ancestors, so
// its ancestors are those of the row before, cut short or with that row added. Only the first row
// of a repaint (or of a stretch of rows) walks up to the columns in sight.
void TTreeView::FindAncestors(TTreeNode* node, int row) const {
  const int64_t first = firstColumn_;
  const int64_t deepest = std::min<int64_t>(lastColumn_, int64_t{node->Level()} - 1);
  const size_t size = deepest >= first ? static_cast<size_t>(deepest - first + 1) : 0;
  if (lastDrawn_ && row == lastRow_ + 1) {
    if (node->Parent() == lastDrawn_) {
      if (ancestors_.size() < size) ancestors_.push_back(lastDrawn_);
    } else {
      ancestors_.resize(size);
    }
  } else {
    ancestors_.assign(size, nullptr);
    for (const TTreeNode* a = node->Parent(); a && a->Level() >= first; a = a->Parent()) {
      const auto at = static_cast<size_t>(a->Level() - first);
      if (at < size) ancestors_[at] = a;
    }
  }
  lastDrawn_ = node;
  lastRow_ = row;
}

void TTreeView::DrawBranches(QPainter* painter, const QRect& rect, TTreeNode* node, int row) const {
  if (rect.width() > 0) painter->fillRect(rect, palette().brush(QPalette::Base));
  const TTreeViewProps& v = nodes_->ViewProps();
  const int indent = indentation();
  if (indent <= 0 || (!v.ShowLines && !v.ShowButtons)) return;
  const uint32_t skipped = showRoot_ ? 0 : 1;
  const uint32_t level = node->Level();
  if (level < skipped) return;
  const int shown = ShownLevel(level);
  const int top = rect.top();
  const int height = rect.height();
  const int cy = top + height / 2;
  const int own = ColumnLeft(shown);
  const int cx = own + indent / 2;
  const bool ownInSight = own < viewport()->width() && own + indent > 0;

  if (v.ShowLines) {
    // Dots on a checkerboard anchored to the content, so lines meet across rows and scrolling.
    painter->setBrushOrigin(-horizontalOffset(), -verticalOffset());
    const QBrush dots(QColor(kLineColor), Qt::Dense4Pattern);
    auto vline = [&](int x, int y0, int y1) {
      if (y1 > y0) painter->fillRect(QRect(x, y0, 1, y1 - y0), dots);
    };
    // A column for every ancestor in sight with a sibling still to come below; deeper levels
    // than the last column have none.
    FindAncestors(node, row);
    const int64_t upTo =
        std::min<int64_t>(int64_t{shown} - 1, int64_t(ancestors_.size()) + firstColumn_ - 1);
    for (int64_t lvl = std::max<int64_t>(firstColumn_, skipped); lvl <= upTo; ++lvl) {
      const TTreeNode* a = ancestors_[lvl - firstColumn_];
      if (a && a->GetNextSibling())
        vline(ColumnLeft(static_cast<int>(lvl)) + indent / 2, top, top + height);
    }
    // The node's own column: up to the parent or previous sibling, on to the next sibling, across
    // to the text. Only the very first node of the tree has nothing above it.
    if (ownInSight) {
      if (node->Parent() || node->GetPrevSibling()) vline(cx, top, cy);
      if (node->GetNextSibling()) vline(cx, cy, top + height);
      const int right = own + indent;
      if (right > cx) painter->fillRect(QRect(cx, cy, right - cx, 1), dots);
    }
  }

  if (v.ShowButtons && ownInSight && node->HasChildren()) {
    const QRect box(cx - 4, cy - 4, 9, 9);
    painter->fillRect(box, palette().brush(QPalette::Base));
    painter->setPen(QColor(kLineColor));
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->setPen(palette().color(QPalette::Text));
    painter->drawLine(cx - 2, cy, cx + 2, cy);
    if (!node->Expanded()) painter->drawLine(cx, cy - 2, cx, cy + 2);
  }
}

void TTreeView::SyncSelectionFromTree() {
  if (syncing_) return;
  syncing_ = true;
  QModelIndex i = model_->IndexOf(nodes_->Selected());
  if (i.isValid()) {
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i);
  } else {
    selectionModel()->clear();
  }
  syncing_ = false;
}

void TTreeView::SyncTopItemFromTree() {
  if (syncing_) return;
  QModelIndex i = model_->IndexOf(nodes_->TopItem());
  if (!i.isValid()) return;
  syncing_ = true;
  scrollTo(i, QAbstractItemView::PositionAtTop);
  syncing_ = false;
}

void TTreeView::SyncCurrentFromTree() {
  if (syncing_) return;
  const QModelIndex i = model_->IndexOf(nodes_->Selected());
  // Already the current row, and the one highlighted (none for a node that is not shown).
  if (i == currentIndex() &&
      (i.isValid() ? selectionModel()->isSelected(i) : !selectionModel()->hasSelection()))
    return;
  syncing_ = true;
  if (i.isValid())
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
  else
    selectionModel()->clear();
  syncing_ = false;
}

void TTreeView::SyncAllFromTree() {
  SyncSelectionFromTree();
  SyncTopItemFromTree();
}

// While rows come and go the base class may move the current row on its own: the selection is
// the core's, taken back afterwards.
void TTreeView::OnCurrentChanged(const QModelIndex& current) {
  if (syncing_ || model_->Changing()) return;
  syncing_ = true;
  nodes_->Select(model_->NodeOf(current));
  syncing_ = false;
}

// The size is a fact about the widget, not a setting: stored without telling the observers, so
// that a resize repaints nothing more than it already does.
void TTreeView::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  TTreeViewProps& v = nodes_->ViewProps();
  v.Width = width();
  v.Height = height();
  WidenToRowsShown();
}

void TTreeView::scrollContentsBy(int dx, int dy) {
  QTreeView::scrollContentsBy(dx, dy);
  // Down the view dy counts rows, all of one height; across, dx counts pixels.
  if (drag_ && drag_->Dragging()) {
    const int rows = verticalScrollMode() == ScrollPerItem ? rowHeight(model_->index(0, 0)) : 1;
    drag_->Scrolled(dx, dy * rows);
  }
  if (dy != 0) RecordTopItem();
}

// The user scrolled: the first row shown is the core's top item from now on.
void TTreeView::RecordTopItem() {
  if (syncing_) return;
  TTreeNode* top = GetNodeAt(QPoint(1, 1));
  if (!top || top == nodes_->TopItem()) return;
  syncing_ = true;
  nodes_->SetTopItem(top);
  syncing_ = false;
}
