#include "editing/qt/node_editor.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>
#include <limits>

#include "editing/node_commands.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/tree_model.h"

namespace {
// Index of the first character without a byte in code page 1251, or -1.
qsizetype FirstUnmappable(const QString& text) {
  uint8_t b;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (!UnicodeToCp1251(text[i].unicode(), b)) return i;
  return -1;
}
}  // namespace

QString Cp1251RefusalText(const QString& text) {
  qsizetype i = FirstUnmappable(text);
  if (i < 0) return {};
  // A character beyond the basic plane is a surrogate pair: show it whole.
  qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
  return QStringLiteral(
             "Символ «%1» не входит в кодовую страницу 1251: текст узла с ним не сохранить.")
      .arg(text.mid(i, len));
}

QValidator::State TCp1251Validator::validate(QString& text, int&) const {
  return FirstUnmappable(text) < 0 ? Acceptable : Intermediate;
}

void TCp1251Validator::fixup(QString& text) const {
  if (Refused) Refused(Cp1251RefusalText(text));
}

TNodeEditDelegate::TNodeEditDelegate(TTreeModel* model, QAbstractItemDelegate* drawing,
                                     QObject* parent)
    : QStyledItemDelegate(parent), model_(model), drawing_(drawing) {}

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
                                         const QModelIndex&) const {
  if (Editing && !Editing()) return nullptr;
  auto* editor = new QLineEdit(parent);
  editor->setFrame(false);
  editor->setMaxLength(std::numeric_limits<int>::max());  // node texts may be long lines
  auto* validator = new TCp1251Validator(editor);
  validator->Refused = [this, editor](const QString& m) { Report(editor, m); };
  editor->setValidator(validator);
  return editor;
}

void TNodeEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* e = qobject_cast<QLineEdit*>(editor);
  TTreeNode* node = model_->NodeOf(index);
  if (!e || !node) return;
  e->setText(ToQString(node->Text()));
  e->setModified(false);
}

void TNodeEditDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                     const QModelIndex& index) const {
  auto* e = qobject_cast<QLineEdit*>(editor);
  TTreeNode* node = model_->NodeOf(index);
  // Untouched: the node keeps its bytes as they are, whatever the editor made of them.
  if (!e || !node || !e->isModified()) return;
  std::string bytes;
  if (!FromQString(e->text(), bytes)) {
    Report(e, Cp1251RefusalText(e->text()));
    return;
  }
  if (bytes != node->Text()) StoreEditedText(*model_->Nodes(), node, bytes);
}

void TNodeEditDelegate::Report(QLineEdit* editor, const QString& message) const {
  if (Refused)
    Refused(message);
  else
    QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), message, editor);
}
