#include "platform/qt/qt_look.h"

#include <QFontDatabase>
#include <cstdlib>

#include "platform/qt/qt_text.h"

namespace {

// Palette roles standing in for the system colour indexes 0 to 30.
struct TSysColor {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};
constexpr TSysColor kSysColors[] = {
    {QPalette::Active, QPalette::Button},             // 0 scroll bar
    {QPalette::Active, QPalette::Dark},               // 1 desktop
    {QPalette::Active, QPalette::Highlight},          // 2 active caption
    {QPalette::Inactive, QPalette::Highlight},        // 3 inactive caption
    {QPalette::Active, QPalette::Window},             // 4 menu
    {QPalette::Active, QPalette::Base},               // 5 window
    {QPalette::Active, QPalette::Shadow},             // 6 window frame
    {QPalette::Active, QPalette::WindowText},         // 7 menu text
    {QPalette::Active, QPalette::Text},               // 8 window text
    {QPalette::Active, QPalette::HighlightedText},    // 9 caption text
    {QPalette::Active, QPalette::Window},             // 10 active border
    {QPalette::Inactive, QPalette::Window},           // 11 inactive border
    {QPalette::Active, QPalette::Dark},               // 12 application workspace
    {QPalette::Active, QPalette::Highlight},          // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},    // 14 highlighted text
    {QPalette::Active, QPalette::Button},             // 15 button face
    {QPalette::Active, QPalette::Dark},               // 16 button shadow
    {QPalette::Disabled, QPalette::Text},             // 17 grey text
    {QPalette::Active, QPalette::ButtonText},         // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText},  // 19 inactive caption text
    {QPalette::Active, QPalette::Light},              // 20 button highlight
    {QPalette::Active, QPalette::Shadow},             // 21 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},           // 22 3-D light
    {QPalette::Active, QPalette::ToolTipText},        // 23 tooltip text
    {QPalette::Active, QPalette::ToolTipBase},        // 24 tooltip background
    {QPalette::Active, QPalette::Window},             // 25 unused
    {QPalette::Active, QPalette::Link},               // 26 hot-tracked item
    {QPalette::Active, QPalette::Highlight},          // 27 active caption gradient
    {QPalette::Inactive, QPalette::Highlight},        // 28 inactive caption gradient
    {QPalette::Active, QPalette::Highlight},          // 29 menu highlight
    {QPalette::Active, QPalette::Window},             // 30 menu bar
};

}  // namespace

QColor TColorToQColor(TColor color, const QPalette& palette) {
  if (color & 0x80000000u) {
    uint32_t index = color & 0xFF;
    if (index >= std::size(kSysColors)) index = 5;
    return palette.color(kSysColors[index].group, kSysColors[index].role);
  }
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor QColorToTColor(const QColor& color) {
  QColor c = color.toRgb();
  return static_cast<TColor>(c.red()) | static_cast<TColor>(c.green()) << 8 |
         static_cast<TColor>(c.blue()) << 16;
}

namespace {

// The system's fixed font when it names a real family, else the first fixed-pitch family
// installed; a generic alias such as "monospace" is not resolved the same way everywhere.
QString ClosestMonospaceFamily() {
  QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  if (QFontDatabase::hasFamily(family) && QFontDatabase::isFixedPitch(family)) return family;
  for (const QString& f : QFontDatabase::families())
    if (QFontDatabase::isFixedPitch(f) && !QFontDatabase::isPrivateFamily(f)) return f;
  return family;
}

}  // namespace

QFont TFontPropsToQFont(const TFontProps& props) {
  QString family = ToQString(props.Name);
  bool fixed = props.Pitch == TFontPitch::fpFixed;
  if (fixed && !QFontDatabase::hasFamily(family)) family = ClosestMonospaceFamily();
  QFont f(family);
  if (props.Height != 0) f.setPixelSize(std::abs(props.Height));
  f.setBold(props.Style & fsBold);
  f.setItalic(props.Style & fsItalic);
  f.setUnderline(props.Style & fsUnderline);
  f.setStrikeOut(props.Style & fsStrikeOut);
  f.setFixedPitch(fixed);
  if (fixed) f.setStyleHint(QFont::Monospace);
  return f;
}
