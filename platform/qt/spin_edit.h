// A spin edit that is not typed into: its value changes only by its arrow buttons and the Up and
// Down keys, one step at a time, within its range. Page keys and the mouse wheel do nothing, so
// a value can never jump.
#pragma once

#include <QSpinBox>

class TCSpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit TCSpinEdit(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};
