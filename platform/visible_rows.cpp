/*
 * Keeps the shown nodes as one flat vector in pre-order, filled by walking each root's open
 * branches. Lookups are binary searches that ask the tree for its order, while the editing methods
 * only shift pointers and don't consult the tree. The caller therefore has to make each edit match
 * the tree before it looks up a row again.
 */
#include "platform/visible_rows.h"

#include <algorithm>

size_t TVisibleRows::InsertionRow(const TTreeNode* node) const {
  auto it = std::lower_bound(rows_.begin(), rows_.end(), node,
                             [&](TTreeNode* n, const TTreeNode* v) { return nodes_->Precedes(n, v); });
  return static_cast<size_t>(it - rows_.begin());
}

int64_t TVisibleRows::RowOf(const TTreeNode* node) const {
  if (!node || rows_.empty()) return -1;
  const size_t row = InsertionRow(node);
  // The search only tells where the node would stand, so the row found there is compared with it;
  // a hidden node fails this test.
  return row < rows_.size() && rows_[row] == node ? static_cast<int64_t>(row) : -1;
}

// Descendants follow their node directly in pre-order, so the first row that is not deeper ends
// the branch. A row past the end gives Size().
size_t TVisibleRows::BranchEnd(size_t row) const {
  if (row >= rows_.size()) return rows_.size();
  const uint32_t level = rows_[row]->Level();
  size_t end = row + 1;
  while (end < rows_.size() && rows_[end]->Level() > level) ++end;
  return end;
}

std::vector<TTreeNode*> TVisibleRows::ShownBranch(TTreeNode* node) {
  std::vector<TTreeNode*> out;
  if (!node) return out;
  TTreeNode* n = node;
  // Goes down first, then sideways, then up. The climb stops at node itself, so node's own
  // siblings are never entered.
  for (;;) {
    out.push_back(n);
    if (n->Expanded() && n->HasChildren()) {
      n = n->GetFirstChild();
      continue;
    }
    // Up to the nearest ancestor (below node) with a sibling still to come.
    while (n != node && !n->GetNextSibling()) n = n->Parent();
    if (n == node) return out;
    n = n->GetNextSibling();
  }
}

void TVisibleRows::Rebuild() {
  rows_.clear();
  for (uint32_t i = 0; i < nodes_->RootCount(); ++i) {
    std::vector<TTreeNode*> branch = ShownBranch(nodes_->Root(i));
    rows_.insert(rows_.end(), branch.begin(), branch.end());
  }
  rows_.shrink_to_fit();
}

// A row past the end appends. The nodes must already be in pre-order.
void TVisibleRows::Insert(size_t row, const std::vector<TTreeNode*>& nodes) {
  rows_.insert(rows_.begin() + static_cast<ptrdiff_t>(std::min(row, rows_.size())), nodes.begin(),
               nodes.end());
}

void TVisibleRows::Erase(size_t first, size_t end) {
  end = std::min(end, rows_.size());
  if (first < end)
    rows_.erase(rows_.begin() + static_cast<ptrdiff_t>(first),
                rows_.begin() + static_cast<ptrdiff_t>(end));
}

// Rotating swaps the block with the rows between it and dest, in place and without allocating.
// With dest at either edge nothing moves. Indexes are not clamped here: first <= end <= Size() and
// dest <= Size() must hold.
void TVisibleRows::Move(size_t first, size_t end, size_t dest) {
  auto at = [&](size_t i) { return rows_.begin() + static_cast<ptrdiff_t>(i); };
  if (dest < first)
    std::rotate(at(dest), at(first), at(end));
  else if (dest > end)
    std::rotate(at(first), at(end), at(dest));
}

// Afterwards At gives null and RowOf -1, but Rebuild must not be called, as it reads through
// nodes_.
void TVisibleRows::Forget() {
  rows_.clear();
  rows_.shrink_to_fit();
  nodes_ = nullptr;
}
