/*
 * Wraps the common dialogs so that their settings and results outlive each showing. The file and
 * colour dialogs build a Qt dialog per Execute, or hand over to ExecuteHook, and change their
 * stored result only when the user accepts. The replace dialog is one lasting window that reports
 * its buttons as signals and leaves the searching to whoever is connected.
 */
#include "platform/qt/dialogs.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include "platform/qt/code_page_edit.h"
#include "platform/qt/qt_look.h"

void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (!screen) return;
  // Before the first show the frame is not known yet; the window's own size stands for it.
  QRect frame = window->frameGeometry();
  // An empty frame would put the window's top left corner, not its middle, at the screen's centre.
  if (frame.size().isEmpty() || frame.size() == QSize(0, 0)) frame.setSize(window->size());
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

QMessageBox::StandardButton ShowMessageBox(QWidget* owner, const QString& text,
                                           const QString& caption, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, caption, text, buttons, owner);
  // Labels are UTF-8 bytes, hence fromUtf8 below. box.button() gives null for a button the box was
  // not asked to have, so the whole table can be walked for each box.
  static const std::pair<QMessageBox::StandardButton, const char*> kTexts[] = {
      {QMessageBox::Ok, "OK"},
      {QMessageBox::Cancel, "Отмена"},
      {QMessageBox::Yes, "&Да"},
      {QMessageBox::No, "&Нет"},
      {QMessageBox::Abort, "&Прервать"},
      {QMessageBox::Retry, "П&овтор"},
      {QMessageBox::Ignore, "&Пропустить"},
  };
  for (const auto& [button, label] : kTexts)
    if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf8(label));
  // Without an owner nothing keeps the box above the program's windows, so it is asked to stay on
  // top.
  if (!owner) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString TFileDialog::QtFilter(const QString& filter) {
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  // Takes the parts in pairs; a trailing description without a pattern is dropped.
  // "A|*.x;*.y|B|*.z" becomes "A (*.x *.y);;B (*.z)", while "A (*.x)|*.x" keeps its description as
  // it is.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString desc = parts[i];
    // Qt reads the patterns from the last parentheses of the description.
    if (!desc.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
      desc += QStringLiteral(" (") + patterns + QLatin1Char(')');
    out << desc;
  }
  return out.join(QStringLiteral(";;"));
}

bool TFileDialog::Execute(QWidget* parent) {
  // The hook gets this object itself, so it can read the settings and must set FileName on its
  // own.
  if (ExecuteHook) return ExecuteHook(*this);
  QFileDialog d(parent, Title, InitialDir, QtFilter(Filter));
  d.setAcceptMode(kind_ == dkSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving has to accept a name that does not exist yet, so FileMustExist counts only for opening.
  d.setFileMode(kind_ == dkSave || !FileMustExist ? QFileDialog::AnyFile
                                                  : QFileDialog::ExistingFile);
  if (kind_ == dkSave && !OverwritePrompt) d.setOption(QFileDialog::DontConfirmOverwrite);
  if (!DefaultExt.isEmpty()) d.setDefaultSuffix(DefaultExt);
  // FileName holds file system bytes; decodeName here and encodeName below convert in opposite
  // directions, so a name chosen earlier is preselected the next time.
  if (!FileName.empty()) d.selectFile(QFile::decodeName(FileName.c_str()));
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  FileName = QFile::encodeName(d.selectedFiles().first()).toStdString();
  return true;
}

bool TColorDialog::Execute(QWidget* parent) {
  if (ExecuteHook) return ExecuteHook(*this);
  QColor c = QColorDialog::getColor(TColorToQColor(Color, QGuiApplication::palette()), parent);
  // An invalid colour is how Qt reports a cancelled dialog; Color then keeps its value.
  if (!c.isValid()) return false;
  Color = QColorToTColor(c);
  return true;
}

TReplaceDialog::TReplaceDialog(QWidget* parent)
    : QDialog(parent), find_(new QLineEdit(this)), replace_(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("Заменить"));
  setModal(false);
  for (QLineEdit* e : {find_, replace_}) {
    e->setObjectName(e == find_ ? QStringLiteral("FindText") : QStringLiteral("ReplaceText"));
    e->setMaxLength(kMaxTextLength);
    e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 28);
    // TypedMode is read at each check, not now, so it can be set or changed after construction.
    RefuseOutsideCodePage(e, [this] { return TypedMode ? TypedMode() : TTextMode::Cp1251; });
  }
  auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    // QDialog makes its push buttons auto-default, and a focused one would then take Enter away
    // from the find button.
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* findNext = button("FindNext", QStringLiteral("Найти &далее"));
  QPushButton* replace = button("Replace", QStringLiteral("&Заменить"));
  QPushButton* replaceAll = button("ReplaceAll", QStringLiteral("Заменить &все"));
  QPushButton* cancel = button("Cancel", QStringLiteral("Отмена"));
  // Enter in either field finds the next node.
  findNext->setDefault(true);

  auto* findLabel = new QLabel(QStringLiteral("&Образец:"), this);
  // The buddy makes the label's "&" shortcut move the focus to its field.
  findLabel->setBuddy(find_);
  auto* replaceLabel = new QLabel(QStringLiteral("Заменить &на:"), this);
  replaceLabel->setBuddy(replace_);
  auto* grid = new QGridLayout(this);
  grid->addWidget(findLabel, 0, 0);
  grid->addWidget(find_, 0, 1);
  grid->addWidget(replaceLabel, 1, 0);
  grid->addWidget(replace_, 1, 1);
  grid->addWidget(findNext, 0, 2);
  grid->addWidget(replace, 1, 2);
  grid->addWidget(replaceAll, 2, 2);
  grid->addWidget(cancel, 3, 2);
  grid->setRowStretch(4, 1);
  // The layout holds the dialog at its size hint, so the user cannot resize it.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  connect(findNext, &QPushButton::clicked, this, [this] { emit OnFind(); });
  connect(replace, &QPushButton::clicked, this, [this] {
    // Set before the signal, because a directly connected slot runs inside emit and may ask
    // ReplaceAll() which button was pressed. Both handlers write the flag, so an earlier
    // replace-all does not linger.
    replaceAll_ = false;
    emit OnReplace();
  });
  connect(replaceAll, &QPushButton::clicked, this, [this] {
    replaceAll_ = true;
    emit OnReplace();
  });
  // Cancel and Esc only hide the dialog; its texts stay.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TReplaceDialog::FindText() const {
  return find_->text();
}
QString TReplaceDialog::ReplaceText() const {
  return replace_->text();
}
void TReplaceDialog::SetFindText(const QString& text) {
  // Cuts the text to its first 255 characters, the same limit as for typing.
  find_->setText(text.left(kMaxTextLength));
}
void TReplaceDialog::SetReplaceText(const QString& text) {
  replace_->setText(text.left(kMaxTextLength));
}

void TReplaceDialog::Execute() {
  // Focus and selection are set only when the dialog was hidden; calling this on an open dialog
  // brings it forward and leaves the cursor and a half-typed text alone.
  if (!isVisible()) {
    show();
    find_->setFocus();
    find_->selectAll();
  }
  raise();
  activateWindow();
}
