// Node editing commands of the tree's pop-up menu and "Соз&дание": each acts on the selected
// node and does nothing when its test fails. No Qt.
#pragma once

#include <string_view>

#include "platform/menu_entries.h"
#include "platform/tree_nodes.h"

// The text of a source root made by "Соз&дание".
inline constexpr std::string_view kNewSourceText = "New source";

// The commands' tests. "Selected" means SelectedSourceRoot gives a node; a source root is a
// selected node that is its own source root. Both deletes and expanding or collapsing a branch
// need a selected node.
bool NodeSelected(const TTreeNodes& nodes);
// A node is selected and it is not a source root: adding before or after it, editing it.
bool InnerNodeSelected(const TTreeNodes& nodes);

// Adding inside: a node is selected and it is not at the deepest level a node can have.
inline bool CanAddInside(const TTreeNodes& nodes) {
  return NodeSelected(nodes) && nodes.Selected()->Level() < nodes.MaxLevel();
}

// The in-place edit test: refuses the edit when nothing is selected or the selected node (the
// one being edited) is a source root.
inline bool TreeView1Editing(const TTreeNodes& nodes) {
  return InnerNodeSelected(nodes);
}

// "&Перед": an empty node immediately before the selected one. Returns it, or null.
TTreeNode* AddBefore(TTreeNodes& nodes);
// "П&осле": an empty node immediately after the selected one. Returns it, or null.
TTreeNode* AddAfter(TTreeNodes& nodes);
// "&Внутрь": an empty node as the last child of the selected one, which is not expanded.
TTreeNode* AddInside(TTreeNodes& nodes);

// The release step of both delete commands: every menu entry held by the selected node or a
// node of its branch leaves its list and is destroyed, and those data slots are emptied. One
// walk of the branch plus one pass over each list that loses entries.
void ReleaseBranchEntries(TTreeNodes& nodes);
// "&Листья": release step, then the selected node's children go with their branches; the node
// stays selected. False when nothing is selected.
bool DeleteLeaves(TTreeNodes& nodes);
// "&Узел": release step, then the selected node goes with its branch; the tree selects a
// neighbour. False when nothing is selected.
bool DeleteNode(TTreeNodes& nodes);

// "&Развернуть" / "&Свернуть" of the pop-up menu: the selected node's whole branch, in one bulk
// update; the selected node becomes the top row. False when nothing is selected.
bool ExpandBranch(TTreeNodes& nodes);
bool CollapseBranch(TTreeNodes& nodes);

// "&Развернуть" / "&Свернуть" of "&Окна": the whole tree, in one bulk update, then the first node
// selected and on top.
void SetWholeTreeExpanded(TTreeNodes& nodes, bool expand);

// "Соз&дание": a source root "New source" at the end of the top level, selected and listed in
// sourceList. Returns it.
TTreeNode* NewSourceRoot(TTreeNodes& nodes, TMenuEntryList& sourceList);

// A confirmed in-place edit: the typed bytes become the node's text as they are. Refused (false)
// for no node and for a source root, whose text never changes once it exists.
bool StoreEditedText(TTreeNodes& nodes, TTreeNode* node, std::string_view text);
