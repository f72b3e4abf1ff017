/*
 * Shows a font's properties in a window around Qt's font chooser and turns the choice back into
 * properties. TFontDialog::Execute() opens the window and replaces Font only when it is accepted.
 * The constructor fills the widgets from the given font and then notes what the chooser really
 * shows; Result() starts from the original and takes family, size and style only where they differ
 * from those notes. The colour goes its own way: SetColor() and ColorChosen() keep colorIndex_ at
 * the colour that counts, and Result() reads it there.
 */
#include "platform/qt/font_dialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>
#include <optional>

#include "platform/qt/dialogs.h"
#include "platform/qt/qt_look.h"
#include "platform/qt/qt_text.h"
#include "platform/view_values.h"

namespace {

// Captions of the named colours, in the order of ColorNames(); "clNone" is not offered.
const char* const kColorCaptions[] = {
    "Черный",
    "Бордовый",
    "Зеленый",
    "Оливковый",
    "Темно-синий",
    "Фиолетовый",
    "Сине-зеленый",
    "Серый",
    "Серебристый",
    "Красный",
    "Ярко-зеленый",
    "Желтый",
    "Синий",
    "Фуксия",
    "Голубой",
    "Белый",
    "Полоса прокрутки",
    "Рабочий стол",
    "Заголовок активного окна",
    "Заголовок неактивного окна",
    "Меню",
    "Фон окна",
    "Рамка окна",
    "Текст меню",
    "Текст окна",
    "Текст заголовка",
    "Граница активного окна",
    "Граница неактивного окна",
    "Рабочая область приложения",
    "Выделение",
    "Выделенный текст",
    "Поверхность кнопки",
    "Тень кнопки",
    "Недоступный текст",
    "Текст кнопки",
    "Текст неактивного заголовка",
    "Подсветка кнопки",
    "Темная тень объемных элементов",
    "Светлая грань объемных элементов",
    "Текст подсказки",
    "Фон подсказки",
};

// Captions of the named character sets by value.
const std::pair<int32_t, const char*> kCharsetCaptions[] = {
    {0, "Западноевропейский"},
    {1, "По умолчанию"},
    {2, "Символьный"},
    {77, "Macintosh"},
    {128, "Японский"},
    {129, "Корейский"},
    {130, "Корейский (Johab)"},
    {134, "Китайский упрощенный"},
    {136, "Китайский традиционный"},
    {161, "Греческий"},
    {162, "Турецкий"},
    {177, "Иврит"},
    {178, "Арабский"},
    {186, "Балтийский"},
    {204, "Кириллица"},
    {222, "Тайский"},
    {238, "Центральноевропейский"},
    {255, "OEM"},
};

QIcon Swatch(std::optional<TColor> color) {
  QPixmap p(24, 14);
  p.fill(Qt::transparent);
  if (!color) return QIcon(p);  // keeps the caption in line with those that have a swatch
  p.fill(TColorToQColor(*color, QGuiApplication::palette()));
  QPainter painter(&p);
  painter.setPen(Qt::darkGray);
  // A one-pixel pen covers one pixel more than the rectangle's size, so 23 by 13 just fills the 24
  // by 14 pixmap; the full rect would lose its right and bottom edges.
  painter.drawRect(p.rect().adjusted(0, 0, -1, -1));
  return QIcon(p);
}

uint8_t StyleOf(const QFont& f) {
  return static_cast<uint8_t>((f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) |
                              (f.underline() ? fsUnderline : 0) |
                              (f.strikeOut() ? fsStrikeOut : 0));
}

// An item without data reads as 0: "Другой…" has none until SetColor() stores a colour in it.
TColor ColorAt(const QComboBox* box, int index) {
  return box->itemData(index).toUInt();
}

// Qt's font chooser as a part of our window: Escape and Enter belong to the window around it,
// which must not lose the chooser to its own reject().
class TEmbeddedFontChooser : public QFontDialog {
 public:
  explicit TEmbeddedFontChooser(QWidget* parent) : QFontDialog(parent) {
    // A native dialog could not be embedded as a child widget, and the constructor of the window
    // below also needs this one's layout() for its margins.
    setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    setWindowFlags(Qt::Widget);
    setSizeGripEnabled(false);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      // An ignored key event goes on to the parent, where QDialog presses the default button or
      // rejects.
      e->ignore();
      return;
    }
    QFontDialog::keyPressEvent(e);
  }
  // QDialog's accept() and reject() both end in done(), which would hide the chooser inside the
  // open window.
  void done(int) override {}
};

}  // namespace

