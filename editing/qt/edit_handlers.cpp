// Node editing commands of the main window: each handler runs one core command on the selected
// node; the tree view follows the tree through its model.
#include <QKeyEvent>

#include "app/Unit1.h"
#include "editing/node_commands.h"
#include "editing/qt/node_editor.h"
#include "platform/qt/qt_text.h"
#include "platform/source_encoding.h"

namespace {
// Hands the tree view's character keys to TreeView1KeyPress and passes them on unchanged.
class TKeyPressFilter : public QObject {
 public:
  explicit TKeyPressFilter(TRamulixcn* form) : QObject(form->TreeView1), form_(form) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Only keys meant for the tree itself: an open editor passes the Enter it does not use back
    // up to the tree, which must not start a new edit.
    if (e->type() == QEvent::KeyPress && watched == form_->TreeView1 &&
        form_->TreeView1->hasFocus()) {
      QString text = static_cast<QKeyEvent*>(e)->text();
      std::string bytes;
      // A key whose character takes one byte in the selected node's mode.
      if (text.size() == 1 && TypedBytes(text, NodeTextMode(form_->Nodes.Selected()), bytes) &&
          bytes.size() == 1) {
        char key = bytes[0];
        form_->TreeView1KeyPress(form_->TreeView1, key);
      }
    }
    return false;
  }

 private:
  TRamulixcn* form_;
};

// Whether the in-place editor can take the node's text; a text too long for it is refused with a
// message, and the node stays as it is.
bool EditorTakes(TRamulixcn& w, const TTreeNode* node) {
  if (!node || node->Text().size() <= kMostEditedBytes) return true;
  w.MessageBox(&w, TooLongToEditText(node->Text().size()), w.windowTitle(),
               QMessageBox::Information, QMessageBox::Ok);
  return false;
}
}  // namespace

void TRamulixcn::SetUpNodeEditing() {
  // The view's own delegate keeps drawing the rows.
  NodeEditor = new TNodeEditDelegate(TreeView1->itemDelegate(), TreeView1);
  NodeEditor->Editing = [this] {
    bool allow = true;
    TreeView1Editing(TreeView1, Nodes.Selected(), allow);
    return allow && EditorTakes(*this, Nodes.Selected());
  };
  // Every edit of a node's text, from the editor or through the model, is one guarded step.
  TreeView1->Model()->SetStoreText([this](TTreeNode* node, std::string_view text) {
    bool stored = false;
    GuardCommand(QString::fromUtf8(kStepEditText.data(), qsizetype(kStepEditText.size())), [&] {
      TStepGuard step(&History, kStepEditText);
      stored = StoreEditedText(Nodes, node, text);
    });
    return stored;
  });
  TreeView1->setItemDelegate(NodeEditor);
  // Label editing: a click on the selected node's text opens the editor too.
  TreeView1->setEditTriggers(QAbstractItemView::SelectedClicked);
  TreeView1->installEventFilter(new TKeyPressFilter(this));
}

void TRamulixcn::N24Click(QObject*) {
  TStepGuard step(&History, kStepNewSource);
  NewSourceRoot(Nodes, SourceList);
}

void TRamulixcn::N18Click(QObject*) {
  TStepGuard step(&History, kStepAddBefore);
  AddBefore(Nodes);
}

void TRamulixcn::N20Click(QObject*) {
  TStepGuard step(&History, kStepAddInside);
  AddInside(Nodes);
}

void TRamulixcn::N19Click(QObject*) {
  TStepGuard step(&History, kStepAddAfter);
  AddAfter(Nodes);
}

void TRamulixcn::N14Click(QObject*) {
  TStepGuard step(&History, kStepDeleteLeaves);
  DeleteLeaves(Nodes);
}

void TRamulixcn::N12Click(QObject*) {
  TStepGuard step(&History, kStepDeleteNode);
  DeleteNode(Nodes);
}

void TRamulixcn::N15Click(QObject*) {
  ExpandBranch(Nodes);
}

void TRamulixcn::N13Click(QObject*) {
  CollapseBranch(Nodes);
}

void TRamulixcn::TreeView1KeyPress(QObject*, char& Key) {
  if (Key != '\r' || !SelectedSourceRoot()) return;
  // The editor asks TreeView1Editing itself; asking first spares Qt's warning on a refusal.
  bool allow = true;
  TreeView1Editing(TreeView1, Nodes.Selected(), allow);
  if (allow && EditorTakes(*this, Nodes.Selected()))
    TreeView1->edit(TreeView1->Model()->IndexOf(Nodes.Selected()));
}

void TRamulixcn::TreeView1Editing(QObject*, TTreeNode*, bool& AllowEdit) {
  // The node being edited is the selected one.
  AllowEdit = ::TreeView1Editing(Nodes);
}
