// Item model over the node tree as a view shows it: a flat list of the visible nodes
// (platform/visible_rows.h), one column, the node pointer in each index; the view draws the
// levels. Structural changes and expansions of the tree arrive as fine-grained row signals, a
// bulk update as one reset; selection and top item changes are passed on as signals.
#pragma once

#include <QAbstractItemModel>
#include <functional>
#include <string_view>

#include "platform/tree_nodes.h"
#include "platform/visible_rows.h"

class TTreeModel : public QAbstractItemModel, public TTreeObserver {
  Q_OBJECT
 public:
  explicit TTreeModel(TTreeNodes* nodes, QObject* parent = nullptr);
  ~TTreeModel() override;

  TTreeNodes* Nodes() const { return nodes_; }
  // The node's row; invalid when the node is not shown (an ancestor is collapsed).
  QModelIndex IndexOf(const TTreeNode* node) const;
  TTreeNode* NodeOf(const QModelIndex& index) const;

  // Stores an edited node text (bytes); false when the edit is refused. The window installs one
  // that runs its edit command, so that an edit through setData is undone and guarded as any
  // other; items are editable only while one is set.
  using TStoreText = std::function<bool(TTreeNode* node, std::string_view text)>;
  void SetStoreText(TStoreText store) { storeText_ = std::move(store); }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  // True (bool) for a row that shows only the beginning of its node text.
  static constexpr int kTextCutRole = Qt::UserRole;
  // The TTextMode (as int) the row's text is shown and typed in (NodeTextMode).
  static constexpr int kTextModeRole = Qt::UserRole + 1;
  // DisplayRole: the shown part of the node text (ShownPart), EditRole: the whole text;
  // kTextCutRole; kTextModeRole; ToolTipRole of a cut row: how long the whole text is and how much
  // is shown.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Rows are being inserted, removed or moved: a view's current row may move meanwhile, which is
  // not the user's choice.
  bool Changing() const { return changing_ > 0; }
  // EditRole only: the text as typed, turned into bytes in the current text mode; false without
  // a store, for a text with a character that has no bytes, or when the store refuses it.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 signals:
  void selectionChangedInTree();
  void topItemChangedInTree();
  // Rows came, went or moved (after the model's own signals): the view takes the selection back.
  void rowsChangedInTree();
  void resetDone();
  void viewPropsChanged();

 private:
  struct TChange;
  void InsertShown(size_t row, const std::vector<TTreeNode*>& nodes);
  void RemoveShown(size_t first, size_t end);
  // Ends the change that NodeAboutToMove began.
  void EndMove();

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
  TVisibleRows rows_;
  int changing_ = 0;
  bool moving_ = false;             // between NodeAboutToMove and NodeMoved
  TTreeNode* movedFrom_ = nullptr;  // the parent a node being moved leaves
  TStoreText storeText_;
};
