// Node editing commands of the main window.
#include "app/Unit1.h"

void TRamulixcn::N24Click(QObject* Sender) {}

void TRamulixcn::N18Click(QObject* Sender) {}

void TRamulixcn::N20Click(QObject* Sender) {}

void TRamulixcn::N19Click(QObject* Sender) {}

void TRamulixcn::N14Click(QObject* Sender) {}

void TRamulixcn::N12Click(QObject* Sender) {}

void TRamulixcn::N15Click(QObject* Sender) {}

void TRamulixcn::N13Click(QObject* Sender) {}

void TRamulixcn::ReleaseBranchEntries() {}

void TRamulixcn::TreeView1KeyPress(QObject* Sender, char& Key) {}

void TRamulixcn::TreeView1Editing(QObject* Sender, TTreeNode* Node, bool& AllowEdit) {}
