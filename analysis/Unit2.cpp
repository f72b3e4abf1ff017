/*
 * Builds the options dialog and moves values between its controls and the Settings record. The
 * constructor fills the controls from a default TSettingsEntries and then applies them, so
 * Settings holds values before the dialog is first shown. Later changes travel one way: Entries
 * reads the controls into a plain record, and ApplySettings passes that record with a bit mask to
 * the free function that updates Settings. Apply does this for every bit and closes the dialog,
 * while Ignore closes it without touching Settings.
 */
#include "analysis/Unit2.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/qt/dialogs.h"
#include "platform/qt/qt_text.h"

// Set by the first dialog constructed and cleared only by that dialog's destructor, so a second
// instance neither replaces nor resets it.
TRamulixmisc0* Ramulixmisc0 = nullptr;

namespace {

// One entry field alone in a small group box captioned with the setting's name.
QLineEdit* AddEntry(QVBoxLayout* column, const QString& caption, const QString& text) {
  // Qt turns the letter after & in a group box title into a shortcut that moves focus into the
  // box, so the entry needs no label of its own.
  auto* box = new QGroupBox(caption);
  auto* edit = new QLineEdit(text, box);
  (new QVBoxLayout(box))->addWidget(edit);
  column->addWidget(box);
  return edit;
}

QCheckBox* AddCheck(QVBoxLayout* column, const QString& caption, bool checked) {
  auto* box = new QCheckBox(caption);
  box->setChecked(checked);
  column->addWidget(box);
  return box;
}

}  // namespace

// Laid out by layouts rather than fixed pixels, so that the captions fit whatever font the
// desktop uses; the design size is the least size.
TRamulixmisc0::TRamulixmisc0(QWidget* parent) : QDialog(parent) {
  setObjectName("Ramulixmisc0");
  setWindowTitle("Параметры");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setMinimumSize(345, 331);

  const TSettingsEntries defaults;
  // The letters marked with & differ across all captions of the dialog; a repeated one would make
  // its shortcut ambiguous.
  auto* syntax = new QGroupBox("&Синтаксис");
  auto* syntaxColumn = new QVBoxLayout(syntax);
  Edit4 = AddEntry(syntaxColumn, "&Признак переполнения", ToQString(defaults.Edit4));
  Edit1 = AddEntry(syntaxColumn, "У&далять крайние символы", ToQString(defaults.Edit1));
  CheckBox1 = AddCheck(syntaxColumn, "&Убирать пустые строки", defaults.CheckBox1);
  Edit7 = AddEntry(syntaxColumn, "Символы псевдо уровн&я", ToQString(defaults.Edit7));
  syntaxColumn->addStretch();

  auto* edit = new QGroupBox("Прав&ка");
  auto* radio = new QGroupBox("По умолчани&ю");
  (new QVBoxLayout(edit))->addWidget(radio);
  auto* radioColumn = new QVBoxLayout(radio);
  RadioMove = new QRadioButton("Переме&щать");
  RadioDuplicate = new QRadioButton("Дублироват&ь");
  radioColumn->addWidget(RadioMove);
  radioColumn->addWidget(RadioDuplicate);
  // 0 selects RadioMove and any other value RadioDuplicate. Both buttons share the parent box, so
  // Qt keeps them mutually exclusive.
  RadioMove->setChecked(defaults.RadioGroup1 == 0);
  RadioDuplicate->setChecked(defaults.RadioGroup1 != 0);

  auto* save = new QGroupBox("С&охранение");
  auto* saveColumn = new QVBoxLayout(save);
  Edit3 = AddEntry(saveColumn, "Си&мволы перевода строки", ToQString(defaults.Edit3));
  Edit5 = AddEntry(saveColumn, "Уд&алять крайние символы", ToQString(defaults.Edit5));
  CheckBox2 = AddCheck(saveColumn, "У&бирать пустые строки", defaults.CheckBox2);
  Edit6 = AddEntry(saveColumn, "С&имволы нулевого отступа", ToQString(defaults.Edit6));
  // What a save does with these entries at start-up is not visible in them: the tips say it.
  Edit3->setToolTip(
      "Пока поле не исправлено, каждый текст сохраняется с тем переводом строки, с которым "
      "загружен; исправленное и применённое значение действует на все сохранения.");
  Edit6->setToolTip("Пусто: строки верхнего уровня остаются у левого края.");
  Edit4->setToolTip("Виден в дереве, в сохранённый файл не пишется.");
  Edit2 = AddEntry(saveColumn, "Сим&волы отступа", ToQString(defaults.Edit2));
  CheckBox3 = AddCheck(saveColumn, "Полное сох&ранение", defaults.CheckBox3);
  saveColumn->addStretch();

  auto* left = new QVBoxLayout;
  left->addWidget(syntax);
  left->addWidget(edit);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addWidget(save);

  Button2 = new QPushButton("Приме&нить");
  // Without this, Enter would press Button2 while it has the focus.
  Button2->setAutoDefault(false);
  Button1 = new QPushButton("И&гнорировать");
  Button1->setDefault(true);  // Enter ignores
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button2);
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addStretch();

  // Installing this layout on the dialog makes it the parent of every box and button, so they are
  // deleted with it.
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(columns);
  whole->addLayout(buttons);

  connect(Button2, &QPushButton::clicked, this, &TRamulixmisc0::Button2Click);
  connect(Button1, &QPushButton::clicked, this, &TRamulixmisc0::Button1Click);

  // Creation: start from an empty record and take every value from the controls.
  ReleaseSettings(sbAll);
  Settings.RemoveEmptyLinesOnLoad = Settings.RemoveEmptyLinesOnSave = Settings.FullSave =
      Settings.DefaultDragAction = false;
  // Must follow the creation of all controls, since Entries reads each of them. Text given to a
  // QLineEdit constructor doesn't count as modified, so Edit3Edited is false here.
  ApplySettings(sbAll);
  if (!Ramulixmisc0) Ramulixmisc0 = this;
}

