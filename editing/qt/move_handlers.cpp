// Move, duplicate and drag-and-drop handlers of the main window. TreeView1's own drag (platform
// tree_drag.h) calls the three drag steps; each runs one core step over DraggedNode and
// DropTargetNode.
#include "app/Unit1.h"
#include "editing/edit_history.h"
#include "editing/move_commands.h"
#include "platform/qt/command_guard.h"
#include "platform/qt/tree_drag.h"

namespace {
// The class test of the drag steps.
TTreeView* AsTreeView(QObject* o) {
  return qobject_cast<TTreeView*>(o);
}
}  // namespace

void TRamulixcn::SetUpDragging() {
  TTreeDrag* drag = TreeView1->Drag();
  // Starting and ending a drag run under the command guard, at once: a drag that "&Переместить"
  // starts is part of that command, and the over steps need the start's fields.
  drag->OnStartDrag = [this] {
    GuardCommand(QStringLiteral("Перетаскивание"), [this] { TreeView1StartDrag(TreeView1); });
  };
  // The handler accepts anywhere over the tree, and scrolls at its edges; the pointer and the
  // frame tell only where a drop would move the branch, under the pointer after the scroll.
  drag->OnDragOver = [this](QPoint p) {
    bool accept = false;
    TreeView1DragOver(TreeView1, TreeView1, p.x(), p.y(), accept);
    return accept && DropMoves(Nodes, DraggedNode, TreeView1->GetNodeAt(p));
  };
  // A cancelled drag has no target.
  drag->OnEndDrag = [this](bool dropped, QPoint p) {
    GuardCommand(QStringLiteral("Перетаскивание"), [this, dropped, p] {
      TreeView1EndDrag(TreeView1, dropped ? TreeView1 : nullptr, p.x(), p.y());
    });
  };
}

void TRamulixcn::N30Click(QObject*) {
  TreeView1->Drag()->BeginDrag();
}

void TRamulixcn::N32Click(QObject*) {
  // The copy and the move that the drag makes of it are one step: the drag's own step, which
  // stays open until the drag ends, joins this one.
  TStepGuard step(&History, kStepDuplicate);
  TTreeNode* copy = nullptr;
  TStatus s = DuplicateBranch(Nodes, copy);
  if (copy) TreeView1->Drag()->BeginDrag();
  if (s) return;
  // Memory ran out and the copy was removed again: no step to take back, nothing for a drag
  // that began with this copy to carry, and the user is told.
  step.SetUnchanged();
  DraggedNode = nullptr;
  ReleaseMemoryReserve();  // so that the box can be made
  MessageBox(this, CommandFailureText(N32->text(), QStringLiteral("недостаточно памяти")),
             QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok);
}

void TRamulixcn::TreeView1StartDrag(QObject* Sender) {
  // Closed by TreeView1EndDrag, which every drag reaches. With "Дублироват&ь" set the drag
  // leaves a copy behind, which stays even when the drag then moves nothing: what it does is a
  // duplication, and its step says so.
  History.BeginStep(Settings->DefaultDragAction ? kStepDuplicate : kStepMove);
  if (StartDrag(Nodes, DraggedNode, DropTargetNode, AsTreeView(Sender) != nullptr,
                Settings->DefaultDragAction))
    N32Click(Sender);
}

void TRamulixcn::TreeView1DragOver(QObject* Sender, QObject* Source, int X, int Y, bool& Accept) {
  TTreeView* view = AsTreeView(Sender);
  Accept = DragAccepted(DraggedNode, AsTreeView(Source) != nullptr, view != nullptr);
  if (!Accept) return;
  // The margin follows the tree's current font; the edges are those of the rows' area, so that
  // a horizontal scroll bar cannot hide the bottom one.
  EdgeScroll(Nodes, view->GetNodeAt(QPoint(0, 0)), Y, view->viewport()->height(),
             EdgeScrollMargin(Nodes.ViewProps().Font.Height));
}

void TRamulixcn::TreeView1EndDrag(QObject* Sender, QObject* Target, int X, int Y) {
  TTreeView* view = AsTreeView(Sender);
  TTreeNode* at = view && Target ? view->GetNodeAt(QPoint(X, Y)) : nullptr;
  // Ends the step that TreeView1StartDrag opened, whatever the move does.
  struct TEndStep {
    TEditHistory& history;
    ~TEndStep() { history.EndStep(); }
  } endStep{History};
  EndDrag(Nodes, DraggedNode, DropTargetNode, view != nullptr, at);
}
