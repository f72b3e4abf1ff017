// The rows a tree view shows: every node whose ancestors are all expanded, in pre-order. The view
// lays these out as a flat list and draws the levels itself, so that showing a branch costs the
// same at any depth (laying out nested rows level by level recurses once per level). No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/tree_nodes.h"

class TVisibleRows {
 public:
  explicit TVisibleRows(TTreeNodes* nodes) : nodes_(nodes) {}

  size_t Size() const { return rows_.size(); }
  TTreeNode* At(size_t row) const { return row < rows_.size() ? rows_[row] : nullptr; }
  // The node's row, or -1 when it is not shown. Rows are in pre-order, so a binary search in
  // the tree's order finds it: call only while the rows match that order.
  int64_t RowOf(const TTreeNode* node) const;
  // Where `node`, shown now but not yet among the rows, belongs.
  size_t InsertionRow(const TTreeNode* node) const;
  // One past the last row of the branch at `row` (the rows after it that are deeper).
  size_t BranchEnd(size_t row) const;

  // The rows of node's branch as it would show: node, then each descendant whose ancestors up to
  // node are expanded. Iterative, linear in what it returns.
  static std::vector<TTreeNode*> ShownBranch(TTreeNode* node);

  // The whole tree again.
  void Rebuild();
  void Insert(size_t row, const std::vector<TTreeNode*>& nodes);
  void Erase(size_t first, size_t end);
  // Moves rows [first, end) to before row dest, counted before the move; dest lies outside them.
  void Move(size_t first, size_t end, size_t dest);
  // The tree went: no row may be read any more.
  void Forget();

 private:
  TTreeNodes* nodes_;
  std::vector<TTreeNode*> rows_;
};
