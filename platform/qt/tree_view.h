// The tree view of the main window: a QTreeView over TTreeModel that keeps the core's selection,
// expanded flags and top item in step with what the user does, both ways. The model hands the
// view the shown nodes as a flat list; the view indents each row by its level and draws the
// lines and +/- buttons itself, and expands and collapses through the core, so that no step of
// laying out, drawing or scrolling walks the tree level by level.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QTreeView>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/qt/tree_model.h"
#include "platform/shown_text.h"

class TTreeDrag;

// What the view says about one row it has drawn.
struct TNodeRow {
  std::string_view Text;  // what is shown of the stored node text (ShownPart), escapes included
  bool Cut = false;       // the node text goes on past Text: the row ends with the cut mark
  TTextMode Mode = TTextMode::Cp1251;  // how Text is shown (NodeTextMode)
  bool HasChildren = false;
  bool Selected = false;
  bool Focused = false;
  // The node's text rectangle: its left edge one pixel before the view's text, its right edge at
  // the end of the row, as high as the row.
  QRect TextRect;
};

// The cut mark: what ends a row that shows only the beginning of its node text. It is drawn after
// the text, in a grey that stands out from the row's background, and is no part of the text.
// Its width in `font`, the gap before it included.
qreal CutMarkWidth(const QFont& font);
// Draws it after text that ends at x, on that text's baseline.
void DrawCutMark(QPainter& p, const QFont& font, qreal x, qreal baseline, const QColor& color);
// Its colour: the application's disabled text colour on the tree's background; on a row selected
// in `palette` halfway between the selection's text and background.
QColor CutMarkColor(const QPalette& palette, QPalette::ColorGroup group, bool selected);

// The look of the tree for one repaint.
struct TNodeLook {
  QFont Font;              // the tree's font
  int32_t FontHeight = 0;  // its signed height (negative: character height in pixels)
  QColor Text;             // the tree font's colour
  QColor Background;       // the tree's background
  QPalette Palette;        // the application's, for colours given as system colours
  QColor Highlight;        // the background and text of a selected row as the view draws them
  QColor HighlightedText;
  int Indent = 0;
  int ClipRight = 0;  // nothing at or right of this x is seen
};

// Draws over the rows after the view has drawn them; the layers above install one (the
// syntax-coloured node text) so that the view needs to know nothing of what is drawn.
class TRowPainter {
 public:
  virtual ~TRowPainter() = default;
  // Once per repaint, before the rows.
  virtual void BeginPaint(const TNodeLook& look) = 0;
  // After the view has drawn the row; the painter's state is saved and restored around it.
  virtual void PaintRow(QPainter& p, const TNodeRow& row) = 0;
  // The font the painter writes the row's text in (its TextRect is not set), for the row's width;
  // null when the row's text stays as the view wrote it. Valid until the next BeginPaint.
  virtual const QFont* RowFont(const TNodeRow&) const { return nullptr; }
};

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
  // Installs the painter that draws over each row (the view owns it); null goes back to the plain
  // drawing.
  void SetRowPainter(std::unique_ptr<TRowPainter> painter);
  TRowPainter* RowPainter() const { return painter_.get(); }
  // The row's item, right of its level's indentation.
  QRect visualRect(const QModelIndex& index) const override;
  // The row at the point's height, wherever the point is across (items sit right of the base
  // class's column by their indentation).
  QModelIndex indexAt(const QPoint& p) const override;
  // The node whose +/- button cell (its own column, as high as its row) holds the point, or null.
  TTreeNode* ButtonAt(const QPoint& p) const;
  // Node texts show as other characters now (a source's text mode changed): the rows are laid
  // out and measured again.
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
  // +, - and * expand, collapse and expand a whole branch; Left and Right also collapse and expand.
  void keyPressEvent(QKeyEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  // The current row is the core's selection, or none while it is not shown: the view never picks
  // one of its own when it gets the focus.
  void focusInEvent(QFocusEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
  // A changed row is drawn again across its whole width: its item leaves out the lines and the
  // button this view draws left of it.
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  // The rows are flat to the base class: it has no branches to draw.
  void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

 private:
  void SyncSelectionFromTree();
  // After rows came or went: the current row is the selected node's again, without scrolling.
  void SyncCurrentFromTree();
  void SyncTopItemFromTree();
  void SyncAllFromTree();
  void OnCurrentChanged(const QModelIndex& current);
  void Toggle(TTreeNode* node);
  // Level columns: the indentation of a node's item, the left edge of a level's column.
  int ShownLevel(uint32_t level) const;
  int ItemIndent(const TTreeNode* node) const;
  int ColumnLeft(int shownLevel) const;
  // The classic look: dotted lines to siblings and parent, +/- boxes, each switchable; only the
  // columns inside the viewport are drawn.
  void DrawBranches(QPainter* painter, const QRect& rect, TTreeNode* node, int row) const;
  // The ancestors of the node (at `row`) at the level columns in sight, into ancestors_.
  void FindAncestors(TTreeNode* node, int row) const;
  void RecordTopItem();
  // The column is as wide as the widest row seen on screen (at least the viewport), so the view
  // scrolls sideways to it; only the rows shown are measured, never the whole tree.
  void WidenToRowsShown();
  void ForgetRowWidths();
  int RowWidth(const QModelIndex& index) const;

  TTreeNodes* nodes_;
  TTreeModel* model_;
  bool syncing_ = false;
  bool focusing_ = false;  // inside the base class's focusInEvent
  bool showRoot_ = true;
  // The level columns in sight during one repaint, and the ancestors at those levels of the node
  // drawn last (ancestors_[level - firstColumn_]).
  mutable uint32_t firstColumn_ = 0, lastColumn_ = 0;
  mutable const TTreeNode* lastDrawn_ = nullptr;
  mutable int lastRow_ = -1;
  mutable std::vector<const TTreeNode*> ancestors_;
  int widestRow_ = 0;
  std::unique_ptr<TRowPainter> painter_;  // null while node text is drawn plainly
  TTreeDrag* drag_ = nullptr;
};
