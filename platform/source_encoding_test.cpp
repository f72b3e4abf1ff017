#include "platform/source_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/menu_entries.h"
#include "platform/tree_nodes.h"

namespace {

TTextMode GuessLines(const std::vector<std::string>& lines) {
  TTextModeGuess guess;
  for (const std::string& line : lines) guess.Feed(line);
  return guess.Mode();
}

const char* Name(TTextMode mode) {
  return mode == TTextMode::Utf8 ? "UTF-8" : "1251";
}

TEST(TextModeGuess, SourcesReadInTheirOwnEncoding) {
  const TTextMode cp = TTextMode::Cp1251, utf8 = TTextMode::Utf8;
  const struct {
    const char* What;
    std::vector<std::string> Lines;
    TTextMode Mode;
  } cases[] = {
      {"ASCII reads the same either way", {"int x;", "", "return 0;"}, cp},
      {"no lines", {}, cp},
      {"1251 Cyrillic", {"// \xEF\xF0\xE8\xE2\xE5\xF2", "x = 1;"}, cp},
      {"UTF-8 Cyrillic", {"x = 1;", "// \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"}, utf8},
      {"UTF-8 CJK", {"s = \"\xE4\xB8\xAD\xE6\x96\x87\";"}, utf8},
      {"UTF-8 beyond the basic plane", {"// \xF0\x9F\x98\x80"}, utf8},
      {"UTF-8 byte order mark", {"\xEF\xBB\xBFint x;", "return 0;"}, utf8},
      {"byte order mark after dropped empty lines", {"", "\xEF\xBB\xBFint x;"}, utf8},
      // The mark says UTF-8 whatever follows.
      {"byte order mark and a bad byte", {"\xEF\xBB\xBFx;", "// \xEF\xF0\xE8"}, utf8},
      // One stray byte (here 0xFF inside a UTF-8 word) and the bytes are not UTF-8 at all.
      {"UTF-8 with one bad byte", {"// \xD0\xBF\xD1\x80\xFF\xD0\xB8", "// \xD0\xB2"}, cp},
      {"UTF-8 then a bad byte lines later", {"// \xD0\xBF", "a", "b\xE6"}, cp},
      // A capital letter (0xC2..0xDF) followed by a sign of 0x80..0xBF is a valid two-byte
      // sequence: "20С°" in code page 1251 is D1 B0, U+0470. The guess goes by validity alone,
      // so this reads as UTF-8 until the user switches it; real 1251 prose has lower-case letters
      // (0xE0..0xFF), which never pass.
      {"1251 valid as UTF-8 by chance", {"t = 20; // 20\xD1\xB0"}, utf8},
      // A sequence never runs from one line into the next.
      {"sequence split across lines", {"a\xD0", "\xBF"}, cp},
      {"overlong form", {"\xC0\xAF"}, cp},
      {"surrogate", {"\xED\xA0\x80"}, cp},
      {"cut short at the end", {"ab\xE4\xB8"}, cp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_STREQ(Name(GuessLines(c.Lines)), Name(c.Mode));
  }
}

// ASCII is skipped 16 and 8 bytes at a time: a sequence (or a stray byte) at any offset of a
// long run, and at its very end, is still seen.
TEST(TextModeGuess, SequencesAtEveryOffsetOfAnAsciiRun) {
  for (size_t at = 0; at < 72; ++at) {
    SCOPED_TRACE(at);
    const std::string before(at, 'a'), after(at % 9, 'b');
    EXPECT_EQ(GuessTextMode(before + "\xD0\xBF" + after), TTextMode::Utf8);
    EXPECT_EQ(GuessTextMode(before + "\xD0\xBF" + after + "\xBF"), TTextMode::Cp1251);
    EXPECT_EQ(GuessTextMode(before + "\xD0"), TTextMode::Cp1251);
    EXPECT_EQ(GuessTextMode(before + "\xE6" + after), TTextMode::Cp1251);
  }
}

TEST(SourceTextMode, FileNamesAreUtf8AndLinesTheirSources) {
  TTreeNodes nodes;
  TMenuEntryList sources, marks;
  TTreeNode* a = nodes.AddChild(nullptr, "a.c");
  TTreeNode* b = nodes.AddChild(nullptr, "b.c");
  AddSourceListEntry(sources, a);
  AddSourceListEntry(sources, b);
  TTreeNode* inA = nodes.AddChild(nodes.AddChild(a, "{"), "x");
  TTreeNode* inB = nodes.AddChild(b, "y");
  TTreeNode* markedB = nodes.AddChild(b, "z");
  markedB->SetData(marks.Append("mark"));
  TTreeNode* orphan = nodes.AddChild(nullptr, "no entry");

  EXPECT_EQ(NodeTextMode(a), TTextMode::Utf8);
  EXPECT_EQ(NodeTextMode(inA), TTextMode::Cp1251);
  EXPECT_EQ(NodeTextMode(nullptr), TTextMode::Cp1251);

  ASSERT_TRUE(SetSourceTextMode(nodes, b, TTextMode::Utf8));
  EXPECT_EQ(NodeTextMode(inB), TTextMode::Utf8);
  EXPECT_EQ(markedB->Data()->Mode, TTextMode::Utf8) << "its bookmark's caption follows";
  EXPECT_EQ(NodeTextMode(inA), TTextMode::Cp1251) << "the other source is left alone";
  EXPECT_EQ(a->Data()->Mode, TTextMode::Cp1251);

  EXPECT_FALSE(SetSourceTextMode(nodes, inB, TTextMode::Cp1251)) << "not a source root";
  EXPECT_FALSE(SetSourceTextMode(nodes, orphan, TTextMode::Utf8)) << "no entry";
  EXPECT_EQ(NodeTextMode(inB), TTextMode::Utf8);

  // Moved bytes show in their new source's mode.
  ASSERT_TRUE(nodes.MoveTo(inA, inB));
  EXPECT_EQ(NodeTextMode(inA), TTextMode::Utf8);

  // Deep down a source, found by place rather than by the walk up.
  TTreeNode* deep = a;
  for (int i = 0; i < 100; ++i) deep = nodes.AddChild(deep, "d");
  TTreeNode* deepB = b;
  for (int i = 0; i < 100; ++i) deepB = nodes.AddChild(deepB, "d");
  EXPECT_EQ(NodeTextMode(deep), TTextMode::Cp1251);
  EXPECT_EQ(NodeTextMode(deepB), TTextMode::Utf8);
}

}  // namespace