TFontDialogWindow::TFontDialogWindow(const TFontProps& font, int ppi, QWidget* parent)
    : QDialog(parent), original_(font), ppi_(ppi > 0 ? ppi : 96) {
  setObjectName(QStringLiteral("FontDialog1"));
  setWindowTitle(QStringLiteral("Шрифт"));
  PickColor = [this](TColor& color) {
    QColor c = QColorDialog::getColor(TColorToQColor(color, QGuiApplication::palette()), this,
                                      QStringLiteral("Цвет шрифта"));
    // A cancelled colour dialog returns an invalid colour; the caller's colour stays untouched
    // then.
    if (!c.isValid()) return false;
    color = QColorToTColor(c);
    return true;
  };

  FontChooser = new TEmbeddedFontChooser(this);
  QFont shown = TFontPropsToQFont(font);
  // The installed family that stands in for the named one, so that the list shows a choice.
  shown.setFamily(QFontInfo(shown).family());
  int points = FontHeightToPoints(font.Height, ppi_);
  // Qt does not accept a point size of zero or less, so the application's own size is shown then.
  shown.setPointSize(points > 0 ? points : QGuiApplication::font().pointSize());
  // The chooser looks its style up by a name that Qt's translations change ("Bold" becomes
  // "Жирный"): name the family's own style that has the weight and slant wanted.
  for (const QString& style : QFontDatabase::styles(shown.family())) {
    const QFont candidate = QFontDatabase::font(shown.family(), style, shown.pointSize());
    if (candidate.bold() == shown.bold() && candidate.italic() == shown.italic()) {
      // The first match is enough: several styles can share both flags, as Light and Regular do,
      // being neither bold nor italic.
      shown.setStyleName(style);
      break;
    }
  }
  FontChooser->setCurrentFont(shown);
  // Read back from the chooser, not from shown: it may settle on another family, size or style,
  // and Result() would take that difference for a change by the user.
  const QFont first = FontChooser->currentFont();
  shownFamily_ = first.family();
  shownPoints_ = first.pointSize();
  shownStyle_ = StyleOf(first);

  ColorBox = new QComboBox(this);
  ColorBox->setObjectName(QStringLiteral("ColorBox"));
  ColorBox->setMaxVisibleItems(16);
  auto names = ColorNames();
  // Captions and names are paired by index alone, so a change of order in either list would give
  // colours the wrong caption.
  for (size_t i = 0; i < std::size(kColorCaptions) && i < names.size(); ++i)
    ColorBox->addItem(Swatch(names[i].Value), QString::fromUtf8(kColorCaptions[i]),
                      QVariant::fromValue(uint(names[i].Value)));
  // Has to stay the last item and be there before SetColor() runs: SetColor() and ColorChosen()
  // both find it as count() - 1.
  ColorBox->addItem(Swatch(std::nullopt), QStringLiteral("Другой…"));
  SetColor(font.Color);
  // activated comes only from the user's choice, so the setCurrentIndex() calls in SetColor() and
  // ColorChosen() do not lead back here.
  connect(ColorBox, &QComboBox::activated, this, &TFontDialogWindow::ColorChosen);

  CharsetBox = new QComboBox(this);
  CharsetBox->setObjectName(QStringLiteral("CharsetBox"));
  CharsetBox->setMaxVisibleItems(18);
  for (const auto& [value, caption] : kCharsetCaptions)
    CharsetBox->addItem(QString::fromUtf8(caption), QVariant::fromValue(int(value)));
  int charset = CharsetBox->findData(QVariant::fromValue(int(font.Charset)));
  if (charset < 0) {
    // A set without a name (from an image file) stays choosable as it is.
    CharsetBox->addItem(QStringLiteral("Набор %1").arg(font.Charset),
                        QVariant::fromValue(int(font.Charset)));
    charset = CharsetBox->count() - 1;
  }
  CharsetBox->setCurrentIndex(charset);

  auto* colorLabel = new QLabel(QStringLiteral("&Цвет:"), this);
  colorLabel->setBuddy(ColorBox);
  auto* charsetLabel = new QLabel(QStringLiteral("Набор си&мволов:"), this);
  charsetLabel->setBuddy(CharsetBox);
  auto* extra = new QGridLayout;
  extra->addWidget(colorLabel, 0, 0);
  extra->addWidget(ColorBox, 0, 1);
  extra->addWidget(charsetLabel, 1, 0);
  extra->addWidget(CharsetBox, 1, 1);
  extra->setColumnStretch(2, 1);

  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
  // Without autoDefault, Cancel does not become the default button when it gets the focus, so
  // Enter stays with OK.
  CancelButton->setAutoDefault(false);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);

  // The chooser brings its own margins; the rows below line up with its contents.
  const QMargins m = FontChooser->layout()->contentsMargins();
  auto* below = new QVBoxLayout;
  below->setContentsMargins(m.left(), 0, m.right(), m.bottom());
  below->addLayout(extra);
  below->addLayout(buttons);
  auto* whole = new QVBoxLayout(this);
  whole->setContentsMargins(0, 0, 0, 0);
  whole->addWidget(FontChooser);
  whole->addLayout(below);
}

