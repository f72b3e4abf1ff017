#include "platform/qt/tree_drag.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/qt_text.h"
#include "platform/qt/tree_view.h"
#include "platform/source_encoding.h"

namespace {
// The carried text is a reminder of what moves, not the whole line: a node may hold megabytes.
constexpr size_t kCarriedBytes = 80;
constexpr int kTextGap = 14;  // between the pointer's hot spot and the carried text

QString CarriedText(const TTreeNode* node) {
  const TTextMode mode = NodeTextMode(node);
  const std::string_view bytes = ShownPart(node->Text(), mode, kCarriedBytes);
  const QString text = ShownQString(bytes, mode);
  return bytes.size() < node->Text().size() ? text + QChar(0x2026) : text;
}
}  // namespace

TTreeDrag::TTreeDrag(TTreeView* view) : QObject(view), view_(view) {
  view_->viewport()->installEventFilter(this);
}

TTreeDrag::~TTreeDrag() {
  if (state_ == kIdle) return;
  qApp->removeEventFilter(this);
  if (cursorSet_) QGuiApplication::restoreOverrideCursor();
}

void TTreeDrag::BeginDrag() {
  if (state_ != kIdle) return;
  pressPending_ = false;
  Start(QCursor::pos());
}

void TTreeDrag::Start(QPoint global) {
  state_ = kStarting;
  // The node selected as the drag begins is the one the form carries (a copy that the start
  // makes in front of it has the same text).
  TTreeNode* carried = view_->Nodes()->Selected();
  text_ = carried ? CarriedText(carried) : QString();
  qApp->installEventFilter(this);
  if (OnStartDrag) OnStartDrag();
  state_ = kRunning;
  view_->viewport()->grabMouse();
  QGuiApplication::setOverrideCursor(Qt::ForbiddenCursor);
  cursorSet_ = true;
  accepted_ = false;
  lastGlobal_ = QPoint(-1000000, -1000000);
  MovedTo(global);
}

void TTreeDrag::CancelDrag() {
  if (state_ == kRunning) Finish(false, pointer_);
}

void TTreeDrag::Finish(bool dropped, QPoint at) {
  qApp->removeEventFilter(this);
  view_->viewport()->releaseMouse();
  if (cursorSet_) QGuiApplication::restoreOverrideCursor();
  cursorSet_ = false;
  over_ = false;
  Repaint(rowArea_, QRect());
  Repaint(textArea_, QRect());
  // Still "dragging" while the form ends it: a request for a new drag from there is ignored.
  if (OnEndDrag) OnEndDrag(dropped, at);
  state_ = kIdle;
  emit dragEnded();
}

