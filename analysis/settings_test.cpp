#include "analysis/settings.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadHexSetting, Entries) {
  const struct {
    std::string entry;
    std::string bytes;
  } cases[] = {
      {"2009", " \t"},
      {"0D0A", "\r\n"},
      {"0d0a", "\r\n"},
      {"9", "\x09"},
      {"2", "\x02"},
      {"1A2", "\x1a\x02"},
      {"", ""},
      {"0D 0A", std::string("\r\0\0", 3)},  // decoding ends at the blank; the length still counts
      {"1z23", "\x01\x23"},
      {"zz", std::string("\0", 1)},
      {"ff00", std::string("\xff\0", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadHexSetting(c.entry), c.bytes) << c.entry;
}

TEST(ReadHexSetting, EntryLongerThanTheHelpersCount) {
  std::string entry;
  for (int i = 0; i < 40000; ++i) entry += "0A";
  std::string bytes = ReadHexSetting(entry);
  ASSERT_EQ(bytes.size(), 40000u);
  EXPECT_EQ(bytes, std::string(40000, '\n'));
}

}  // namespace