void TFontDialogWindow::SetColor(TColor color) {
  // The last item is left out of the search, as it may still hold an earlier colour of the user's;
  // a colour that no named item has overwrites it.
  const int own = ColorBox->count() - 1;
  int index = -1;
  for (int i = 0; i < own && index < 0; ++i)
    if (ColorAt(ColorBox, i) == color) index = i;
  if (index < 0) {
    ColorBox->setItemData(own, QVariant::fromValue(uint(color)));
    ColorBox->setItemIcon(own, Swatch(color));
    index = own;
  }
  ColorBox->setCurrentIndex(index);
  colorIndex_ = index;
}

// By now the box already stands on the chosen item. For "Другой…" colorIndex_ therefore still
// tells the colour before it, which is the start for PickColor and the item to return to when
// nothing is picked.
void TFontDialogWindow::ColorChosen(int index) {
  if (index != ColorBox->count() - 1) {
    colorIndex_ = index;
    return;
  }
  // The user's own colour, starting from the one chosen so far.
  TColor color =
      QColorToTColor(TColorToQColor(ColorAt(ColorBox, colorIndex_), QGuiApplication::palette()));
  if (PickColor && PickColor(color))
    SetColor(color);
  else
    ColorBox->setCurrentIndex(colorIndex_);
}

TFontProps TFontDialogWindow::Result() const {
  TFontProps r = original_;
  const QFont f = FontChooser->currentFont();
  if (f.family() != shownFamily_) {
    r.Name = ToBytes(f.family());
    r.Pitch =
        QFontDatabase::isFixedPitch(f.family()) ? TFontPitch::fpFixed : TFontPitch::fpVariable;
  }
  // A point is about 1.33 pixels at 96 pixels per inch, so converting an untouched size back could
  // shift the height. pointSize() is -1 for a font sized in pixels.
  if (f.pointSize() != shownPoints_ && f.pointSize() > 0)
    r.Height = PointsToFontHeight(f.pointSize(), ppi_);
  const uint8_t style = StyleOf(f);
  // Only the bits the user switched are taken over. Example: the font is bold italic, but the
  // family has no italic, so shownStyle_ is bold. If the user adds underline, changed holds
  // underline alone, and the result is bold, italic and underlined.
  const uint8_t changed = style ^ shownStyle_;
  r.Style = static_cast<uint8_t>((r.Style & ~changed) | (style & changed));
  // Not currentIndex(): while the colour dialog is open, the box already shows "Другой…" although
  // no colour has been accepted for it.
  r.Color = ColorAt(ColorBox, colorIndex_);
  r.Charset = CharsetBox->currentData().toInt();
  return r;
}

bool TFontDialog::Execute(QWidget* parent) {
  // A set hook replaces the window altogether; it gets the dialog itself and its answer is
  // returned as it is.
  if (ExecuteHook) return ExecuteHook(*this);
  const int ppi = parent ? parent->logicalDpiY() : 96;
  TFontDialogWindow window(Font, ppi, parent);
  if (window.exec() != QDialog::Accepted) return false;
  Font = window.Result();
  return true;
}