void TTreeDrag::SetAccepted(bool accepted) {
  if (accepted == accepted_) return;
  accepted_ = accepted;
  if (cursorSet_)
    QGuiApplication::changeOverrideCursor(accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TTreeDrag::Repaint(QRect& area, const QRect& next) {
  if (area == next) return;
  if (!area.isEmpty()) view_->viewport()->update(area);
  if (!next.isEmpty()) view_->viewport()->update(next);
  area = next;
}

// Drawn again both where the overlay's pixels went and where it stays: a scroll moves what the
// viewport shows, the overlay too, and repaints only the strip it uncovers.
void TTreeDrag::Scrolled(int dx, int dy) {
  if (state_ != kRunning) return;
  for (const QRect& area : {rowArea_, textArea_}) {
    if (area.isEmpty()) continue;
    view_->viewport()->update(area);
    view_->viewport()->update(area.translated(dx, dy));
  }
}

void TTreeDrag::MovedTo(QPoint global) {
  // Holding still does nothing, even when the platform repeats a position.
  if (global == lastGlobal_) return;
  lastGlobal_ = global;
  over_ = view_->isVisible() && view_->rect().contains(view_->mapFromGlobal(global));
  pointer_ = view_->viewport()->mapFromGlobal(global);
  bool accepted = over_ && OnDragOver && OnDragOver(pointer_);
  SetAccepted(accepted);
  // The over step may have scrolled the view: the row under the pointer is found afterwards.
  QRect row;
  if (accepted && view_->viewport()->rect().contains(pointer_)) {
    QModelIndex index = view_->indexAt(pointer_);
    if (index.isValid()) row = view_->visualRect(index);
  }
  QRect text;
  if (over_ && !text_.isEmpty()) {
    QFontMetrics fm(view_->font());
    text = QRect(pointer_.x() + kTextGap, pointer_.y() - fm.height() / 2,
                 fm.horizontalAdvance(text_) + 4, fm.height());
  }
  Repaint(rowArea_, row);
  Repaint(textArea_, text);
}

void TTreeDrag::PaintOverlay(QPainter& painter) const {
  if (state_ != kRunning) return;
  const QPalette& pal = view_->palette();
  if (!rowArea_.isEmpty()) {
    QColor fill = pal.color(QPalette::Highlight);
    fill.setAlpha(70);
    painter.fillRect(rowArea_, fill);
    painter.setPen(pal.color(QPalette::Highlight));
    painter.drawRect(rowArea_.adjusted(0, 0, -1, -1));
  }
  if (!textArea_.isEmpty()) {
    painter.save();
    painter.setOpacity(0.6);
    painter.setFont(view_->font());
    painter.setPen(pal.color(QPalette::Text));
    painter.drawText(textArea_.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
    painter.restore();
  }
}

bool TTreeDrag::eventFilter(QObject* watched, QEvent* e) {
  // Input that arrives while the start's own command runs is meant for a box it shows (a
  // failure): taken here, it would leave that box unanswerable.
  if (state_ == kStarting) return false;
  if (state_ != kIdle) return FilterRunning(watched, e);
  if (watched != view_->viewport()) return false;
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(e);
      pressPending_ = false;
      if (me->button() != Qt::LeftButton || me->buttons() != Qt::LeftButton) return false;
      // On a node's row, right of its lines and button.
      QPoint p = me->position().toPoint();
      QModelIndex index = view_->indexAt(p);
      if (index.isValid() && p.x() >= view_->visualRect(index).left()) {
        pressPending_ = true;
        pressAt_ = p;
      }
      return false;
    }
    case QEvent::MouseMove: {
      if (!pressPending_) return false;
      auto* me = static_cast<QMouseEvent*>(e);
      if (!(me->buttons() & Qt::LeftButton)) {
        pressPending_ = false;
        return false;
      }
      // Until the drag starts, a move must not let the view select another row either.
      if ((me->position().toPoint() - pressAt_).manhattanLength() <
          QApplication::startDragDistance())
        return true;
      pressPending_ = false;
      if (TTreeNode* node = view_->GetNodeAt(pressAt_)) view_->Nodes()->Select(node);
      Start(me->globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseButtonRelease:
      pressPending_ = false;
      return false;
    default:
      return false;
  }
}

// While a drag runs: the pointer and the left button drive it, Escape cancels it, and no other
// input reaches anything.
bool TTreeDrag::FilterRunning(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
      // Taken where the widget gets it, so that Qt's own bookkeeping of buttons stays right.
      if (!watched->isWidgetType()) return false;
      auto* me = static_cast<QMouseEvent*>(e);
      QPoint global = me->globalPosition().toPoint();
      if (e->type() == QEvent::MouseMove) {
        MovedTo(global);
      } else if (e->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
        bool dropped = view_->isVisible() && view_->rect().contains(view_->mapFromGlobal(global));
        Finish(dropped, view_->viewport()->mapFromGlobal(global));
      }
      return true;
    }
    case QEvent::ShortcutOverride:
      // Claimed, so that no shortcut fires; the key press that follows is dropped below.
      e->accept();
      return true;
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) CancelDrag();
      return true;
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
      return true;
    case QEvent::ApplicationStateChange:
      if (QGuiApplication::applicationState() != Qt::ApplicationActive) CancelDrag();
      return false;
    default:
      return false;
  }
}
