// The tree view of the main window: a QTreeView over TTreeModel that keeps the core's selection,
// expanded flags and top item in step with what the user does, both ways.
#pragma once

#include <QTreeView>

#include "platform/qt/tree_model.h"

class TTreeView : public QTreeView {
  Q_OBJECT
 public:
  explicit TTreeView(TTreeNodes* nodes, QWidget* parent = nullptr);

  TTreeNodes* Nodes() const { return nodes_; }
  TTreeModel* Model() const { return model_; }
  // The node whose row contains the point (viewport coordinates), or null.
  TTreeNode* GetNodeAt(const QPoint& p) const;
  // Applies the core's view properties (font, indent, colours) to the widget.
  void ApplyViewProps();

 protected:
  void scrollContentsBy(int dx, int dy) override;

 private:
  void SyncSelectionFromTree();
  void SyncTopItemFromTree();
  void SyncExpandedFromTree(TTreeNode* node);
  void SyncAllFromTree();
  void OnCurrentChanged(const QModelIndex& current);
  void OnExpandedByView(const QModelIndex& index, bool expanded);
  void RecordTopItem();

  TTreeNodes* nodes_;
  TTreeModel* model_;
  bool syncing_ = false;
};
