#include "platform/qt/spin_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

TCSpinEdit::TCSpinEdit(QWidget* parent) : QSpinBox(parent) {
  // The editor stays read-only: the arrows still step, typing and pasting do nothing.
  lineEdit()->setReadOnly(true);
  setAccelerated(false);
  setFocusPolicy(Qt::StrongFocus);  // a tab stop, but no focus by the wheel
}

void TCSpinEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      event->ignore();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (event->modifiers() != Qt::NoModifier) {
        // The style's step modifier (Ctrl) would make the arrow step ten.
        QKeyEvent plain(event->type(), event->key(), Qt::NoModifier, event->text(),
                        event->isAutoRepeat(), event->count());
        QSpinBox::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
      }
      break;
  }
  QSpinBox::keyPressEvent(event);
}

void TCSpinEdit::wheelEvent(QWheelEvent* event) {
  event->ignore();
}
