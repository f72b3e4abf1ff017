// Moving and duplicating branches: the three steps of a drag of the tree view over the main
// window's two drag fields, and the duplicate command. The platform's drag (the pointer, the
// image, the modal loop) calls the steps; they decide what moves. No Qt.
#pragma once

#include <cstdint>

#include "platform/status.h"
#include "platform/tree_nodes.h"

// The drag steps read and set the main window's two drag fields, DraggedNode (the node whose
// branch the drag carries) and DropTargetNode (the node under the end point); both are null
// between drags.

// Start of a drag. `senderIsTreeView`: the drag comes from a tree view. DropTargetNode becomes
// null; DraggedNode becomes the selected node when it is an inner node (not a source root),
// otherwise null and the drag carries nothing. Returns true when the drag carries a node and
// `defaultDragAction` (duplicate) asks for the duplicate command to run now; DraggedNode is set
// before that, so the drag keeps carrying the branch that was selected.
bool StartDrag(const TTreeNodes& nodes, TTreeNode*& draggedNode, TTreeNode*& dropTargetNode,
               bool senderIsTreeView, bool defaultDragAction);

// The accept decision of a drag over a tree view: a node is carried, and both the control the
// drag came from and the one under the pointer are tree views. The row under the pointer does
// not matter.
bool DragAccepted(const TTreeNode* draggedNode, bool sourceIsTreeView, bool senderIsTreeView);

// Whether a drop on `target` (the node under the pointer, null for none) would move the carried
// branch, as EndDrag would move it there: a node is carried and one selected, and the target is
// an inner node outside the carried branch that the carried node does not already stand right
// before. The pointer and the frame of a running drag show this.
bool DropMoves(const TTreeNodes& nodes, const TTreeNode* draggedNode, const TTreeNode* target);

// The edge-scroll margin: half the magnitude of the tree font's height, whole pixels.
int EdgeScrollMargin(int32_t fontHeight);

// Edge scrolling during an accepted drag over. `top` is the top item, the first row the view
// shows (null: the first node). With y (client coordinates) above `margin`, the node one
// absolute index before it becomes the top item; with y below `viewHeight - margin`, the one
// after it. One node per call, and none past either end; a node inside a collapsed branch has
// its ancestors expanded. Returns true when a node was made the top item.
bool EdgeScroll(TTreeNodes& nodes, TTreeNode* top, int y, int viewHeight, int margin);

// End of a drag. `target`: the node whose row contains the end point (null for none, or for a
// drag that was cancelled). The target is stored in DropTargetNode; when the sender is a tree
// view, a node is carried, a node is selected and the target is an inner node other than the
// carried one, the carried branch moves in front of it (MoveBranch). Both fields are null
// afterwards, whatever happened. Returns true when the branch changed place.
bool EndDrag(TTreeNodes& nodes, TTreeNode*& draggedNode, TTreeNode*& dropTargetNode,
             bool senderIsTreeView, TTreeNode* target);

// Puts `node` with its branch in front of `target`, as its sibling, through the tree's own
// move, so that the node keeps its identity (text, data slot, children). Nothing happens when
// target lies in node's branch or node already stands right before target: expanded states stay
// as they were. Returns true when the branch changed place.
bool MoveBranch(TTreeNodes& nodes, TTreeNode* node, TTreeNode* target);

// Copies the branch below `source` onto `copy` (which has no children yet), in pre-order, with
// no recursion: every new node carries only its text, with an empty data slot, collapsed.
void CopyBranchBelow(TTreeNodes& nodes, TTreeNode* source, TTreeNode* copy);

// "Д&ублировать" without its drag: with an inner node S selected, a copy K of S's branch is
// inserted immediately before S in one bulk update, selected and made the top row. copy is K,
// or null when nothing happened: nothing selected or a source root (the status is ok), or
// memory ran out part way (skOutOfMemory; what was copied is removed again, S stays selected).
TStatus DuplicateBranch(TTreeNodes& nodes, TTreeNode*& copy);
// The same, returning K or null.
TTreeNode* DuplicateBranch(TTreeNodes& nodes);
