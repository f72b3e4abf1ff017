// Find and replace handlers of the main window: each reads the dialog's texts as bytes, runs one
// core function on the tree and leaves the showing to the tree view (a selected node is scrolled
// into view; a changed text repaints its row).
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <new>

#include "app/Unit1.h"
#include "editing/find_replace.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/tree_view.h"
#include "platform/source_encoding.h"

namespace {

// The selected row across the whole view, in screen coordinates; empty when none is shown.
QRect SelectedRowOnScreen(TTreeView* view) {
  const QRect item = view->visualRect(view->currentIndex());
  const QRect row(0, item.top(), view->viewport()->width(), item.height());
  if (!item.isValid() || !row.intersects(view->viewport()->rect())) return {};
  return QRect(view->viewport()->mapToGlobal(row.topLeft()), row.size());
}

}  // namespace

void TRamulixcn::N22Click(QObject*) {
  if (!Nodes.SelectedSourceRoot()) return;
  // Placed at the first opening, and again only when it would hide the row; else it stays where
  // it was (or where the user put it).
  KeepReplaceDialogOffSelection(!replaceDialogPlaced_);
  replaceDialogPlaced_ = true;
  ReplaceDialog1->Execute();
}

void TRamulixcn::KeepReplaceDialogOffSelection(bool place) {
  const QRect row = SelectedRowOnScreen(TreeView1);
  if (row.isEmpty()) return;
  QDialog* d = ReplaceDialog1;
  if (!d->isVisible() && !replaceDialogPlaced_) d->adjustSize();
  const QRect frame = d->frameGeometry();
  if (!place && !frame.intersects(row)) return;
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect room = s ? s->availableGeometry() : QRect(row.topLeft(), QSize(1 << 15, 1 << 15));
  const QRect window = frameGeometry();
  const QSize size = frame.size();
  // Below the row, above it, right of the window, left of it: the first the screen holds whole.
  const QPoint tries[] = {{row.left(), row.bottom() + 1},
                          {row.left(), row.top() - size.height()},
                          {window.right() + 1, row.top()},
                          {window.left() - size.width(), row.top()}};
  QPoint at;
  bool found = false;
  for (const QPoint& p : tries)
    if (room.contains(QRect(p, size))) {
      at = p;
      found = true;
      break;
    }
  if (!found) {
    // No side fits whole: kept on the screen, below the row if that leaves it in sight, else above.
    auto inRoom = [&](QPoint p) {
      p.setX(
          std::clamp(p.x(), room.left(), std::max(room.left(), room.right() - size.width() + 1)));
      p.setY(
          std::clamp(p.y(), room.top(), std::max(room.top(), room.bottom() - size.height() + 1)));
      return p;
    };
    at = inRoom(tries[0]);
    if (QRect(at, size).intersects(row)) at = inRoom(tries[1]);
  }
  d->move(at);
}

void TRamulixcn::ReplaceDialog1Find(QObject*) {
  std::string what;
  // The fields refuse characters without bytes; a text that still has one (typed while another
  // source was selected) matches nothing.
  if (!TypedBytes(ReplaceDialog1->FindText(), SourceTextMode(Nodes.Selected()), what)) return;
  if (FindNext(Nodes, what)) KeepReplaceDialogOffSelection(false);
}

void TRamulixcn::ReplaceDialog1Replace(QObject*) {
  std::string what, with;
  const TTextMode mode = SourceTextMode(Nodes.Selected());
  if (!TypedBytes(ReplaceDialog1->FindText(), mode, what) ||
      !TypedBytes(ReplaceDialog1->ReplaceText(), mode, with))
    return;
  TStepGuard step(&History, kStepReplace);
  TStatus status;
  if (ReplaceInSelected(Nodes, what, with, &status)) TreeView1->viewport()->update();
  // Nothing changed: the command's guard tells of the failure as F5 and the editor do.
  if (!status) throw std::bad_alloc();
}
