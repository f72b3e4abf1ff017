/*
 * These tests check the name tables in both directions against each other, then the two font
 * conversions against worked values and each other. The table loops go through the public spans,
 * so an added entry is checked for uniqueness and round trip without a new line here, but the
 * expected table sizes must be changed with it.
 */
#include "platform/view_values.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ViewValues, ColourNamesRoundTripAndAreUnique) {
  std::set<TColor> values;
  std::set<std::string> names;
  for (const TColorName& c : ColorNames()) {
    // insert reports false for a value already present. A duplicate would matter because the
    // lookup stops at the first match and could never return the later name.
    EXPECT_TRUE(values.insert(c.Value).second) << c.Name;
    EXPECT_TRUE(names.insert(std::string(c.Name)).second) << c.Name;
    EXPECT_EQ(ColorToIdent(c.Value), c.Name);
    TColor back = 0;
    EXPECT_TRUE(IdentToColor(c.Name, back));
    EXPECT_EQ(back, c.Value);
  }
  EXPECT_EQ(ColorNames().size(), 16u + 25u + 1u);
  EXPECT_EQ(ColorToIdent(0xFFFFFF), "clWhite");
  EXPECT_EQ(ColorToIdent(clWindow), "clWindow");
  EXPECT_EQ(ColorToIdent(clWindowText), "clWindowText");
  // 0x18 is 24, the last system index; 0x80000019 below is the first one without a name.
  EXPECT_EQ(ColorToIdent(0x80000018), "clInfoBk");
  EXPECT_EQ(ColorToIdent(0x1FFFFFFF), "clNone");
  EXPECT_EQ(ColorToIdent(0x00FF8000), "") << "an unnamed colour";
  EXPECT_EQ(ColorToIdent(0x80000019), "") << "past the last system colour";
}

TEST(ViewValues, IdentifiersIgnoreLetterCaseOnly) {
  TColor c = 7;
  EXPECT_TRUE(IdentToColor("CLWHITE", c));
  EXPECT_EQ(c, 0xFFFFFFu);
  EXPECT_TRUE(IdentToColor("cl3ddkshadow", c));
  EXPECT_EQ(c, 0x80000015u);
  // 7 is no colour in the table, so a failed lookup that wrote to c would show.
  c = 7;
  // Only a match over the full length counts: one letter short, one too many, a missing prefix and
  // a trailing space all fail.
  for (const char* bad : {"", "clWhit", "clWhitee", "White", "clWhite "})
    EXPECT_FALSE(IdentToColor(bad, c)) << bad;
  EXPECT_EQ(c, 7u) << "untouched by an unknown name";

  int32_t cs = -1;
  EXPECT_TRUE(IdentToCharset("russian_charset", cs));
  EXPECT_EQ(cs, 204);
  // cs still holds 204 from the lookup before, which shows that a failure leaves it alone.
  EXPECT_FALSE(IdentToCharset("RUSSIAN", cs));
  EXPECT_EQ(cs, 204);
  EXPECT_EQ(CharsetToIdent(204), "RUSSIAN_CHARSET");
  EXPECT_EQ(CharsetToIdent(255), "OEM_CHARSET");
  EXPECT_EQ(CharsetToIdent(203), "");
  EXPECT_EQ(CharsetNames().size(), 18u);
  std::set<int32_t> values;
  for (const TCharsetName& n : CharsetNames()) {
    EXPECT_TRUE(values.insert(n.Value).second) << n.Name;
    EXPECT_EQ(CharsetToIdent(n.Value), n.Name);
  }
}

TEST(ViewValues, FontHeightsAndPoints) {
  // Both tables use this column order, but the roles swap: the first takes height as input and
  // expects points, the second takes points and expects height.
  struct Row {
    int32_t height, ppi, points;
  };
  // Points of a height: |h| × 72 / ppi, rounded half away from zero.
  for (Row r : std::initializer_list<Row>{{-19, 96, 14},
                                          {19, 96, 14},
                                          {-16, 96, 12},
                                          {-11, 96, 8},
                                          {-19, 120, 11},
                                          {-1, 96, 1},
                                          {0, 96, 0},
                                          {-19, 0, 14},
                                          {-19, -5, 14},
                                          {INT32_MIN, 1, 1'000'000}})
    EXPECT_EQ(FontHeightToPoints(r.height, r.ppi), r.points) << r.height << " at " << r.ppi;
  // Heights of points: -(p × ppi / 72), rounded the same way.
  for (Row r : std::initializer_list<Row>{{-19, 96, 14},
                                          {-16, 96, 12},
                                          {-11, 96, 8},
                                          {-13, 96, 10},
                                          {-18, 120, 11},
                                          {0, 96, 0},
                                          {-19, 0, 14},
                                          {-1'000'000, 96, INT32_MAX}})
    EXPECT_EQ(PointsToFontHeight(r.points, r.ppi), r.height) << r.points << " at " << r.ppi;
  // A size shown and confirmed unchanged gives the height back, for the sizes the dialog lists.
  for (int32_t h = -1; h >= -200; --h) {
    // The comparison is in points, because several heights can share one size: -14 reads as 11
    // points, 11 points give -15, and -15 reads as 11 again. At 96 a rounding error of half a
    // pixel is only 0.375 point, too little to change the size.
    int32_t p = FontHeightToPoints(h, 96);
    EXPECT_EQ(FontHeightToPoints(PointsToFontHeight(p, 96), 96), p) << h;
  }
}

}  // namespace
