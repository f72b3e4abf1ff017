#include "platform/qt/tree_model.h"

#include <utility>

#include "platform/qt/qt_text.h"
#include "platform/source_encoding.h"

// Marks a change of rows for the view (Changing) from before its first signal to after its last.
struct TTreeModel::TChange {
  explicit TChange(TTreeModel* m) : model(m) { ++model->changing_; }
  ~TChange() {
    if (--model->changing_ == 0) emit model->rowsChangedInTree();
  }
  TTreeModel* model;
};

TTreeModel::TTreeModel(TTreeNodes* nodes, QObject* parent)
    : QAbstractItemModel(parent), nodes_(nodes), rows_(nodes) {
  nodes_->AddObserver(this);
  rows_.Rebuild();
}

TTreeModel::~TTreeModel() {
  if (nodes_) nodes_->RemoveObserver(this);
}

void TTreeModel::TreeDestroyed() {
  // Only the model's own destruction may follow: its owner goes with the tree.
  nodes_ = nullptr;
  rows_.Forget();
}

QModelIndex TTreeModel::IndexOf(const TTreeNode* node) const {
  const int64_t row = rows_.RowOf(node);
  return row < 0 ? QModelIndex()
                 : createIndex(static_cast<int>(row), 0, const_cast<TTreeNode*>(node));
}

TTreeNode* TTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0 || parent.isValid()) return {};
  TTreeNode* n = rows_.At(static_cast<size_t>(row));
  return n ? createIndex(row, 0, n) : QModelIndex();
}

QModelIndex TTreeModel::parent(const QModelIndex&) const {
  return {};
}

int TTreeModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.Size());
}

int TTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

bool TTreeModel::hasChildren(const QModelIndex& parent) const {
  return !parent.isValid() && rows_.Size() > 0;
}

QVariant TTreeModel::data(const QModelIndex& index, int role) const {
  TTreeNode* n = NodeOf(index);
  if (!n) return {};
  // The view lays out and measures its display text whole at every repaint: it gets only what
  // can be seen of a long line. Editing takes the whole text.
  // Asked for many other roles of every row painted: the source's mode only where it counts.
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != kTextModeRole &&
      role != kTextCutRole && role != Qt::ToolTipRole)
    return {};
  const TTextMode mode = NodeTextMode(n);
  if (role == Qt::DisplayRole) return ShownQString(ShownPart(n->Text(), mode), mode);
  if (role == Qt::EditRole) return ShownQString(n->Text(), mode);
  if (role == kTextModeRole) return int(mode);
  if (role == kTextCutRole) return ShownPart(n->Text(), mode).size() < n->Text().size();
  if (role == Qt::ToolTipRole) {
    const size_t shown = ShownPart(n->Text(), mode).size();
    if (shown == n->Text().size()) return {};
    return QStringLiteral("Строка длиной %1; показаны первые %2")
        .arg(ByteCountText(n->Text().size()), ByteCountText(shown));
  }
  return {};
}

Qt::ItemFlags TTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
                    Qt::ItemIsDropEnabled | Qt::ItemNeverHasChildren;
  if (storeText_) f |= Qt::ItemIsEditable;
  return f;
}

bool TTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  TTreeNode* n = NodeOf(index);
  if (!n || !storeText_ || role != Qt::EditRole || !value.canConvert<QString>()) return false;
  std::string bytes;
  if (!TypedBytes(value.toString(), NodeTextMode(n), bytes)) return false;
  if (bytes == n->Text()) return true;
  // The tree announces the change itself (NodeChanged), which becomes dataChanged.
  return storeText_(n, bytes);
}

void TTreeModel::InsertShown(size_t row, const std::vector<TTreeNode*>& nodes) {
  if (nodes.empty()) return;
  TChange change(this);
  beginInsertRows({}, static_cast<int>(row), static_cast<int>(row + nodes.size() - 1));
  rows_.Insert(row, nodes);
  endInsertRows();
}

void TTreeModel::RemoveShown(size_t first, size_t end) {
  if (first >= end) return;
  TChange change(this);
  beginRemoveRows({}, static_cast<int>(first), static_cast<int>(end - 1));
  rows_.Erase(first, end);
  endRemoveRows();
}

// Rows follow the tree once it has changed: until then the model still shows the old rows, which
// are all there.
void TTreeModel::NodeInserted(TTreeNode* node) {
  TTreeNode* parent = node->Parent();
  // Under a closed node no row comes, but that node's button may.
  if (parent && !parent->Expanded()) return NodeChanged(parent);
  if (parent && rows_.RowOf(parent) < 0) return;
  InsertShown(rows_.InsertionRow(node), TVisibleRows::ShownBranch(node));
}

