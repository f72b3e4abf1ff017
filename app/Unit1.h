// Main window TRamulixcn.
#pragma once

#include <QMainWindow>

#include "platform/menu_entries.h"
#include "platform/qt/tree_view.h"
#include "platform/tree_nodes.h"

class TRamulixcn : public QMainWindow {
  Q_OBJECT
 public:
  explicit TRamulixcn(QWidget* parent = nullptr);

  TTreeNodes Nodes;
  TMenuEntryList SourceList;  // entries under "&Окна"
  TMenuEntryList Bookmarks;   // entries under "&Закладки"
  TTreeView* TreeView1;
};
