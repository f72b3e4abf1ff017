#include "platform/qt/tree_model.h"

#include "platform/qt/qt_text.h"

TTreeModel::TTreeModel(TTreeNodes* nodes, QObject* parent)
    : QAbstractItemModel(parent), nodes_(nodes) {
  nodes_->AddObserver(this);
}

TTreeModel::~TTreeModel() {
  if (nodes_) nodes_->RemoveObserver(this);
}

void TTreeModel::TreeDestroyed() {
  // Only the model's own destruction may follow: its owner goes with the tree.
  nodes_ = nullptr;
}

QModelIndex TTreeModel::IndexOf(const TTreeNode* node) const {
  if (!node) return {};
  return createIndex(static_cast<int>(node->Index()), 0, const_cast<TTreeNode*>(node));
}

TTreeNode* TTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0) return {};
  TTreeNode* p = NodeOf(parent);
  TTreeNode* n = p ? p->Item(static_cast<uint32_t>(row)) : nodes_->Root(static_cast<uint32_t>(row));
  return n ? createIndex(row, 0, n) : QModelIndex();
}

QModelIndex TTreeModel::parent(const QModelIndex& child) const {
  TTreeNode* n = NodeOf(child);
  return n ? IndexOf(n->Parent()) : QModelIndex();
}

int TTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  TTreeNode* p = NodeOf(parent);
  return static_cast<int>(p ? p->Count() : nodes_->RootCount());
}

int TTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

bool TTreeModel::hasChildren(const QModelIndex& parent) const {
  if (parent.column() > 0) return false;
  TTreeNode* p = NodeOf(parent);
  return p ? p->HasChildren() : nodes_->RootCount() > 0;
}

QVariant TTreeModel::data(const QModelIndex& index, int role) const {
  TTreeNode* n = NodeOf(index);
  if (!n) return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole) return ShownQString(n->Text());
  return {};
}

Qt::ItemFlags TTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
         Qt::ItemIsDropEnabled;
}

void TTreeModel::NodeAboutToInsert(TTreeNode* parent, uint32_t row) {
  beginInsertRows(IndexOf(parent), static_cast<int>(row), static_cast<int>(row));
}
void TTreeModel::NodeInserted(TTreeNode*) {
  endInsertRows();
}

void TTreeModel::NodesAboutToRemove(TTreeNode* parent, uint32_t first, uint32_t last) {
  beginRemoveRows(IndexOf(parent), static_cast<int>(first), static_cast<int>(last));
}
void TTreeModel::NodesRemoved(TTreeNode*) {
  endRemoveRows();
}

void TTreeModel::NodeAboutToMove(TTreeNode* node, TTreeNode* newParent, uint32_t newRow) {
  int row = static_cast<int>(node->Index());
  beginMoveRows(IndexOf(node->Parent()), row, row, IndexOf(newParent), static_cast<int>(newRow));
}
void TTreeModel::NodeMoved(TTreeNode*) {
  endMoveRows();
}

void TTreeModel::NodeChanged(TTreeNode* node) {
  QModelIndex i = IndexOf(node);
  emit dataChanged(i, i);
}

void TTreeModel::ExpandedChanged(TTreeNode* node) {
  emit expandedChangedInTree(node);
}
void TTreeModel::BeginReset() {
  beginResetModel();
}
void TTreeModel::EndReset() {
  endResetModel();
  emit resetDone();
}
void TTreeModel::SelectionChanged() {
  emit selectionChangedInTree();
}
void TTreeModel::TopItemChanged() {
  emit topItemChangedInTree();
}
void TTreeModel::ViewPropsChanged() {
  emit viewPropsChanged();
}