// Rows go before the nodes do, while their order can still be looked up.
void TTreeModel::NodesAboutToRemove(TTreeNode* parent, uint32_t first, uint32_t last) {
  auto child = [&](uint32_t i) { return parent ? parent->Item(i) : nodes_->Root(i); };
  const int64_t from = rows_.RowOf(child(first));
  const int64_t to = rows_.RowOf(child(last));
  if (from < 0 || to < 0) return;  // children of a collapsed node
  RemoveShown(static_cast<size_t>(from), rows_.BranchEnd(static_cast<size_t>(to)));
}

// The parent's button may have gone with its last child.
void TTreeModel::NodesRemoved(TTreeNode* parent) {
  if (parent) NodeChanged(parent);
}

// The whole move is worked out before it, in the old order: the branch's rows go to the row of
// the node it lands before, or after the new parent's rows; they leave or arrive alone when only
// one end is shown.
void TTreeModel::NodeAboutToMove(TTreeNode* node, TTreeNode* newParent, uint32_t newRow) {
  // Until NodeMoved the rows stand where the tree is about to put the branch, and no row can be
  // looked up: the change lasts until then, so that a view takes its current row back from a
  // tree that is whole again.
  if (!std::exchange(moving_, true)) ++changing_;
  movedFrom_ = node->Parent();
  const int64_t from = rows_.RowOf(node);
  const size_t end = from < 0 ? 0 : rows_.BranchEnd(static_cast<size_t>(from));
  int64_t dest = -1;
  if (!newParent) {
    TTreeNode* next = nodes_->Root(newRow);
    dest = next ? rows_.RowOf(next) : static_cast<int64_t>(rows_.Size());
  } else if (newParent->Expanded()) {
    const int64_t p = rows_.RowOf(newParent);
    if (p >= 0) {
      TTreeNode* next = newParent->Item(newRow);
      dest =
          next ? rows_.RowOf(next) : static_cast<int64_t>(rows_.BranchEnd(static_cast<size_t>(p)));
    }
  }
  if (from < 0 && dest < 0) return;
  if (from < 0) return InsertShown(static_cast<size_t>(dest), TVisibleRows::ShownBranch(node));
  if (dest < 0) return RemoveShown(static_cast<size_t>(from), end);
  const auto first = static_cast<size_t>(from), to = static_cast<size_t>(dest);
  if (to >= first && to <= end) return;  // the rows stay in order; only their levels change
  TChange change(this);
  beginMoveRows({}, static_cast<int>(first), static_cast<int>(end - 1), {}, static_cast<int>(to));
  rows_.Move(first, end, to);
  endMoveRows();
}

// The branch's levels changed: its rows are drawn again, and the button of the parent it left.
void TTreeModel::NodeMoved(TTreeNode* node) {
  if (TTreeNode* from = std::exchange(movedFrom_, nullptr)) NodeChanged(from);
  const int64_t row = rows_.RowOf(node);
  if (row >= 0) {
    const size_t end = rows_.BranchEnd(static_cast<size_t>(row));
    emit dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(end - 1), 0));
  }
  EndMove();
}

void TTreeModel::EndMove() {
  if (std::exchange(moving_, false) && --changing_ == 0) emit rowsChangedInTree();
}

void TTreeModel::NodeChanged(TTreeNode* node) {
  QModelIndex i = IndexOf(node);
  if (i.isValid()) emit dataChanged(i, i);
}

void TTreeModel::ExpandedChanged(TTreeNode* node) {
  const int64_t row = rows_.RowOf(node);
  if (row < 0) return;
  const auto r = static_cast<size_t>(row);
  if (node->Expanded()) {
    std::vector<TTreeNode*> branch = TVisibleRows::ShownBranch(node);
    branch.erase(branch.begin());
    InsertShown(r + 1, branch);
  } else {
    RemoveShown(r + 1, rows_.BranchEnd(r));
  }
  // The node's button changes.
  const QModelIndex i = index(static_cast<int>(row), 0);
  emit dataChanged(i, i);
}

void TTreeModel::BeginReset() {
  beginResetModel();
}
void TTreeModel::EndReset() {
  // A move that never ended (it failed half way) ends with the rows built afresh; the view
  // takes its current row back after the reset.
  if (std::exchange(moving_, false)) --changing_;
  rows_.Rebuild();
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
