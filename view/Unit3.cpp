#include "view/Unit3.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TRamulixabout::TRamulixabout(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Ramulixabout"));
  setWindowTitle(QStringLiteral("О авторе"));
  setFixedSize(193, 127);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 8, 193, 89);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(2);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setGeometry(8, 8, 32, 32);
  ProgramIcon->setPixmap(QIcon(QStringLiteral(":/images/ramulix.png")).pixmap(32, 32));

  ProductName = new QLabel(QStringLiteral("Ramulix"), Panel1);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  ProductName->move(64, 8);
  Version = new QLabel(QStringLiteral("Version 1.3"), Panel1);
  Version->setObjectName(QStringLiteral("Version"));
  Version->move(64, 24);

  OKButton = new QPushButton(QStringLiteral("&Продолжить"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(63, 100, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TRamulixabout::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  OKButton->setFocus();
}
