#include "editing/qt/node_editor.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <limits>

#include "platform/qt/code_page_edit.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/tree_model.h"

QString NodeTextRefusalText(const QString& text, TTextMode mode) {
  return CodePageRefusalText(text, mode, QStringLiteral("текст узла с ним не сохранить"));
}

namespace {
TTextMode ModeOf(const QModelIndex& index) {
  return TTextMode(index.data(TTreeModel::kTextModeRole).toInt());
}
}  // namespace

QString TooLongToEditText(size_t bytes) {
  return QStringLiteral(
             "Строка узла слишком длинна для правки на месте: %1; так правятся строки до %2 КБ.\n\n"
             "Узел не изменён. Заменить часть его текста можно командой «Найти» (F7).")
      .arg(ByteCountText(bytes), QLocale().toString(qulonglong(kMostEditedBytes / 1024)));
}

TNodeEditDelegate::TNodeEditDelegate(QAbstractItemDelegate* drawing, QObject* parent)
    : QStyledItemDelegate(parent), drawing_(drawing) {}

void TNodeEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  if (drawing_)
    drawing_->paint(painter, option, index);
  else
    QStyledItemDelegate::paint(painter, option, index);
}

QSize TNodeEditDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  return drawing_ ? drawing_->sizeHint(option, index)
                  : QStyledItemDelegate::sizeHint(option, index);
}

bool TNodeEditDelegate::eventFilter(QObject* editor, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key < Qt::Key_F1 || key > Qt::Key_F35) {
      event->accept();
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(editor, event);
}

QWidget* TNodeEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
  if (Editing && !Editing()) return nullptr;
  auto* editor = new QLineEdit(parent);
  // Framed, so that editing shows even on an empty node.
  editor->setFrame(true);
  editor->setMaxLength(std::numeric_limits<int>::max());  // node texts may be long lines
  // Refused as it is typed, as in the find dialog: whatever the editor holds can be stored, so
  // that losing the focus stores it as Enter does and nothing typed is lost.
  // Typed in the mode of the node's source, as the node is shown.
  RefuseOutsideCodePage(
      editor, [index = QPersistentModelIndex(index)] { return ModeOf(index); },
      [this, editor](const QString& m) { Report(editor, m); });
  open_ = editor;
  return editor;
}

void TNodeEditDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  if (editor == open_) open_ = nullptr;
  QStyledItemDelegate::destroyEditor(editor, index);
}

void TNodeEditDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
  QStyledItemDelegate::updateEditorGeometry(editor, option, index);
  const QWidget* viewport = editor->parentWidget();
  if (!viewport) return;
  QRect r = editor->geometry();
  const int left = std::max(r.left(), 0);
  const int right = std::min(r.right(), viewport->width() - 1);
  if (right > left) r.setCoords(left, r.top(), right, r.bottom());
  // A row is only as high as its text: the editor, which adds its frame and margins, needs more
  // to show the font's full ascent and descent ("_", the tails of g and y). It grows evenly over
  // the rows around, and stays inside the viewport.
  const int height = std::max(r.height(), editor->minimumSizeHint().height());
  if (height > r.height()) {
    const int top = r.center().y() - height / 2;
    r = QRect(r.left(), std::max(0, std::min(top, viewport->height() - height)), r.width(), height);
  }
  if (r != editor->geometry()) editor->setGeometry(r);
}

void TNodeEditDelegate::EndEdit() {
  QLineEdit* e = open_;
  if (!e) return;
  emit commitData(e);
  emit closeEditor(e, QAbstractItemDelegate::NoHint);
}

void TNodeEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* e = qobject_cast<QLineEdit*>(editor);
  if (!e) return;
  // The whole text: what the row shows may be only its beginning.
  e->setText(index.data(Qt::EditRole).toString());
  e->setModified(false);
}

void TNodeEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
  auto* e = qobject_cast<QLineEdit*>(editor);
  // Untouched: the node keeps its bytes as they are, whatever the editor made of them.
  if (!e || !model || !e->isModified()) return;
  const TTextMode mode = ModeOf(index);
  if (FirstTypedCharacterWithoutBytes(e->text(), mode) >= 0) {
    Report(e, NodeTextRefusalText(e->text(), mode));
    return;
  }
  model->setData(index, e->text(), Qt::EditRole);
}

void TNodeEditDelegate::Report(QLineEdit* editor, const QString& message) const {
  if (Refused)
    Refused(message);
  else
    ShowRefusalTip(editor, message);
}
