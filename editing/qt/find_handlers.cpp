// Find and replace handlers of the main window: each reads the dialog's texts as bytes, runs one
// core function on the tree and leaves the showing to the tree view (a selected node is scrolled
// into view; a changed text repaints its row).
#include <new>

#include "app/Unit1.h"
#include "editing/find_replace.h"
#include "platform/qt/qt_text.h"

void TRamulixcn::N22Click(QObject*) {
  if (Nodes.SelectedSourceRoot()) ReplaceDialog1->Execute();
}

void TRamulixcn::ReplaceDialog1Find(QObject*) {
  std::string what;
  // The fields refuse characters without a byte; a text that still has one matches nothing.
  if (!TypedBytes(ReplaceDialog1->FindText(), what)) return;
  FindNext(Nodes, what);
}

void TRamulixcn::ReplaceDialog1Replace(QObject*) {
  std::string what, with;
  if (!TypedBytes(ReplaceDialog1->FindText(), what) ||
      !TypedBytes(ReplaceDialog1->ReplaceText(), with))
    return;
  TStepGuard step(&History, kStepReplace);
  TStatus status;
  if (ReplaceInSelected(Nodes, what, with, &status)) TreeView1->viewport()->update();
  // Nothing changed: the command's guard tells of the failure as F5 and the editor do.
  if (!status) throw std::bad_alloc();
}
