#include "view/Unit5.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "view/view_settings.h"

namespace {

// Where the dialog stands on the screen, and its least client size.
constexpr QPoint kDesignedPlace(431, 349);
constexpr QSize kDesignedSize(202, 83);

TCSpinEdit* AddSpinEdit(QGroupBox* box, const char* name, int low, int high) {
  auto* edit = new TCSpinEdit(box);
  edit->setObjectName(QLatin1String(name));
  edit->setRange(low, high);
  edit->setMinimumWidth(81);
  (new QVBoxLayout(box))->addWidget(edit);
  return edit;
}

}  // namespace

// Laid out by layouts rather than fixed pixels, so that the captions fit whatever font the
// desktop uses; the design size is the least size. The two buttons stand under the two boxes.
TRamulixmisc2::TRamulixmisc2(TTreeNodes* nodes, float* textScale, QWidget* parent)
    : QDialog(parent), nodes_(nodes), textScale_(textScale) {
  setObjectName(QStringLiteral("Ramulixmisc2"));
  setWindowTitle(QStringLiteral("Отступы"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  GroupBox1 = new QGroupBox(QStringLiteral("&Левый отступ"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  CSpinEdit1 = AddSpinEdit(GroupBox1, "CSpinEdit1", 1, 255);
  GroupBox2 = new QGroupBox(QStringLiteral("&Высота текста"), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  CSpinEdit2 = AddSpinEdit(GroupBox2, "CSpinEdit2", 1, 100);

  Button1 = new QPushButton(QStringLiteral("&Игнорировать"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("&Применить"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(GroupBox1, 0, 0);
  grid->addWidget(GroupBox2, 0, 1);
  grid->addWidget(Button1, 1, 0);
  grid->addWidget(Button2, 1, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  // Not sizable, as a tool window of this kind is not: the size that fits the captions.
  setFixedSize(grid->sizeHint().expandedTo(kDesignedSize));

  connect(Button1, &QPushButton::clicked, this, &TRamulixmisc2::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TRamulixmisc2::Button2Click);
  move(kDesignedPlace);
}

// At its designed place, but never off the screen it is shown on.
void TRamulixmisc2::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  QPoint place = kDesignedPlace;
  if (QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    const QSize size = frameGeometry().size();
    place.setX(std::max(area.left(), std::min(place.x(), area.right() + 1 - size.width())));
    place.setY(std::max(area.top(), std::min(place.y(), area.bottom() + 1 - size.height())));
  }
  if (pos() != place) move(place);
}

void TRamulixmisc2::Button1Click() {
  reject();
}

void TRamulixmisc2::Button2Click() {
  ApplyIndents(*nodes_, *textScale_, CSpinEdit1->value(), CSpinEdit2->value());
  accept();
}
