// The tree view of the main window: a QTreeView over TTreeModel that keeps the core's selection,
// expanded flags and top item in step with what the user does, both ways.
#pragma once

#include <QTreeView>
#include <memory>

#include "platform/qt/tree_model.h"

class TNodePainter;
class TParse;
class TTreeDrag;

class TTreeView : public QTreeView {
  Q_OBJECT
 public:
  explicit TTreeView(TTreeNodes* nodes, QWidget* parent = nullptr);
  ~TTreeView() override;

  TTreeNodes* Nodes() const { return nodes_; }
  TTreeModel* Model() const { return model_; }
  // The node whose row contains the point (viewport coordinates), or null.
  TTreeNode* GetNodeAt(const QPoint& p) const;
  // The view's own drag of nodes (platform/qt/tree_drag.h).
  TTreeDrag* Drag() const { return drag_; }
  // Applies the core's view properties (lines, buttons, root lines, font, indent, colours) to the
  // widget.
  void ApplyViewProps();
  // Syntax-coloured node text: the rules of parse that are painted, at *textScale times the font
  // height. Both are read at every repaint and must outlive the view (or be replaced first);
  // SetHighlighter(nullptr, nullptr) goes back to the plain drawing.
  void SetHighlighter(const TParse* parse, const float* textScale);
  // Node texts show as other characters now (the text mode changed): the rows are laid out and
  // measured again.
  void ShownTextsChanged();

 protected:
  void scrollContentsBy(int dx, int dy) override;
  // Keeps the core's Width and Height at the widget's size, as an image save writes them.
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // A right click only opens the pop-up menu: the selection, which the commands act on, stays.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
  // The classic look: dotted lines to siblings and parent, +/- boxes, each switchable.
  void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

 private:
  void SyncSelectionFromTree();
  void SyncTopItemFromTree();
  void SyncExpandedFromTree(TTreeNode* node);
  void SyncAllFromTree();
  void OnCurrentChanged(const QModelIndex& current);
  void OnExpandedByView(const QModelIndex& index, bool expanded);
  void RecordTopItem();
  // The column is as wide as the widest row seen on screen (at least the viewport), so the view
  // scrolls sideways to it; only the rows shown are measured, never the whole tree.
  void WidenToRowsShown();
  void ForgetRowWidths();
  int RowWidth(const QModelIndex& index) const;

  TTreeNodes* nodes_;
  TTreeModel* model_;
  bool syncing_ = false;
  int widestRow_ = 0;
  std::unique_ptr<TNodePainter> painter_;  // null while node text is drawn plainly
  TTreeDrag* drag_;
};