TRamulixmisc0::~TRamulixmisc0() {
  ReleaseSettings(sbAll);
  if (Ramulixmisc0 == this) Ramulixmisc0 = nullptr;
}

TSettingsEntries TRamulixmisc0::Entries() const {
  TSettingsEntries e;
  // A partially checked box would count as set, too.
  e.CheckBox1 = CheckBox1->checkState() != Qt::Unchecked;
  e.CheckBox2 = CheckBox2->checkState() != Qt::Unchecked;
  e.CheckBox3 = CheckBox3->checkState() != Qt::Unchecked;
  e.Edit1 = ToBytes(Edit1->text());
  e.Edit2 = ToBytes(Edit2->text());
  e.Edit3 = ToBytes(Edit3->text());
  // Tells typing from the initial text: retyping the same characters still counts as an edit, and
  // the flag stays set for later calls until the text is set by code.
  e.Edit3Edited = Edit3->isModified();
  e.Edit4 = ToBytes(Edit4->text());
  e.Edit5 = ToBytes(Edit5->text());
  e.Edit6 = ToBytes(Edit6->text());
  e.Edit7 = ToBytes(Edit7->text());
  e.RadioGroup1 = RadioMove->isChecked() ? 0 : 1;
  return e;
}

uint16_t TRamulixmisc0::ApplySettings(uint16_t mask) {
  // The :: is needed: inside the class the member of the same name hides the free function.
  return ::ApplySettings(Settings, Entries(), mask);
}

void TRamulixmisc0::ReleaseSettings(uint16_t mask) {
  ::ReleaseSettings(Settings, mask);
}

// Typed text stays in the controls, as nothing here resets them.
void TRamulixmisc0::Button1Click() {
  reject();
}

void TRamulixmisc0::Button2Click() {
  // Applied before accept, so code that resumes when the dialog closes already sees the new
  // Settings.
  ApplySettings(sbAll);
  accept();
}

// Runs at each show, so a dialog the user has moved is centred again.
void TRamulixmisc0::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this);
}
