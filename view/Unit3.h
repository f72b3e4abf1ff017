// About box TRamulixabout: product name, version and one button that closes it.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TRamulixabout : public QDialog {
  Q_OBJECT
 public:
  explicit TRamulixabout(QWidget* parent = nullptr);

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QPushButton* OKButton;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FitToText();
};
