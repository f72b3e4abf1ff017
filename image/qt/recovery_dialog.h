// The list of recovery images of ended windows, newest first: time, sources, node count. One
// is chosen to be restored ("&Восстановить", or a double click) or removed ("&Удалить").
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "image/recovery_store.h"

class QPushButton;
class QTreeWidget;

class TRecoveryDialog : public QDialog {
  Q_OBJECT
 public:
  TRecoveryDialog(const std::string& folder, QWidget* parent = nullptr);

  // The file to restore once the dialog is accepted.
  std::string Chosen() const { return chosen_; }
  // Reads the folder again.
  void Fill();

  QTreeWidget* List;
  QPushButton *RestoreButton, *DeleteButton, *CloseButton;
  // Shown when a removal fails; replace in tests.
  std::function<void(const QString& text)> Complain;

 private:
  void Restore();
  void Remove();
  int Current() const;

  std::string folder_;
  std::vector<TRecoveryListing> listed_;
  std::string chosen_;
};
