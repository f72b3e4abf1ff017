// Bookmark commands of the main window: the bookmark dialog opened on the selected node.
#include "app/Unit1.h"
#include "editing/Unit4.h"
#include "editing/node_commands.h"
#include "platform/source_encoding.h"

void TRamulixcn::N51Click(QObject* Sender) {
  if (!SelectedSourceRoot()) return;
  if (!Ramulixmisc1) Ramulixmisc1 = new TRamulixmisc1(&Nodes, &Bookmarks, this);
  // On a source root the text waits in the combo box for the next opening.
  Ramulixmisc1->SetEditBytes(Nodes.Selected()->Text(), NodeTextMode(Nodes.Selected()));
  N43Click(Sender);
}

void TRamulixcn::N43Click(QObject*) {
  if (!InnerNodeSelected(Nodes)) return;
  if (!Ramulixmisc1) Ramulixmisc1 = new TRamulixmisc1(&Nodes, &Bookmarks, this);
  Ramulixmisc1->History = &History;
  ShowModal(Ramulixmisc1);
}
