// Find and replace within the current source: the source root of the selected node. Texts are
// matched as the tree holds them (escaped), byte by byte and case-sensitive; an empty find text
// occurs nowhere. Nothing found or nothing to do changes nothing and reports nothing. No Qt.
#pragma once

#include <string_view>

#include "platform/status.h"
#include "platform/tree_nodes.h"

// The node "find next" goes to: the first node whose text contains `what`, walking absolute
// indices from the one after the selected node up to the last node of its source root (found by
// descending through last children). Never the selected node itself, nothing before it and no
// other source; the walk does not wrap. Null when nothing is selected, the source root has no
// children, `what` is empty or no node in that range holds it. Allocates nothing.
TTreeNode* FindNextNode(TTreeNodes& nodes, std::string_view what);

// Find next: selects FindNextNode (which expands its collapsed ancestors) and returns it; null,
// with the selection unchanged, when there is none.
TTreeNode* FindNext(TTreeNodes& nodes, std::string_view what);

// Replace, for both the replace and the replace-all button: the first occurrence of `what` in
// the selected node's text becomes `with` (an empty `with` deletes it). Only that occurrence and
// only that node; the selection stays. Nothing happens when nothing is selected, the selected
// node is a source root, `what` is empty or the text does not hold it. True when the text
// changed. When memory runs out the text stays as it was, false is returned and *status (when
// given) says skOutOfMemory; otherwise *status is ok.
bool ReplaceInSelected(TTreeNodes& nodes, std::string_view what, std::string_view with,
                       TStatus* status = nullptr);
