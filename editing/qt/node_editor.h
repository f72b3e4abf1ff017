// In-place editing of node texts in the tree view. The editor shows a node's bytes in the text
// mode (platform/qt/qt_text.h) and stores what the user confirms, by Enter or by leaving it, back
// as bytes; a character the mode cannot hold is refused with a message as it is typed, so that
// nothing typed is ever lost and nothing is ever replaced silently.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <cstddef>
#include <functional>

#include "platform/shown_text.h"

// The longest node text (bytes) the in-place editor is opened on. A line editor lays out its whole
// text when it opens and again at every key typed: about 0.2 s and 0.05 s for this many bytes,
// growing with the length (a 64 MB line held the window for nearly a minute and took gigabytes).
inline constexpr size_t kMostEditedBytes = 256 * 1024;

// The message shown instead of an editor for a node text of `bytes` bytes, longer than that.
QString TooLongToEditText(size_t bytes);

// The message shown when text holds a character that has no bytes in the mode ("" when it holds
// none).
QString NodeTextRefusalText(const QString& text, TTextMode mode);

// Edits node texts through the model: the editor starts from the edit text and a confirmed text
// goes to setData, which stores it with the model's store (platform/qt/tree_model.h). Drawing
// and row sizes stay with `drawing` (the view's own delegate) when one is given.
class TNodeEditDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit TNodeEditDelegate(QAbstractItemDelegate* drawing = nullptr, QObject* parent = nullptr);

  // Asked before every edit starts (the form's OnEditing); an edit it refuses never opens.
  std::function<bool()> Editing;
  // Told the message of a refused text; by default shown as a tool tip at the editor.
  std::function<void(const QString&)> Refused;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Keys the editor uses (Ins, Shift+Del, Ctrl+Ins, ...) go to the editor, not to the window's
  // commands bound to them; function keys still reach the commands.
  bool eventFilter(QObject* editor, QEvent* event) override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  // Hands the confirmed text to model->setData; an untouched editor hands over nothing.
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
  // Over the row's text as far as the viewport shows it, not over the whole row: a line editor
  // keeps its cursor in sight only inside its own width, and a long row reaches far off screen.
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  // True while an editor is open.
  bool EditorOpen() const { return !open_.isNull(); }
  // Ends the open edit as Enter does, at once: the text is stored and the editor closes.
  void EndEdit();

 private:
  void Report(QLineEdit* editor, const QString& message) const;
  QAbstractItemDelegate* drawing_;
  mutable QPointer<QLineEdit> open_;
};
