// Item model over the node tree: one column, a node per row, the node pointer in each index.
// Structural changes of the tree arrive as fine-grained model signals, a bulk update as one
// reset; view state changes (selection, expansion, top item) are passed on as signals.
#pragma once

#include <QAbstractItemModel>

#include "platform/tree_nodes.h"

class TTreeModel : public QAbstractItemModel, public TTreeObserver {
  Q_OBJECT
 public:
  explicit TTreeModel(TTreeNodes* nodes, QObject* parent = nullptr);
  ~TTreeModel() override;

  TTreeNodes* Nodes() const { return nodes_; }
  QModelIndex IndexOf(const TTreeNode* node) const;
  TTreeNode* NodeOf(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  void selectionChangedInTree();
  void topItemChangedInTree();
  void expandedChangedInTree(TTreeNode* node);
  void resetDone();
  void viewPropsChanged();

 private:
  void NodeAboutToInsert(TTreeNode* parent, uint32_t row) override;
  void NodeInserted(TTreeNode* node) override;
  void NodesAboutToRemove(TTreeNode* parent, uint32_t first, uint32_t last) override;
  void NodesRemoved(TTreeNode* parent) override;
  void NodeAboutToMove(TTreeNode* node, TTreeNode* newParent, uint32_t newRow) override;
  void NodeMoved(TTreeNode* node) override;
  void NodeChanged(TTreeNode* node) override;
  void ExpandedChanged(TTreeNode* node) override;
  void BeginReset() override;
  void EndReset() override;
  void SelectionChanged() override;
  void TopItemChanged() override;
  void ViewPropsChanged() override;
  void TreeDestroyed() override;

  TTreeNodes* nodes_;
};
