#include "platform/shown_text.h"

#include <gtest/gtest.h>

namespace {
struct TCase {
  const char* Name;
  std::string Bytes;
  TTextMode Mode;
  std::u16string Shown;
  std::string Marks;  // one per UTF-16 unit: 'x' for an invalid byte, '.' otherwise
};

std::string MarksOf(const std::vector<bool>& invalid) {
  std::string s;
  for (bool b : invalid) s.push_back(b ? 'x' : '.');
  return s;
}
}  // namespace

TEST(ShownText, TextsInBothModes) {
  const std::string privet = "\xD0\xBF\xD1\x80\xD0\xB8";  // "при" in UTF-8
  const std::string cp = "\xEF\xF0\xE8";                  // "при" in code page 1251
  const std::string emoji = "\xF0\x9F\x98\x80";           // U+1F600
  const TCase cases[] = {
      {"ascii 1251", "a+b", TTextMode::Cp1251, u"a+b", "..."},
      {"ascii utf8", "a+b", TTextMode::Utf8, u"a+b", "..."},
      {"utf8 text in 1251", privet, TTextMode::Cp1251, u"РїСЂРё", "......"},
      {"utf8 text in utf8", "// " + privet, TTextMode::Utf8, u"// при", "......"},
      {"1251 text in 1251", cp, TTextMode::Cp1251, u"при", "..."},
      {"1251 text in utf8", cp, TTextMode::Utf8, u"при", "xxx"},
      {"stray continuation",
       "a\x80"
       "b",
       TTextMode::Utf8, u"aЂb", ".x."},
      {"truncated at end", "a\xD0", TTextMode::Utf8, u"aР", ".x"},
      {"truncated before ascii",
       "\xE2\x82"
       "z",
       TTextMode::Utf8, u"в‚z", "xx."},
      {"overlong slash", "\xC0\xAF", TTextMode::Utf8, u"АЇ", "xx"},
      {"surrogate encoded", "\xED\xA0\x80", TTextMode::Utf8, u"н\u00A0Ђ", "xxx"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", TTextMode::Utf8, u"фђЂЂ", "xxxx"},
      {"4-byte in utf8", "<" + emoji + ">", TTextMode::Utf8, u"<\U0001F600>", "...."},
      {"4-byte in 1251", emoji, TTextMode::Cp1251, u"рџ\u0098Ђ", "...."},
      {"4-byte cut short", emoji.substr(0, 3) + "!", TTextMode::Utf8, u"рџ\u0098!", "xxx."},
      {"empty", "", TTextMode::Utf8, u"", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<bool> invalid;
    std::vector<uint32_t> unitAt;
    std::u16string shown = BytesToDisplay(c.Bytes, c.Mode, &invalid, &unitAt);
    EXPECT_TRUE(shown == c.Shown);
    EXPECT_EQ(MarksOf(invalid), c.Marks);
    ASSERT_EQ(unitAt.size(), c.Bytes.size() + 1);
    EXPECT_EQ(unitAt.back(), shown.size());
    EXPECT_TRUE(BytesToDisplay(c.Bytes, c.Mode) == shown);
    // Shown text that holds no invalid byte types back to the very same bytes.
    std::string back;
    ASSERT_TRUE(DisplayToBytes(shown, c.Mode, back));
    if (c.Marks.find('x') == std::string::npos) {
      EXPECT_EQ(back, c.Bytes);
    }
  }
}

TEST(ShownText, PieceBoundariesNeverSplitACharacter) {
  // "aп😀" : a at 0, п at 1..2, the 4-byte character at 3..6 (two UTF-16 units).
  std::string bytes = "a\xD0\xBF\xF0\x9F\x98\x80";
  std::vector<uint32_t> unitAt;
  std::u16string shown = BytesToDisplay(bytes, TTextMode::Utf8, nullptr, &unitAt);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(unitAt, (std::vector<uint32_t>{0, 1, 2, 2, 4, 4, 4, 4}));
  // Every cut gives whole characters: no piece starts at a low surrogate.
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    uint32_t u = unitAt[cut];
    EXPECT_FALSE(u < shown.size() && shown[u] >= 0xDC00 && shown[u] < 0xE000) << cut;
  }
}

TEST(ShownText, TypingTurnsCharactersIntoBytesOfTheMode) {
  std::string out;
  ASSERT_TRUE(DisplayToBytes(u"Жы", TTextMode::Utf8, out));
  EXPECT_EQ(out, "\xD0\x96\xD1\x8B");
  ASSERT_TRUE(DisplayToBytes(u"Жы", TTextMode::Cp1251, out));
  EXPECT_EQ(out, "\xC6\xFB");
  // Chinese has bytes in UTF-8 only; half of a surrogate pair has none in either.
  EXPECT_EQ(FirstUnitWithoutBytes(u"ab中", TTextMode::Cp1251), 2u);
  EXPECT_EQ(FirstUnitWithoutBytes(u"ab中\U0001F600", TTextMode::Utf8), std::u16string_view::npos);
  std::u16string lone = u"x";
  lone.push_back(char16_t(0xD83D));
  EXPECT_EQ(FirstUnitWithoutBytes(lone, TTextMode::Utf8), 1u);
  EXPECT_FALSE(DisplayToBytes(lone, TTextMode::Utf8, out));
}

// What the tree shows of a long text: a bounded beginning that ends at a whole character of the
// mode and never inside an escape.
TEST(ShownText, ShownPartEndsAtAWholeCharacter) {
  const std::string privet = "ab\xD0\xBF\xD1\x80\xD0\xB8";  // "ab" and "при" in UTF-8
  const struct {
    std::string Bytes;
    TTextMode Mode;
    size_t Most;
    std::string Part;
  } cases[] = {
      {"abc", TTextMode::Utf8, 3, "abc"},
      {"abcdef", TTextMode::Cp1251, 4, "abcd"},
      {privet, TTextMode::Utf8, 3, "ab"},
      {privet, TTextMode::Utf8, 4, "ab\xD0\xBF"},
      {privet, TTextMode::Cp1251, 3, "ab\xD0"},
      {"a\xF0\x9F\x98\x80z", TTextMode::Utf8, 4, "a"},
      {"a\x80\x80\x80\x80\x80", TTextMode::Utf8, 3, "a\x80\x80"},  // invalid bytes show singly
      {"a\xD0\xD0z", TTextMode::Utf8, 2, "a\xD0"},
      {"ab\\x0Acd", TTextMode::Cp1251, 3, "ab"},
      {"ab\\x0Acd", TTextMode::Utf8, 5, "ab"},
      {"ab\\x0Acd", TTextMode::Cp1251, 6, "ab\\x0A"},
      {"a\\\\b", TTextMode::Cp1251, 2, "a"},
      {"a\\\\b", TTextMode::Cp1251, 3, "a\\\\"},
      {"\\\\\\x41", TTextMode::Cp1251, 4, "\\\\"},
      {"\\\\\\\\x41", TTextMode::Cp1251, 5, "\\\\\\\\x"},  // two escaped backslashes, then text
      {"ab\\q", TTextMode::Cp1251, 3, "ab\\"},             // a lone backslash is one character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes + " / " + std::to_string(c.Most));
    EXPECT_EQ(ShownPart(c.Bytes, c.Mode, c.Most), c.Part);
  }
  const std::string huge(3 * kShownTextBytes, 'a');
  EXPECT_EQ(ShownPart(huge, TTextMode::Utf8).size(), kShownTextBytes);
  EXPECT_EQ(ShownPart(std::string_view(huge).substr(0, 5), TTextMode::Cp1251), "aaaaa");
}
