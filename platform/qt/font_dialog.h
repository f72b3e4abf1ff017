// The window of the font dialog (TFontDialog::Execute): Qt's own choice of family, style, size
// and effects, extended by the colour (the named colours and one of the user's own) and the
// character set (the named sets), so that every field of a font's properties can be chosen.
// Sizes are shown in points at the given pixels per inch. A field the user leaves as it was
// shown keeps its exact value, even where the dialog cannot show it exactly (a family that is
// not installed, a height between two point sizes, a style the family lacks).
#pragma once

#include <QDialog>
#include <functional>

#include "platform/tree_nodes.h"

class QComboBox;
class QFontDialog;
class QPushButton;

class TFontDialogWindow : public QDialog {
  Q_OBJECT
 public:
  TFontDialogWindow(const TFontProps& font, int ppi, QWidget* parent = nullptr);

  // The font as the dialog shows it now.
  TFontProps Result() const;

  QFontDialog* FontChooser;  // family, style, size, effects; no buttons of its own
  QComboBox* ColorBox;       // the named colours, then "Другой…" for the user's own colour
  QComboBox* CharsetBox;     // the named character sets (and a set without a name, if given)
  QPushButton* OkButton;
  QPushButton* CancelButton;
  // Asks for the user's own colour, starting from the given one; true when one was chosen.
  // Default: the colour dialog. Replace in tests.
  std::function<bool(TColor& color)> PickColor;

 private:
  void SetColor(TColor color);
  void ColorChosen(int index);

  TFontProps original_;
  int ppi_;
  // What the chooser showed at first: a field still equal to it is not taken from the chooser.
  QString shownFamily_;
  int shownPoints_;
  uint8_t shownStyle_;
  int colorIndex_ = 0;  // the colour item chosen before the last activation
};
