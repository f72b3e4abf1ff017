// The view menu of the main window. The toggles invert their own check mark and set what they
// control from it; the marks are never read back from the tree, so a loaded image that turns
// lines off leaves them as they were.
#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <optional>

#include "app/Unit1.h"
#include "platform/menu_entries.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/tree_view.h"
#include "platform/source_encoding.h"
#include "view/Unit5.h"
#include "view/text_scale.h"
#include "view/view_settings.h"

namespace {

// Inverts the check mark of the item that was chosen and gives its new state; none without one.
std::optional<bool> Toggle(QObject* Sender) {
  auto* item = qobject_cast<QAction*>(Sender);
  if (!item) return std::nullopt;
  item->setChecked(!item->isChecked());
  return item->isChecked();
}

}  // namespace

void TRamulixcn::N28Click(QObject* Sender) {
  if (auto on = Toggle(Sender)) SetViewToggle(Nodes, TViewToggle::vtLines, *on);
}

void TRamulixcn::N27Click(QObject* Sender) {
  if (auto on = Toggle(Sender)) SetViewToggle(Nodes, TViewToggle::vtButtons, *on);
}

void TRamulixcn::N29Click(QObject* Sender) {
  if (auto on = Toggle(Sender)) SetViewToggle(Nodes, TViewToggle::vtRoot, *on);
}

void TRamulixcn::N37Click(QObject* Sender) {
  if (auto on = Toggle(Sender)) StatusBar1->setVisible(*on);
}

void TRamulixcn::N23Click(QObject* Sender) {
  if (auto on = Toggle(Sender)) ToolBar1->setVisible(*on);
}

void TRamulixcn::N9Click(QObject*) {
  FontDialog1.Font = Nodes.ViewProps().Font;
  if (FontDialog1.Execute(this)) SetTreeFont(Nodes, FontDialog1.Font);
}

void TRamulixcn::N33Click(QObject*) {
  ColorDialog1.Color = Nodes.ViewProps().Color;
  if (ColorDialog1.Execute(this)) SetTreeColor(Nodes, ColorDialog1.Color);
}

void TRamulixcn::N46Click(QObject*) {
  if (!Ramulixmisc2) Ramulixmisc2 = new TRamulixmisc2(&Nodes, &TextScale, this);
  Ramulixmisc2->CSpinEdit1->setValue(Nodes.ViewProps().Indent);
  Ramulixmisc2->CSpinEdit2->setValue(TextScalePercent(TextScale));
  ShowModal(Ramulixmisc2);
}

void TRamulixcn::N52Click(QObject*) {
  TTreeNode* root = SelectedSourceRoot();
  const TTextMode mode =
      SourceTextMode(root) == TTextMode::Utf8 ? TTextMode::Cp1251 : TTextMode::Utf8;
  if (!SetSourceTextMode(Nodes, root, mode)) return;
  RecaptionBookmarks();
  TreeView1->ShownTextsChanged();
  ShowSourceTextMode();
}

void TRamulixcn::ShowSourceTextMode() {
  const TTreeNode* root = SelectedSourceRoot();
  N52->setEnabled(root != nullptr);
  N52->setChecked(root && SourceTextMode(root) == TTextMode::Utf8);
}
