/*
 * Builds a small fixed-size dialog with an icon, the product name and the version in a sunken
 * panel, above one button that accepts it. The constructor creates the widgets, then FitToText
 * measures the texts and sets the final sizes; each show centres the box and focuses the button.
 */
#include "view/Unit3.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "platform/qt/dialogs.h"

// The project's version, given by the build (the one ramulix-cli --version prints).
#ifndef RAMULIX_VERSION
#define RAMULIX_VERSION "unknown"
#endif

TRamulixabout::TRamulixabout(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Ramulixabout"));
  setWindowTitle(QStringLiteral("О авторе"));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 8, 193, 89);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(2);

  // Children of the panel: their coordinates count from its corner, and Qt deletes them with it.
  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setGeometry(8, 8, 32, 32);
  ProgramIcon->setPixmap(QIcon(QStringLiteral(":/images/ramulix.png")).pixmap(32, 32));

  ProductName = new QLabel(QStringLiteral("Ramulix"), Panel1);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  ProductName->move(64, 8);
  // The literals are joined at compile time, so RAMULIX_VERSION must expand to a string literal.
  Version = new QLabel(QStringLiteral("Version " RAMULIX_VERSION), Panel1);
  Version->setObjectName(QStringLiteral("Version"));
  Version->move(64, 24);

  OKButton = new QPushButton(QStringLiteral("&Продолжить"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  // Comes last because it reads the size hints and positions of the widgets made above.
  FitToText();
}

// The design's places and sizes are the least ones: the fonts of a desktop may need more room
// for the labels and the button's caption, and the box grows around them.
void TRamulixabout::FitToText() {
  ProductName->adjustSize();
  Version->adjustSize();
  const QSize button = OKButton->sizeHint().expandedTo(QSize(75, 25));
  const int labels = std::max(ProductName->width(), Version->width());
  // Labels start at x = 64 and keep 8 pixels on the right, so they widen the box once they exceed
  // 121 pixels.
  const int width = std::max({193, 64 + labels + 8, button.width() + 16});
  const int panelHeight = std::max(89, Version->y() + Version->height() + 8);
  Panel1->setGeometry(0, 8, width, panelHeight);
  const int buttonTop = 8 + panelHeight + 3;
  OKButton->setGeometry((width - button.width()) / 2, buttonTop, button.width(), button.height());
  // At the least sizes the button's top is 8 + 89 + 3 = 100, and 100 + 25 + 2 gives the height
  // 127.
  setFixedSize(width, std::max(127, buttonTop + button.height() + 2));
}

void TRamulixabout::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this);
  OKButton->setFocus();
}
