#include "platform/qt/tree_view.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "platform/qt/qt_look.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/tree_drag.h"

namespace {
constexpr QRgb kLineColor = 0x808080;  // the classic grey of tree lines and button frames

// The standard item drawing, told only the stretch of a long text that can be seen: laying out a
// thousand characters of which a hundred show costs most of a repaint.
class TVisibleTextDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    QString& text = option->text;
    // The row may reach far beyond the viewport when the view scrolls sideways.
    int room = option->rect.width();
    if (auto* view = qobject_cast<const QAbstractItemView*>(option->widget))
      room = std::min(room, view->viewport()->width() - option->rect.left());
    if (text.size() <= 32 || room <= 0) return;
    const QFontMetrics& fm = option->fontMetrics;
    int width = 0;
    qsizetype k = 0;
    while (k < text.size() && width <= room) width += fm.horizontalAdvance(text[k++]);
    // A few more characters than fit, so that what shows is laid out as in the whole text.
    qsizetype keep = std::min(text.size(), k + 2);
    if (keep < text.size() && text[keep - 1].isHighSurrogate()) ++keep;  // a pair stays whole
    text.truncate(keep);
  }
};
}  // namespace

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
  connect(model_, &TTreeModel::expandedChangedInTree, this, &TTreeView::SyncExpandedFromTree);
  connect(model_, &TTreeModel::resetDone, this, &TTreeView::SyncAllFromTree);
  connect(model_, &TTreeModel::viewPropsChanged, this, &TTreeView::ApplyViewProps);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& cur, const QModelIndex&) { OnCurrentChanged(cur); });
  connect(this, &QTreeView::expanded, this,
          [this](const QModelIndex& i) { OnExpandedByView(i, true); });
  connect(this, &QTreeView::collapsed, this,
          [this](const QModelIndex& i) { OnExpandedByView(i, false); });
  // Rows that may have been the widest went out of sight for good: measure again.
  connect(this, &QTreeView::collapsed, this, &TTreeView::ForgetRowWidths);
  connect(model_, &QAbstractItemModel::modelReset, this, &TTreeView::ForgetRowWidths);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &TTreeView::ForgetRowWidths);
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
  setRootIsDecorated(v.ShowRoot);
  ForgetRowWidths();
}

void TTreeView::SetRowPainter(std::unique_ptr<TRowPainter> painter) {
  painter_ = std::move(painter);
  viewport()->update();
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

// The node's row from its left edge in the content to the end of its text, as the view writes
// it. A long text is measured by its first characters: a node may hold megabytes.
int TTreeView::RowWidth(const QModelIndex& index) const {
  TTreeNode* node = model_->NodeOf(index);
  if (!node) return 0;
  constexpr size_t kMeasured = 256;
  std::string_view text = node->Text();
  const QFontMetrics fm(font());
  double width = fm.horizontalAdvance(ShownQString(text.substr(0, kMeasured)));
  if (text.size() > kMeasured) width = width * double(text.size()) / double(kMeasured);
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
  QTreeView::mousePressEvent(event);
}

void TTreeView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return event->accept();
  QTreeView::mouseReleaseEvent(event);
}

void TTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return event->accept();
  QTreeView::mouseDoubleClickEvent(event);
}

void TTreeView::paintEvent(QPaintEvent* event) {
  WidenToRowsShown();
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
  QTreeView::paintEvent(event);
  if (drag_->Dragging()) {
    QPainter overlay(viewport());
    drag_->PaintOverlay(overlay);
  }
}

void TTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
  QTreeView::drawRow(painter, option, index);
  TTreeNode* node = model_->NodeOf(index);
  if (!painter_ || !node) return;
  // The view writes the text this far inside the item (the style's focus-frame margin plus one);
  // the text rectangle starts one pixel before it.
  const int textMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  QRect item = visualRect(index);
  TNodeRow row;
  row.Text = node->Text();
  row.HasChildren = node->HasChildren();
  row.Selected = selectionModel()->isSelected(index);
  row.Focused = hasFocus() && currentIndex() == index;
  row.TextRect = QRect(item.left() + textMargin - 1, item.top(),
                       std::max(item.width() - textMargin + 1, 0), item.height());
  painter->save();
  painter_->PaintRow(*painter, row);
  painter->restore();
}

void TTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
  painter->fillRect(rect, palette().brush(QPalette::Base));
  TTreeNode* node = model_->NodeOf(index);
  const TTreeViewProps& v = nodes_->ViewProps();
  const int indent = indentation();
  if (!node || indent <= 0 || (!v.ShowLines && !v.ShowButtons)) return;
  // Without root lines the top level has no column of its own.
  const int skipped = rootIsDecorated() ? 0 : 1;
  const int level = static_cast<int>(node->Level());
  if (level < skipped) return;
  auto columnLeft = [&](int lvl) { return rect.left() + (lvl - skipped) * indent; };
  const int top = rect.top();
  const int height = rect.height();
  const int cy = top + height / 2;
  const int cx = columnLeft(level) + indent / 2;

  if (v.ShowLines) {
    // Dots on a checkerboard anchored to the content, so lines meet across rows and scrolling.
    painter->setBrushOrigin(rect.left(), -verticalOffset());
    const QBrush dots(QColor(kLineColor), Qt::Dense4Pattern);
    auto vline = [&](int x, int y0, int y1) {
      if (y1 > y0) painter->fillRect(QRect(x, y0, 1, y1 - y0), dots);
    };
    // A column for every ancestor with a sibling still to come below.
    int lvl = level - 1;
    for (TTreeNode* a = node->Parent(); a && lvl >= skipped; a = a->Parent(), --lvl)
      if (a->GetNextSibling()) vline(columnLeft(lvl) + indent / 2, top, top + height);
    // The node's own column: up to the parent or previous sibling, on to the next sibling, across
    // to the text. Only the very first node of the tree has nothing above it.
    if (node->Parent() || node->GetPrevSibling()) vline(cx, top, cy);
    if (node->GetNextSibling()) vline(cx, cy, top + height);
    int right = columnLeft(level) + indent;
    if (right > cx) painter->fillRect(QRect(cx, cy, right - cx, 1), dots);
  }

  if (v.ShowButtons && node->HasChildren()) {
    const QRect box(cx - 4, cy - 4, 9, 9);
    painter->fillRect(box, palette().brush(QPalette::Base));
    painter->setPen(QColor(kLineColor));
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->setPen(palette().color(QPalette::Text));
    painter->drawLine(cx - 2, cy, cx + 2, cy);
    if (!isExpanded(index)) painter->drawLine(cx, cy - 2, cx, cy + 2);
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

void TTreeView::SyncExpandedFromTree(TTreeNode* node) {
  if (syncing_) return;
  syncing_ = true;
  setExpanded(model_->IndexOf(node), node->Expanded());
  syncing_ = false;
}

// After a reset the view has forgotten every expanded row. Deepest first, so that each call finds
// its row hidden and costs only a set insertion; the top-level rows then lay out once each.
void TTreeView::SyncAllFromTree() {
  syncing_ = true;
  for (uint32_t i = nodes_->Count(); i-- > 0;) {
    TTreeNode* n = nodes_->At(i);
    if (n->Expanded()) setExpanded(model_->IndexOf(n), true);
  }
  syncing_ = false;
  SyncSelectionFromTree();
  SyncTopItemFromTree();
}

void TTreeView::OnCurrentChanged(const QModelIndex& current) {
  if (syncing_) return;
  syncing_ = true;
  nodes_->Select(model_->NodeOf(current));
  syncing_ = false;
}

void TTreeView::OnExpandedByView(const QModelIndex& index, bool expanded) {
  if (syncing_) return;
  syncing_ = true;
  nodes_->SetExpanded(model_->NodeOf(index), expanded);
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
