// Bookmark dialog TRamulixmisc1 ("Закладку"): adds a bookmark on the selected node, deletes the
// one chosen in the list or moves it to the selected node. Created once and kept for the life of
// the program, so the combo box keeps its edit text between openings. It works on the main
// window's tree and bookmark list; the list logic is the core's (editing/bookmarks.h).
#pragma once

#include <QDialog>
#include <string_view>

#include "editing/edit_history.h"
#include "platform/menu_entries.h"
#include "platform/tree_nodes.h"

class QComboBox;
class QPushButton;

class TRamulixmisc1 : public QDialog {
  Q_OBJECT
 public:
  // nodes, bookmarks: the main window's tree and its "&Закладки" list; both outlive the dialog.
  TRamulixmisc1(TTreeNodes* nodes, TMenuEntryList* bookmarks, QWidget* parent = nullptr);

  QComboBox* ComboBox1;  // editable, unsorted; list place k is bookmark k
  QPushButton* Button1;  // "&Добавить"
  QPushButton* Button2;  // "&Удалить"
  QPushButton* Button3;  // "&Заменить"
  QPushButton* Button4;  // "&Отмена", the default button
  // Each change the buttons make is one step of this history; null: none is recorded.
  TEditHistory* History = nullptr;

  // Refills the list with the bookmark names; afterwards no line is chosen and the edit text is
  // what it was before.
  void FormShow();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();

  // The edit text shown for bytes in mode, as the tree shows the node they come from (what
  // "По&метить" puts there).
  void SetEditBytes(std::string_view bytes, TTextMode mode);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // Names are typed in the mode of the selected node's source.
  TTextMode TypedMode() const;

  TTreeNodes* nodes_;
  TMenuEntryList* bookmarks_;
};
