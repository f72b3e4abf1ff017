/*
 * Shows the recovery images of a folder as rows and lets the user pick one to restore or delete.
 * Fill reads the folder into listed_ and makes one row per element in the same order, so a row
 * number is also an index into listed_; Restore and Remove rely on this. Restore stores the file
 * name and accepts the dialog, leaving the actual loading to the caller, while Remove deletes the
 * file and fills the list again.
 */
#include "image/qt/recovery_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/qt_text.h"

TRecoveryDialog::TRecoveryDialog(const std::string& folder, QWidget* parent)
    : QDialog(parent), folder_(folder) {
  setObjectName(QStringLiteral("RecoveryDialog"));
  setWindowTitle(QStringLiteral("Восстановление"));
  List = new QTreeWidget(this);
  List->setObjectName(QStringLiteral("RecoveryList"));
  List->setRootIsDecorated(false);
  List->setUniformRowHeights(true);
  List->setHeaderLabels(
      {QStringLiteral("Время"), QStringLiteral("Исходные тексты"), QStringLiteral("Узлов")});
  // The last column would otherwise take the spare width; the column of source names gets it
  // instead.
  List->header()->setStretchLastSection(false);
  List->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  RestoreButton = new QPushButton(QStringLiteral("&Восстановить"), this);
  RestoreButton->setDefault(true);
  DeleteButton = new QPushButton(QStringLiteral("&Удалить"), this);
  CloseButton = new QPushButton(QStringLiteral("&Закрыть"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(RestoreButton);
  buttons->addWidget(DeleteButton);
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(List);
  layout->addLayout(buttons);
  resize(620, 300);
  connect(RestoreButton, &QPushButton::clicked, this, &TRecoveryDialog::Restore);
  connect(DeleteButton, &QPushButton::clicked, this, &TRecoveryDialog::Remove);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  // A double click also makes its row current, so Restore can use Current() and needs no item
  // argument.
  connect(List, &QTreeWidget::itemDoubleClicked, this, &TRecoveryDialog::Restore);
  connect(List, &QTreeWidget::currentItemChanged, this, [this] {
    RestoreButton->setEnabled(Current() >= 0);
    DeleteButton->setEnabled(Current() >= 0);
  });
  Complain = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
  Fill();
}

void TRecoveryDialog::Fill() {
  // Rows must stay in this order: sorting the widget would make a button act on another file.
  listed_ = ListRecoveryImages(folder_);
  List->clear();
  for (const TRecoveryListing& l : listed_) {
    QString sources;
    for (const std::string& s : l.Summary.Sources)
      sources += (sources.isEmpty() ? QString() : QStringLiteral(", ")) + FileNameQString(s);
    auto* item = new QTreeWidgetItem(List);
    item->setText(0, QLocale().toString(QDateTime::fromSecsSinceEpoch(l.Time),
                                        QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    // A broken copy still gets a row, so that it can be deleted; its node count stays blank.
    if (l.Broken) {
      // The reason without the prefix that says what the column says already.
      QString why = QString::fromUtf8(l.Problem.c_str());
      // This text has to match the prefix that Broken() puts on its messages in
      // recovery_image.cpp, or it would stay in the row.
      why.remove(QStringLiteral("Повреждённая копия: "));
      item->setText(1, QStringLiteral("(повреждён) ") + why);
    } else {
      item->setText(1, sources.isEmpty() ? QStringLiteral("(пустое дерево)") : sources);
      item->setText(2, QLocale().toString(qulonglong(l.Summary.NodeCount)));
      item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    item->setToolTip(1, QString::fromLocal8Bit(l.File.c_str()));
  }
  List->resizeColumnToContents(0);
  List->resizeColumnToContents(2);
  if (List->topLevelItemCount()) List->setCurrentItem(List->topLevelItem(0));
  // Set here as well as in the signal handler, since an empty folder gives no current item and
  // both buttons must then be off.
  RestoreButton->setEnabled(Current() >= 0);
  DeleteButton->setEnabled(Current() >= 0);
}

// Returns the row number, or -1 when no row is current.
int TRecoveryDialog::Current() const {
  QTreeWidgetItem* item = List->currentItem();
  return item ? List->indexOfTopLevelItem(item) : -1;
}

void TRecoveryDialog::Restore() {
  const int i = Current();
  if (i < 0 || size_t(i) >= listed_.size()) return;
  // Stays empty if the dialog is closed without restoring.
  chosen_ = listed_[size_t(i)].File;
  accept();
}

void TRecoveryDialog::Remove() {
  // Taken before Fill, which moves the current row back to the first.
  const int i = Current();
  if (i < 0 || size_t(i) >= listed_.size()) return;
  TStatus s = RemoveRecoveryImage(listed_[size_t(i)].File);
  if (!s && Complain)
    Complain(QStringLiteral("Копия не удалена: ") + QString::fromLocal8Bit(s.Reason().c_str()));
  // Runs after a failed removal too, so the rows again match what is in the folder.
  Fill();
  // Keeps the user near the removed row: removing row 2 of three leaves two, and min(2, 1) selects
  // row 1; removing row 0 selects the new row 0.
  if (List->topLevelItemCount())
    List->setCurrentItem(List->topLevelItem(std::min(i, List->topLevelItemCount() - 1)));
}
