/*
 * Checks the scale arithmetic at its edges: truncation, clamping, NaN and the percent round trip.
 * The expected values depend on 0.8f being slightly above 0.8, and on products being truncated in
 * one place but rounded to nearest in another.
 */
#include "view/text_scale.h"

#include <gtest/gtest.h>

#include <cmath>

// -19 × 0.29 is about -5.51, so -5 tells truncation from flooring or rounding, which would both
// give -6. The 1e30 case must stop at the clamp.
TEST(TextScale, FontHeightRoundsTowardZero) {
  struct {
    int32_t height;
    float scale;
    int32_t expected;
  } cases[] = {
      {-19, 0.8f, -15}, {-19, 1.0f, -19}, {-19, 0.01f, 0},     {19, 0.8f, 15},
      {-20, 0.5f, -10}, {-19, 0.29f, -5}, {-19, 1e30f, -4096}, {-19, NAN, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaledFontHeight(c.height, c.scale), c.expected) << c.height << " " << c.scale;
}

TEST(TextScale, ScaledTextHangsFromAMovedTop) {
  // 0.8 as a 32-bit float is a little above 0.8, so 20 × (1 - 0.8) × 0.5 falls just short of 2.
  EXPECT_EQ(ScaledTextTop(1, 21, 0.8f), 2);
  // Half of the 10 pixels taken off is 5, added to 101.
  EXPECT_EQ(ScaledTextTop(101, 121, 0.5f), 106);
  EXPECT_EQ(ScaledTextTop(0, 21, 0.01f), 10);  // 21 × 0.99 × 0.5 = 10.39...
  EXPECT_TRUE(ShrinksText(0.8f));
  EXPECT_FALSE(ShrinksText(1.0f));
  EXPECT_FALSE(ShrinksText(0.0f));
  EXPECT_FALSE(ShrinksText(-0.5f));
}

TEST(TextScale, PercentOfTheIndentsDialog) {
  EXPECT_EQ(TextScalePercent(0.8f), 80) << "the start scale, a little above 0.8";
  EXPECT_EQ(TextScaleFromPercent(100), 1.0f) << "exactly, so nothing is cleared before drawing";
  EXPECT_FALSE(ShrinksText(TextScaleFromPercent(100)));
  EXPECT_EQ(TextScaleFromPercent(80), 0.8f);
  // Every height the dialog offers comes back as set, and as the float nearest to it.
  for (int32_t p = 1; p <= 100; ++p) {
    // The percent survives because rounding to nearest absorbs the float's error; truncation could
    // lose one whenever the float falls just below its decimal value.
    float s = TextScaleFromPercent(p);
    EXPECT_EQ(s, static_cast<float>(p / 100.0)) << p;
    EXPECT_EQ(TextScalePercent(s), p) << p;
    EXPECT_EQ(ShrinksText(s), p < 100) << p;
  }
  EXPECT_EQ(TextScalePercent(0.805f), 81) << "rounded to the nearest";
  EXPECT_EQ(TextScalePercent(0.0f), 0);
  EXPECT_EQ(TextScalePercent(-0.3f), -30);
  EXPECT_EQ(TextScalePercent(NAN), 0);
  EXPECT_EQ(TextScalePercent(1e30f), 1'000'000);
}
