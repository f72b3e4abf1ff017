/*
 * Checks that code page 1251 converts all 256 bytes both ways without loss and refuses a character
 * it does not have.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

TEST(CodePage, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string back;
  ASSERT_TRUE(Utf16ToCp1251(Cp1251ToUtf16(all), back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(Cp1251ToUnicode(0xC0), u'\u0410');  // А
  EXPECT_EQ(Cp1251ToUnicode(0x98), u'\u0098');
  uint8_t out;
  EXPECT_FALSE(UnicodeToCp1251(u'\u4E2D', out));
}
