/*
 * Carries a tree drag from start to drop and duplicates branches. StartDrag stores the dragged
 * node in a variable the caller owns, which DragAccepted and EndDrag then read; EndDrag checks the
 * drop with DropMoves, moves through MoveBranch and clears both drag variables whatever the
 * outcome. DuplicateBranch inserts a copy of the selected node and has CopyBranchBelow fill it.
 */
#include "editing/move_commands.h"

#include <cstdlib>
#include <new>

#include "editing/node_commands.h"

bool StartDrag(const TTreeNodes& nodes, TTreeNode*& draggedNode, TTreeNode*& dropTargetNode,
               bool senderIsTreeView, bool defaultDragAction) {
  dropTargetNode = nullptr;
  draggedNode = senderIsTreeView && InnerNodeSelected(nodes) ? nodes.Selected() : nullptr;
  return draggedNode && defaultDragAction;
}

bool DragAccepted(const TTreeNode* draggedNode, bool sourceIsTreeView, bool senderIsTreeView) {
  return draggedNode && sourceIsTreeView && senderIsTreeView;
}

int EdgeScrollMargin(int32_t fontHeight) {
  // Halving the magnitude in 64 bits: the most negative height has no 32-bit magnitude.
  return static_cast<int>(std::llabs(static_cast<long long>(fontHeight)) / 2);
}

// With margin 8 and viewHeight 100, y = 7 steps one index back, y = 93 one forward, and 8 to 92 do
// nothing. A null top counts as index 0.
bool EdgeScroll(TTreeNodes& nodes, TTreeNode* top, int y, int viewHeight, int margin) {
  if (nodes.Count() == 0) return false;
  uint32_t at = top ? top->AbsoluteIndex() : 0;
  TTreeNode* next = nullptr;
  if (y < margin) {
    if (at != 0) next = nodes.At(at - 1);
  } else if (y > viewHeight - margin) {
    if (at + 1 < nodes.Count()) next = nodes.At(at + 1);
  }
  if (!next) return false;
  nodes.SetTopItem(next);
  return true;
}

bool DropMoves(const TTreeNodes& nodes, const TTreeNode* draggedNode, const TTreeNode* target) {
  // MoveTo places the node before the target, so a target directly after the dragged node would
  // change nothing.
  return draggedNode && nodes.SelectedSourceRoot() && target && target->Level() > 0 &&
         target != draggedNode && !draggedNode->IsAncestorOf(target) &&
         target->GetPrevSibling() != draggedNode;
}

bool EndDrag(TTreeNodes& nodes, TTreeNode*& draggedNode, TTreeNode*& dropTargetNode,
             bool senderIsTreeView, TTreeNode* target) {
  dropTargetNode = target;
  bool moved = senderIsTreeView && DropMoves(nodes, draggedNode, target) &&
               MoveBranch(nodes, draggedNode, target);
  draggedNode = nullptr;
  dropTargetNode = nullptr;
  return moved;
}

bool MoveBranch(TTreeNodes& nodes, TTreeNode* node, TTreeNode* target) {
  if (!node || !target || node->IsAncestorOf(target) || target->GetPrevSibling() == node)
    return false;
  return nodes.MoveTo(node, target);
}

// The walk keeps a source parent, its copy, a child index and a direction, so that the depth
// of the branch costs no stack.
void CopyBranchBelow(TTreeNodes& nodes, TTreeNode* source, TTreeNode* copy) {
  // For children a{b} and c, the walk copies a, descends to copy b, climbs back to a's index, then
  // copies c and returns once it climbs to source. p and q must descend and climb together.
  if (!source->HasChildren()) return;
  TTreeNode* p = source;
  TTreeNode* q = copy;
  uint32_t i = 0;
  bool forward = true;
  for (;;) {
    if (forward) {
      TTreeNode* c = p->Item(i);
      TTreeNode* added = nodes.AddChild(q, c->Text());
      if (c->HasChildren()) {
        p = c;
        q = added;
        i = 0;
        continue;
      }
    } else {
      if (p == source) return;
      i = p->Index();
      p = p->Parent();
      q = q->Parent();
      forward = true;
    }
    if (++i == p->Count()) {
      i = p->Count() - 1;
      forward = false;
    }
  }
}

TStatus DuplicateBranch(TTreeNodes& nodes, TTreeNode*& copy) {
  copy = nullptr;
  if (!InnerNodeSelected(nodes)) return TStatus::Ok();
  TTreeNode* source = nodes.Selected();
  TStatus status;
  // One bulk update: however large the branch, the view repaints once.
  nodes.BeginUpdate();
  try {
    // Assigned before the children are copied, so the handler can delete a partly filled copy; it
    // stays null if Insert itself throws.
    copy = nodes.Insert(source, source->Text());
    CopyBranchBelow(nodes, source, copy);
    nodes.Select(copy);
    nodes.SetTopItem(copy);
  } catch (const std::bad_alloc&) {
    // Out of memory part way: the tree goes back to what it was.
    if (copy) nodes.Delete(copy);
    nodes.Select(source);
    copy = nullptr;
    status = TStatus(TStatusKind::skOutOfMemory, "out of memory");
  }
  nodes.EndUpdate();
  return status;
}

TTreeNode* DuplicateBranch(TTreeNodes& nodes) {
  TTreeNode* copy;
  // The status is dropped here, so null means either no inner node selected or out of memory.
  DuplicateBranch(nodes, copy);
  return copy;
}
