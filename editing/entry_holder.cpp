/*
 * Looks up a tree node by the menu entry pointer in its data slot, then selects that node before
 * making it the top row.
 */
#include "editing/entry_holder.h"

TTreeNode* FindEntryHolder(TTreeNodes& nodes, const TMenuEntry* entry) {
  if (!entry) return nullptr;
  for (uint32_t i = 0, n = nodes.Count(); i < n; ++i) {
    TTreeNode* node = nodes.At(i);
    if (node->Data() == entry) return node;
  }
  return nullptr;
}

bool SelectEntryHolder(TTreeNodes& nodes, const TMenuEntry* entry) {
  TTreeNode* holder = FindEntryHolder(nodes, entry);
  if (!holder) return false;
  nodes.Select(holder);
  nodes.SetTopItem(holder);
  return true;
}
