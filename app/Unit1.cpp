#include "app/Unit1.h"

TRamulixcn::TRamulixcn(QWidget* parent) : QMainWindow(parent) {
  setObjectName("Ramulixcn");
  setWindowTitle("Ramulix");
  resize(400, 300);
  TreeView1 = new TTreeView(&Nodes, this);
  TreeView1->setObjectName("TreeView1");
  setCentralWidget(TreeView1);
}
