// Move, duplicate and drag-and-drop handlers of the main window.
#include "app/Unit1.h"

void TRamulixcn::N30Click(QObject* Sender) {}

void TRamulixcn::N32Click(QObject* Sender) {}

void TRamulixcn::TreeView1StartDrag(QObject* Sender) {}

void TRamulixcn::TreeView1DragOver(QObject* Sender, QObject* Source, int X, int Y, bool& Accept) {}

void TRamulixcn::TreeView1EndDrag(QObject* Sender, QObject* Target, int X, int Y) {}
