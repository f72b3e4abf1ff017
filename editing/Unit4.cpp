#include "editing/Unit4.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include "editing/bookmarks.h"
#include "platform/qt/code_page_edit.h"
#include "platform/qt/qt_text.h"
#include "platform/source_encoding.h"

namespace {
// A change of the list that must leave neither a chosen line nor a changed edit text behind:
// Qt's editable combo box makes the first item put into an empty list current and shows its
// text, and makes a neighbour current when the current item goes.
template <typename F>
void KeepingEditText(QComboBox* box, F change) {
  QString text = box->currentText();
  change();
  box->setCurrentIndex(-1);
  box->setEditText(text);
}
}  // namespace

// Laid out by layouts, so that the captions fit whatever font the desktop uses.
TRamulixmisc1::TRamulixmisc1(TTreeNodes* nodes, TMenuEntryList* bookmarks, QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      nodes_(nodes),
      bookmarks_(bookmarks) {
  setObjectName(QStringLiteral("Ramulixmisc1"));
  setWindowTitle(QStringLiteral("Закладку"));

  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(true);
  // The list is the menu's order and changes only through the buttons: Enter adds nothing.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  // Names are taken as typed: no completion fills in the rest of a listed name. A case-sensitive
  // completer with nothing to offer also keeps a name that differs from a listed one only in
  // letter case from being replaced by it when the field is left.
  ComboBox1->setCompleter(new QCompleter(ComboBox1));
  // Thousands of names: the width comes from the layout, not from measuring every name.
  ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ComboBox1->setMinimumContentsLength(20);
  if (auto* view = qobject_cast<QListView*>(ComboBox1->view())) view->setUniformItemSizes(true);
  // Names become bytes: a character without one cannot be typed.
  RefuseOutsideCodePage(ComboBox1->lineEdit(), [this] { return TypedMode(); });

  auto button = [this](QPushButton*& b, const char* name, const QString& caption) {
    b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
  };
  button(Button1, "Button1", QStringLiteral("&Добавить"));
  button(Button2, "Button2", QStringLiteral("&Удалить"));
  button(Button3, "Button3", QStringLiteral("&Заменить"));
  button(Button4, "Button4", QStringLiteral("&Отмена"));
  Button4->setDefault(true);  // Enter closes without a change

  auto* grid = new QGridLayout(this);
  grid->addWidget(ComboBox1, 0, 0, 1, 2);
  grid->addWidget(Button1, 1, 0);
  grid->addWidget(Button2, 1, 1);
  grid->addWidget(Button3, 2, 0);
  grid->addWidget(Button4, 2, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  grid->setSizeConstraint(QLayout::SetFixedSize);

  connect(Button1, &QPushButton::clicked, this, &TRamulixmisc1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TRamulixmisc1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TRamulixmisc1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TRamulixmisc1::Button4Click);
}

void TRamulixmisc1::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  ComboBox1->setFocus();
}

void TRamulixmisc1::FormShow() {
  QStringList names;
  std::vector<std::string> bytes = BookmarkNames(*bookmarks_);
  names.reserve(static_cast<qsizetype>(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i)
    names.push_back(ShownQString(bytes[i], bookmarks_->At(i)->Mode));
  KeepingEditText(ComboBox1, [&] {
    ComboBox1->clear();
    ComboBox1->addItems(names);
  });
}

void TRamulixmisc1::SetEditBytes(std::string_view bytes, TTextMode mode) {
  ComboBox1->setEditText(ShownQString(bytes, mode));
}

void TRamulixmisc1::Button1Click() {
  std::string name;
  if (!TypedBytes(ComboBox1->currentText(), TypedMode(), name)) return;
  bool added;
  {
    TStepGuard step(History, kStepAddBookmark);
    added = AddBookmark(*nodes_, *bookmarks_, name) != nullptr;
  }
  if (added) accept();
}

void TRamulixmisc1::Button2Click() {
  int chosen = ComboBox1->currentIndex();
  bool deleted;
  {
    TStepGuard step(History, kStepDeleteBookmark);
    deleted = DeleteBookmark(*nodes_, *bookmarks_, chosen);
  }
  if (!deleted) return;
  KeepingEditText(ComboBox1, [&] { ComboBox1->removeItem(chosen); });
  accept();
}

void TRamulixmisc1::Button3Click() {
  bool moved;
  {
    TStepGuard step(History, kStepMoveBookmark);
    moved = ReplaceBookmark(*nodes_, *bookmarks_, ComboBox1->currentIndex());
  }
  if (moved) accept();
}

TTextMode TRamulixmisc1::TypedMode() const {
  return SourceTextMode(nodes_->Selected());
}

void TRamulixmisc1::Button4Click() {
  reject();
}
