#include "analysis/node_codec.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct CodecCase {
  std::string in;
  bool load;
  unsigned steps;
  std::string out;
};

TEST(NodeCodec, Cases) {
  const CodecCase cases[] = {
      {"\ta\tb\t", true, ctEscape | ctTrim, "a\\x09b"},
      {" \t a b \t ", true, ctTrim, "a b"},
      {"\\", true, ctEscape, "\\\\"},
      {std::string("a\0b", 3), true, ctEscape, "a\\x00b"},
      {"\x1b\x7f\x80\xff", true, ctEscape, "\\x1B\x7f\x80\xff"},
      {"\\\\", false, ctEscape, "\\"},
      {"\\x41", false, ctEscape, "A"},
      {"\\x4", false, ctEscape, "\\x4"},
      {"\\X41", false, ctEscape, "\\X41"},
      {"\\x4G", false, ctEscape, "\\x4G"},
      {"\\x5Cx41", false, ctEscape, "\\x41"},
      {"\\\\x41", false, ctEscape, "\\x41"},
      {"\\\\\\\\", false, ctEscape, "\\\\"},
      {"a\\", false, ctEscape, "a\\"},
      {"\\q", false, ctEscape, "\\q"},
      {"\\x09int\\x09", false, ctEscape | ctTrim, "int"},  // unescape runs before the trim
      {"\\x09int", false, ctTrim, "\\x09int"},
      {"\\x0a", false, ctEscape, "\n"},
      {"", true, ctEscape | ctTrim, ""},
      {"", false, ctEscape | ctTrim, ""},
      {"\t\t", true, ctTrim, ""},
  };
  TSettings settings;
  for (const auto& c : cases) {
    std::string text = c.in;
    ConvertNodeText(text, c.load, c.steps, settings);
    EXPECT_EQ(text, c.out) << "input \"" << c.in << "\" load " << c.load << " steps " << c.steps;
  }
}

// A default view has a null data pointer; none of it may reach memchr/memcpy (a build with
// -fsanitize=undefined reports it there).
TEST(NodeCodec, EmptyViewsWithoutData) {
  const std::string_view none;
  std::string scratch;
  EXPECT_TRUE(UnescapedView(none, scratch).empty());
  EXPECT_TRUE(EscapedView(none, scratch).empty());
  EXPECT_TRUE(TrimmedView(none, " \t").empty());
  EXPECT_EQ(TrimmedView("  ", none), "  ");
  std::string text;
  TrimBytes(text, " \t");
  EXPECT_EQ(text, "");
}

TEST(NodeCodec, TrimSetIsReadAtEveryCall) {
  TSettings settings;
  std::string text = "xx a xx";
  settings.LoadTrimChars = "";  // empty set: no trimming
  ConvertNodeText(text, true, ctTrim, settings);
  EXPECT_EQ(text, "xx a xx");
  settings.LoadTrimChars = "x ";
  ConvertNodeText(text, true, ctTrim, settings);
  EXPECT_EQ(text, "a");
  settings.SaveTrimChars = "ba";
  text = "abXab";
  ConvertNodeText(text, false, ctTrim, settings);
  EXPECT_EQ(text, "X");
}

// Sets of one, two and more bytes take different paths.
TEST(NodeCodec, TrimmedViewCutsTheEdgesOnly) {
  const struct {
    std::string in, set, out;
  } cases[] = {
      {"xxaxbxx", "x", "axb"}, {"xy axb yx", "xy", " axb "}, {" \t\ra \tb\r\t ", " \t\r", "a \tb"},
      {"xxx", "x", ""},        {"abc", "xyz", "abc"},        {"", "x", ""},
      {" a ", "", " a "},
  };
  for (const auto& c : cases) {
    std::string_view kept = TrimmedView(c.in, c.set);
    EXPECT_EQ(kept, c.out) << "input \"" << c.in << "\" set \"" << c.set << "\"";
    if (!kept.empty()) {  // a view of the input, never a copy
      EXPECT_GE(kept.data(), c.in.data());
      EXPECT_LE(kept.data() + kept.size(), c.in.data() + c.in.size());
    }
  }
}

// The scan for bytes to escape goes by blocks of bytes: a byte to escape is found at any place,
// including the last bytes of a text whose length is not a multiple of the block.
TEST(NodeCodec, EscapeFindsTheByteAtEveryPlace) {
  TSettings settings;
  for (size_t len = 1; len <= 40; ++len) {
    for (size_t at = 0; at < len; ++at) {
      for (char c : {'\\', '\x01', '\x1f'}) {
        std::string text(len, ' ');
        text[at] = c;
        std::string want = text.substr(0, at) +
                           (c == '\\' ? "\\\\"
                            : c == 1  ? "\\x01"
                                      : "\\x1F") +
                           text.substr(at + 1);
        ConvertNodeText(text, true, ctEscape, settings);
        ASSERT_EQ(text, want) << "length " << len << " at " << at;
      }
    }
    std::string plain(len, '\x20');  // the lowest byte that stays
    plain.back() = '\x7f';
    std::string kept = plain;
    ConvertNodeText(kept, true, ctEscape, settings);
    EXPECT_EQ(kept, plain);
  }
}

// Escaping on load and unescaping on save gives every byte string back, including backslashes
// next to "x" and hex digits.
TEST(NodeCodec, EscapeThenUnescapeRoundTrips) {
  std::mt19937 random(7);
  const std::string alphabet = "\\x41AfFg\x00\x09\x1f\x7f\xff";
  TSettings settings;
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  std::vector<std::string> samples = {all, "\\x41", "\\\\x", "\\x5C", "x\\", "\\"};
  for (int n = 0; n < 2000; ++n) {
    std::string s(random() % 12, ' ');
    for (char& c : s) c = alphabet[random() % (alphabet.size() + 1)];
    samples.push_back(s);
  }
  for (const auto& s : samples) {
    std::string text = s;
    ConvertNodeText(text, true, ctEscape, settings);
    for (unsigned char c : text) ASSERT_GE(c, 0x20);
    ConvertNodeText(text, false, ctEscape, settings);
    ASSERT_EQ(text, s);
  }
}

}  // namespace
