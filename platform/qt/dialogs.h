// The common dialogs of the main window as objects that keep their settings between uses: a
// command sets title, filter and extension, and a command run without a sender reads the file
// name stored by an earlier use (or by the hand-off). Each Execute can be replaced by a hook so
// that tests drive commands without modal windows.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <string>

#include "platform/shown_text.h"
#include "platform/tree_nodes.h"

class QLineEdit;
class QWidget;

// Moves a window so that its frame stands centred on the available area of its screen, where
// the program's dialogs open.
void CentreOnScreen(QWidget* window);

// A message box with the program's own (Russian) button texts; returns the button chosen.
QMessageBox::StandardButton ShowMessageBox(QWidget* owner, const QString& text,
                                           const QString& caption, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons);

// Open and save file dialogs. Filter uses the "Description|pattern|Description|pattern" form.
class TFileDialog {
 public:
  enum Kind { dkOpen, dkSave };
  explicit TFileDialog(Kind kind) : kind_(kind) {}

  QString Title;
  QString Filter = QStringLiteral("Любой файл (*.*)|*.*");
  QString InitialDir = QStringLiteral(".");
  QString DefaultExt;  // without the dot; appended to a chosen name that has none (save)
  bool OverwritePrompt = false;
  bool FileMustExist = true;  // open: only an existing file can be chosen
  // The chosen file as the file system spells it (local 8-bit bytes, not code page 1251),
  // ready for the file functions of the core.
  std::string FileName;

  // Shows the dialog; true and FileName set when the user chose a file.
  bool Execute(QWidget* parent = nullptr);
  // Replaces the dialog for tests: gets the dialog, returns what Execute returns.
  std::function<bool(TFileDialog&)> ExecuteHook;

  // "A (*.x)|*.x" -> "A (*.x)": the filter in the form the Qt file dialog reads.
  static QString QtFilter(const QString& filter);

 private:
  Kind kind_;
};

// The font dialog: every field of a font's properties (family, size, style, colour, character
// set). Execute is in font_dialog.cpp.
class TFontDialog {
 public:
  TFontProps Font;
  bool Execute(QWidget* parent = nullptr);
  std::function<bool(TFontDialog&)> ExecuteHook;
};

class TColorDialog {
 public:
  TColor Color = 0xFFFFFF;  // a system colour is shown as the palette colour standing in for it
  bool Execute(QWidget* parent = nullptr);
  std::function<bool(TColorDialog&)> ExecuteHook;
};

// Non-modal find and replace dialog: a find text and a replace text (up to 255 characters each,
// both empty at start) and the buttons find next, replace, replace all and cancel. It only
// collects the texts and reports the buttons; what they do belongs to the main window. Execute
// shows it, or only brings it to the front when it is open already; closing only hides it, so
// its texts last for the life of the program. Characters that have no byte cannot be typed into
// either field (platform/qt/code_page_edit.h).
class TReplaceDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxTextLength = 255;
  explicit TReplaceDialog(QWidget* parent = nullptr);

  QString FindText() const;
  QString ReplaceText() const;
  // The mode the texts are typed in: that of the selected node's source, asked at each change
  // (code page 1251 when unset).
  std::function<TTextMode()> TypedMode;
  void SetFindText(const QString& text);
  void SetReplaceText(const QString& text);
  // True when the last OnReplace came from the replace-all button.
  bool ReplaceAll() const { return replaceAll_; }
  void Execute();

 signals:
  // The find-next button.
  void OnFind();
  // The replace and the replace-all buttons.
  void OnReplace();

 private:
  QLineEdit* find_;
  QLineEdit* replace_;
  bool replaceAll_ = false;
};
