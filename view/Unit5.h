// Indents dialog TRamulixmisc2: the tree's indent in pixels and the node text height in percent.
// "&Отступы" fills it from the tree; "&Применить" sets both and repaints the tree; "&Игнорировать"
// changes nothing. It keeps no values of its own between uses.
#pragma once

#include <QDialog>

#include "platform/qt/spin_edit.h"
#include "platform/tree_nodes.h"

class QGroupBox;
class QPushButton;

class TRamulixmisc2 : public QDialog {
  Q_OBJECT
 public:
  // nodes: the tree whose indent is set; textScale: the main window's TextScale. Both must
  // outlive the dialog.
  TRamulixmisc2(TTreeNodes* nodes, float* textScale, QWidget* parent = nullptr);

  QGroupBox* GroupBox1;    // "&Левый отступ"
  TCSpinEdit* CSpinEdit1;  // indent, 1 to 255
  QGroupBox* GroupBox2;    // "&Высота текста"
  TCSpinEdit* CSpinEdit2;  // text height in percent, 1 to 100
  QPushButton* Button1;    // "&Игнорировать", the default button
  QPushButton* Button2;    // "&Применить"

  void Button1Click();
  void Button2Click();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TTreeNodes* nodes_;
  float* textScale_;
};
