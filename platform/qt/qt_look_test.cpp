/*
 * Checks the colour and font conversions, using a palette whose roles hold known colours so that
 * each lookup shows which role it took.
 */
#include "platform/qt/qt_look.h"

#include <gtest/gtest.h>

#include <QFontInfo>

TEST(QtLook, ColoursAreRgbOrSystemColours) {
  QPalette pal;
  pal.setColor(QPalette::Base, QColor(1, 2, 3));
  pal.setColor(QPalette::Text, QColor(4, 5, 6));
  pal.setColor(QPalette::Highlight, QColor(7, 8, 9));
  // Bit 31 selects the palette and the low byte is the index: 0x8000000D takes entry 13,
  // Highlight, while 0x800000FF gives 255, past the table, and falls back to entry 5, Base.
  struct {
    TColor in;
    QColor out;
  } cases[] = {
      {0x000000FF, QColor(255, 0, 0)},
      {0x00FF0000, QColor(0, 0, 255)},
      {0x12345678, QColor(0x78, 0x56, 0x34)},  // high byte ignored
      {clWindow, QColor(1, 2, 3)},
      {clWindowText, QColor(4, 5, 6)},
      {0x8000000D, QColor(7, 8, 9)},
      {0x800000FF, QColor(1, 2, 3)},              // unknown: window
      {0xFF000000, pal.color(QPalette::Button)},  // a negative colour is a system one
  };
  for (const auto& c : cases) EXPECT_EQ(TColorToQColor(c.in, pal), c.out) << std::hex << c.in;
  EXPECT_EQ(QColorToTColor(QColor(0x12, 0x34, 0x56)), 0x00563412u);
}

TEST(QtLook, StartFontIsABoldMonospaceOf19Pixels) {
  QFont f = TFontPropsToQFont(TFontProps{});
  EXPECT_EQ(f.pixelSize(), 19);
  EXPECT_TRUE(f.bold());
  EXPECT_TRUE(QFontInfo(f).fixedPitch()) << f.family().toStdString();
  TFontProps missing;
  // Only the name changes; the fallback to an installed fixed-pitch family depends on the default
  // Pitch being fpFixed.
  missing.Name = "No Such Family Here";
  EXPECT_TRUE(QFontInfo(TFontPropsToQFont(missing)).fixedPitch());
}
