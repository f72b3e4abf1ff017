// Options dialog TRamulixmisc0: edits the Settings and owns them for the life of the program.
#pragma once

#include <QDialog>

#include "analysis/settings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TRamulixmisc0 : public QDialog {
  Q_OBJECT
 public:
  explicit TRamulixmisc0(QWidget* parent = nullptr);
  ~TRamulixmisc0() override;

  // What every reader takes its values from; valid from construction on.
  TSettings Settings;

  // Replaces every setting whose bit is in mask with what its control shows; returns mask.
  uint16_t ApplySettings(uint16_t mask);
  void ReleaseSettings(uint16_t mask);
  // The entries shown now, as bytes.
  TSettingsEntries Entries() const;

  QCheckBox* CheckBox1;  // RemoveEmptyLinesOnLoad
  QCheckBox* CheckBox2;  // RemoveEmptyLinesOnSave
  QCheckBox* CheckBox3;  // FullSave
  QLineEdit* Edit1;      // LoadTrimChars
  QLineEdit* Edit2;      // IndentChars
  QLineEdit* Edit3;      // LineBreakChars
  QLineEdit* Edit4;      // OverflowMark
  QLineEdit* Edit5;      // SaveTrimChars
  QLineEdit* Edit6;      // ZeroIndentChars
  QLineEdit* Edit7;      // PseudoLevelChars
  QRadioButton* RadioMove;
  QRadioButton* RadioDuplicate;
  QPushButton* Button1;  // "И&гнорировать"
  QPushButton* Button2;  // "Приме&нить"

  void Button1Click();
  void Button2Click();

 protected:
  // Opens centred on the screen, not over the main window.
  void showEvent(QShowEvent* e) override;
};

// The program's one options dialog while it exists (the form object of the designer).
extern TRamulixmisc0* Ramulixmisc0;
