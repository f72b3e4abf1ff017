#include "analysis/Unit2.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

TRamulixmisc0* Ramulixmisc0 = nullptr;

namespace {

constexpr int kColumnWidth = 169;
constexpr int kEntryHeight = 44;

// One entry field alone in a small group box captioned with the setting's name.
QLineEdit* AddEntry(QWidget* group, int top, const QString& caption, const QString& text) {
  auto* box = new QGroupBox(caption, group);
  box->setGeometry(8, top, kColumnWidth - 16, kEntryHeight);
  auto* edit = new QLineEdit(text, box);
  edit->setGeometry(8, 17, kColumnWidth - 32, 21);
  return edit;
}

QCheckBox* AddCheck(QWidget* group, int top, const QString& caption, bool checked) {
  auto* box = new QCheckBox(caption, group);
  box->setGeometry(10, top, kColumnWidth - 20, 20);
  box->setChecked(checked);
  return box;
}

}  // namespace

TRamulixmisc0::TRamulixmisc0(QWidget* parent) : QDialog(parent) {
  setObjectName("Ramulixmisc0");
  setWindowTitle("Параметры");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(345, 331);

  const TSettingsEntries defaults;
  auto* syntax = new QGroupBox("&Синтаксис", this);
  syntax->setGeometry(2, 2, kColumnWidth, 209);
  Edit4 = AddEntry(syntax, 20, "&Признак переполнения", ToQString(defaults.Edit4));
  Edit1 = AddEntry(syntax, 68, "У&далять крайние символы", ToQString(defaults.Edit1));
  CheckBox1 = AddCheck(syntax, 116, "&Убирать пустые строки", defaults.CheckBox1);
  Edit7 = AddEntry(syntax, 140, "Символы псевдо уровн&я", ToQString(defaults.Edit7));

  auto* edit = new QGroupBox("Прав&ка", this);
  edit->setGeometry(2, 214, kColumnWidth, 81);
  auto* radio = new QGroupBox("По умолчани&ю", edit);
  radio->setGeometry(8, 16, kColumnWidth - 16, 60);
  RadioMove = new QRadioButton("Переме&щать", radio);
  RadioMove->setGeometry(10, 16, kColumnWidth - 36, 18);
  RadioDuplicate = new QRadioButton("Дублироват&ь", radio);
  RadioDuplicate->setGeometry(10, 36, kColumnWidth - 36, 18);
  RadioMove->setChecked(defaults.RadioGroup1 == 0);

  auto* save = new QGroupBox("С&охранение", this);
  save->setGeometry(174, 2, kColumnWidth, 297);
  Edit3 = AddEntry(save, 20, "Си&мволы перевода строки", ToQString(defaults.Edit3));
  Edit5 = AddEntry(save, 68, "Уд&алять крайние символы", ToQString(defaults.Edit5));
  CheckBox2 = AddCheck(save, 116, "У&бирать пустые строки", defaults.CheckBox2);
  Edit6 = AddEntry(save, 140, "С&имволы нулевого отступа", ToQString(defaults.Edit6));
  Edit2 = AddEntry(save, 188, "Сим&волы отступа", ToQString(defaults.Edit2));
  CheckBox3 = AddCheck(save, 240, "Полное сох&ранение", defaults.CheckBox3);

  Button2 = new QPushButton("Приме&нить", this);
  Button2->setGeometry(40, 302, 97, 25);
  Button2->setAutoDefault(false);
  Button1 = new QPushButton("И&гнорировать", this);
  Button1->setGeometry(208, 302, 97, 25);
  Button1->setDefault(true);  // Enter ignores
  connect(Button2, &QPushButton::clicked, this, &TRamulixmisc0::Button2Click);
  connect(Button1, &QPushButton::clicked, this, &TRamulixmisc0::Button1Click);

  // Creation: start from an empty record and take every value from the controls.
  ReleaseSettings(sbAll);
  Settings.RemoveEmptyLinesOnLoad = Settings.RemoveEmptyLinesOnSave = Settings.FullSave =
      Settings.DefaultDragAction = false;
  ApplySettings(sbAll);
  if (!Ramulixmisc0) Ramulixmisc0 = this;
}

TRamulixmisc0::~TRamulixmisc0() {
  ReleaseSettings(sbAll);
  if (Ramulixmisc0 == this) Ramulixmisc0 = nullptr;
}

TSettingsEntries TRamulixmisc0::Entries() const {
  TSettingsEntries e;
  e.CheckBox1 = CheckBox1->checkState() != Qt::Unchecked;
  e.CheckBox2 = CheckBox2->checkState() != Qt::Unchecked;
  e.CheckBox3 = CheckBox3->checkState() != Qt::Unchecked;
  e.Edit1 = ToBytes(Edit1->text());
  e.Edit2 = ToBytes(Edit2->text());
  e.Edit3 = ToBytes(Edit3->text());
  e.Edit4 = ToBytes(Edit4->text());
  e.Edit5 = ToBytes(Edit5->text());
  e.Edit6 = ToBytes(Edit6->text());
  e.Edit7 = ToBytes(Edit7->text());
  e.RadioGroup1 = RadioMove->isChecked() ? 0 : 1;
  return e;
}

uint16_t TRamulixmisc0::ApplySettings(uint16_t mask) {
  return ::ApplySettings(Settings, Entries(), mask);
}

void TRamulixmisc0::ReleaseSettings(uint16_t mask) {
  ::ReleaseSettings(Settings, mask);
}

void TRamulixmisc0::Button1Click() {
  reject();
}

void TRamulixmisc0::Button2Click() {
  ApplySettings(sbAll);
  accept();
}
