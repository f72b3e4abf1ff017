#include "editing/node_commands.h"

#include <vector>

bool NodeSelected(const TTreeNodes& nodes) {
  return nodes.SelectedSourceRoot() != nullptr;
}

bool InnerNodeSelected(const TTreeNodes& nodes) {
  TTreeNode* root = nodes.SelectedSourceRoot();
  return root && root != nodes.Selected();
}

TTreeNode* AddBefore(TTreeNodes& nodes) {
  if (!InnerNodeSelected(nodes)) return nullptr;
  return nodes.Insert(nodes.Selected(), "");
}

TTreeNode* AddAfter(TTreeNodes& nodes) {
  if (!InnerNodeSelected(nodes)) return nullptr;
  TTreeNode* sel = nodes.Selected();
  if (TTreeNode* next = sel->GetNextSibling()) return nodes.Insert(next, "");
  return nodes.AddChild(sel->Parent(), "");
}

TTreeNode* AddInside(TTreeNodes& nodes) {
  if (!CanAddInside(nodes)) return nullptr;
  return nodes.AddChild(nodes.Selected(), "");
}

// Every entry held in the branch is found in one walk of the branch alone; walking the whole tree
// and climbing from each holder to see whether it lies in the branch gives the same set.
void ReleaseBranchEntries(TTreeNodes& nodes) {
  TTreeNode* sel = nodes.SelectedSourceRoot() ? nodes.Selected() : nullptr;
  if (!sel) return;
  std::vector<TMenuEntry*> held;
  // The branch is a run of the pre-order: no stack for a branch of any width (fresh memory is
  // costly), and after a load the order is the nodes' own order in memory.
  uint32_t level = sel->Level();
  for (uint32_t i = sel->AbsoluteIndex(); TTreeNode* n = nodes.At(i); ++i) {
    if (n != sel && n->Level() <= level) break;
    if (TMenuEntry* e = n->Data()) {
      n->SetData(nullptr);  // the slot is empty before its entry is destroyed
      held.push_back(e);
    }
  }
  if (!held.empty()) ReleaseEntries(std::move(held));
}

bool DeleteLeaves(TTreeNodes& nodes) {
  if (!NodeSelected(nodes)) return false;
  ReleaseBranchEntries(nodes);
  nodes.DeleteChildren(nodes.Selected());
  return true;
}

bool DeleteNode(TTreeNodes& nodes) {
  if (!NodeSelected(nodes)) return false;
  ReleaseBranchEntries(nodes);
  nodes.Delete(nodes.Selected());
  return true;
}

namespace {
bool SetBranchExpanded(TTreeNodes& nodes, bool expanded) {
  if (!NodeSelected(nodes)) return false;
  TTreeNode* sel = nodes.Selected();
  // One bulk update, so that a view repaints once however large the branch.
  TTreeUpdate update(nodes);
  if (expanded)
    nodes.Expand(sel, true);
  else
    nodes.Collapse(sel, true);
  nodes.SetTopItem(sel);
  return true;
}
}  // namespace

bool ExpandBranch(TTreeNodes& nodes) {
  return SetBranchExpanded(nodes, true);
}

bool CollapseBranch(TTreeNodes& nodes) {
  return SetBranchExpanded(nodes, false);
}

TTreeNode* NewSourceRoot(TTreeNodes& nodes, TMenuEntryList& sourceList) {
  TTreeNode* root = nodes.AddChild(nullptr, kNewSourceText);
  if (!root) return nullptr;
  nodes.Select(root);
  AddSourceListEntry(sourceList, root);
  return root;
}

bool StoreEditedText(TTreeNodes& nodes, TTreeNode* node, std::string_view text) {
  if (!node || !node->Parent()) return false;
  nodes.SetText(node, text);
  return true;
}

void SetWholeTreeExpanded(TTreeNodes& nodes, bool expand) {
  TTreeUpdate update(nodes);
  if (expand)
    nodes.FullExpand();
  else
    nodes.FullCollapse();
  if (TTreeNode* first = nodes.At(0)) {
    nodes.Select(first);
    nodes.SetTopItem(first);
  }
}
