// Drag and drop of nodes inside one tree view, done by the view itself rather than by Qt's item
// drag and drop (which would copy the rows and delete the originals): the form is told when a
// drag starts, while it moves over the view and when it ends, and moves nodes itself.
//
// A drag starts with the mouse (left press on a node, then a move past the start distance) or
// at once by BeginDrag (no button held; a click ends it). While it runs it is modal: only the
// pointer, the left button and Escape act, every other key, shortcut and click anywhere in the
// program is swallowed. A left release over the tree view ends it as a drop; Escape, a release
// outside the view or the program losing the focus cancel it. The view draws the carried node's
// text at the pointer and frames the row under it while the drop would be accepted; the pointer
// shows whether it would be.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;
class QWidget;
class TTreeView;

class TTreeDrag : public QObject {
  Q_OBJECT
 public:
  explicit TTreeDrag(TTreeView* view);
  ~TTreeDrag() override;

  // Starts a drag at once. Ignored while a drag is starting or running.
  void BeginDrag();
  // A drag is starting or running.
  bool Dragging() const { return state_ != kIdle; }
  // Ends a running drag as Escape does.
  void CancelDrag();

  // The form's drag events. Points are in the viewport's coordinates.
  // At the start of every drag, before the pointer moves.
  std::function<void()> OnStartDrag;
  // For every movement of the pointer over the tree view (frame and scroll bars included);
  // returns whether a drop there would be accepted.
  std::function<bool(QPoint)> OnDragOver;
  // At the end of every drag: dropped true for a release over the tree view, false for a drag
  // that was cancelled.
  std::function<void(bool dropped, QPoint)> OnEndDrag;

  // Draws the carried text and the framed row; the view calls it after painting its rows.
  void PaintOverlay(QPainter& painter) const;
  // The view moved its pixels by (dx, dy), the overlay's with them; it calls this after each
  // scroll of a running drag.
  void Scrolled(int dx, int dy);

 signals:
  // After OnEndDrag: work held back while the drag ran may go on.
  void dragEnded();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum TState { kIdle, kStarting, kRunning };
  void Start(QPoint global);
  void Finish(bool dropped, QPoint at);
  bool FilterRunning(QObject* watched, QEvent* event);
  void MovedTo(QPoint global);
  void SetAccepted(bool accepted);
  void Repaint(QRect& area, const QRect& next);

  TTreeView* view_;
  TState state_ = kIdle;
  bool pressPending_ = false;  // a left press on a node that may become a drag
  QPoint pressAt_;             // where it was, viewport coordinates
  QPoint lastGlobal_{-1000000, -1000000};
  bool accepted_ = false;
  bool cursorSet_ = false;
  QString text_;    // what the pointer carries: the carried node's text, cut short
  QPoint pointer_;  // viewport coordinates of the pointer over the view
  bool over_ = false;
  QRect textArea_;  // where the carried text was last drawn
  QRect rowArea_;   // the framed row, empty for none
};
