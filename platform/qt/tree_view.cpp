#include "platform/qt/tree_view.h"

#include <QHeaderView>
#include <QScrollBar>

#include "platform/qt/qt_text.h"

TTreeView::TTreeView(TTreeNodes* nodes, QWidget* parent)
    : QTreeView(parent), nodes_(nodes), model_(new TTreeModel(nodes, this)) {
  setUniformRowHeights(true);
  setHeaderHidden(true);
  setModel(model_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setStretchLastSection(true);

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
  ApplyViewProps();
}

TTreeNode* TTreeView::GetNodeAt(const QPoint& p) const {
  return model_->NodeOf(indexAt(p));
}

void TTreeView::ApplyViewProps() {
  const TTreeViewProps& v = nodes_->ViewProps();
  QFont f(ToQString(v.Font.Name));
  f.setPixelSize(std::abs(v.Font.Height) > 0 ? std::abs(v.Font.Height) : 13);
  f.setBold(v.Font.Style & fsBold);
  f.setItalic(v.Font.Style & fsItalic);
  f.setUnderline(v.Font.Style & fsUnderline);
  f.setStrikeOut(v.Font.Style & fsStrikeOut);
  f.setFixedPitch(v.Font.Pitch == TFontPitch::fpFixed);
  if (v.Font.Pitch == TFontPitch::fpFixed) f.setStyleHint(QFont::Monospace);
  setFont(f);
  setIndentation(v.Indent);
  setRootIsDecorated(v.ShowRoot);
  viewport()->update();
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
