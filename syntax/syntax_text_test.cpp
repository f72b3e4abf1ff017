/*
 * Checks the text form of syntax rules in both directions: parsing text into rules, printing rules
 * as text, and compiling text into the encoded bytes. Table-driven cases pin exact error positions
 * and the rule that each field form yields. A round trip over generated rules then requires that
 * print, parse and encode agree with one another. The last test covers the compile step on top,
 * which reports its outcome as a single status.
 */
#include "syntax/syntax_text.h"

#include <gtest/gtest.h>

#include "syntax/syntax_encoder.h"
#include "tests/syntax_fixture.h"

namespace {

std::string Describe(const std::vector<TTokenRule>& rules) {
  return PrintSyntaxText(rules);
}

// Line and column count from 1, and the column is that of the offending piece, not of the rule it
// stands in.
struct ErrorCase {
  std::string text;
  uint32_t line, column;
  std::string message;  // a part of the message
};

TEST(SyntaxTextTest, ErrorsNameLineAndColumn) {
  // For a bad value the column is where the value or mask name begins: in "a" before=open+up the
  // field starts at 5, its value at 12 and 'up' at 17. Faults of a whole rule, such as extra in
  // two masks, point at the rule's token even when the fields spread over several lines. CR LF
  // counts as one line end. A define serves only the text after it, and its names ignore case, so
  // K collides with k.
  const ErrorCase cases[] = {
      {"scan", 1, 1, "before any rule"},
      {"\"abc", 1, 1, "not closed"},
      {"\"a\" scan \"\" scan", 1, 10, "empty"},
      {"\"a\\", 1, 3, "backslash ends the line"},
      {"\"a\\q\"", 1, 3, "unknown escape \\q"},
      {"\"\\x4\"", 1, 2, "two hex digits"},
      {"\"\\xG0\"", 1, 2, "two hex digits"},
      {"\"a\" bogus", 1, 5, "unknown word 'bogus'"},
      {"\"a\" scan\r\n\"b\" wrong", 2, 5, "unknown word 'wrong'"},
      {"\"a\" color=#12345", 1, 11, "colour"},
      {"\"a\" color=0x123456789", 1, 11, "colour"},
      {"\"a\" color=red", 1, 11, "colour"},
      {"\"a\" before=open+up", 1, 17, "'up' is not"},
      {"\"a\" before=open+", 1, 17, "'' is not"},
      {"\"a\" size=3", 1, 5, "unknown field 'size'"},
      {"\"a\" after=extra\n    carry=extra\n\"b\"", 1, 1, "extra may be in only one"},
      {"\"a\" before=extra carry=extra", 1, 1, "extra may be in only one"},
      {"define", 1, 1, "needs a name"},
      {"define # x", 1, 1, "needs a name"},
      {"define scan", 1, 8, "built-in"},
      {"define rcEventAfter", 1, 8, "built-in"},
      {"define a.b", 1, 8, "letters, digits"},
      {"define k paint\ndefine K scan", 2, 8, "already defined"},
      {"define anyCase", 1, 8, "built-in"},
      {"\"abcdefghijk\" anyCase", 1, 1, "at most 10 letters"},
      {"\"a\" k\ndefine k paint", 1, 5, "unknown word 'k'"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    TSyntaxTextResult r = ParseSyntaxText(c.text, "rules.txt");
    ASSERT_FALSE(r.Ok);
    // A failed parse hands out no partial list, even where a good rule came before the error, as
    // in the case with the empty second token.
    EXPECT_TRUE(r.Rules.empty());
    EXPECT_EQ(r.Error.File, "rules.txt");
    EXPECT_EQ(r.Error.Line, c.line);
    EXPECT_EQ(r.Error.Column, c.column);
    EXPECT_NE(r.Error.Message.find(c.message), std::string::npos) << r.Error.Message;
  }
}

TEST(SyntaxTextTest, ErrorFormat) {
  TSyntaxTextResult r = ParseSyntaxText("\n  \"x\" nope", "c.rules");
  EXPECT_EQ(FormatSyntaxTextError(r.Error), "c.rules:2:7: unknown word 'nope'");
}

struct ParseCase {
  std::string text;
  std::vector<TTokenRule> rules;
};

TEST(SyntaxTextTest, ParsesEveryFieldForm) {
  // A # colour is written red first but stored with red in the lowest byte, so #102030 becomes
  // 0x00302010, while a 0x colour is taken as it stands. A later colour replaces an earlier one,
  // also one that came from a define, whereas flags add up. With anyCase a token of n letters
  // gives 2^n rules: o-K has two letters and gives four, 1+ has none and gives one.
  const ParseCase cases[] = {
      {"", {}},
      {"# only a comment\n\n   \t\n", {}},
      {"\"\\r\\n\" scan eventAfter", {Rule("\r\n", rfScan, rcEventAfter)}},
      {"\"{\" RFSCAN rcEventAfter Carry=emOpen", {Rule("{", rfScan, rcEventAfter, 0, 0, emOpen)}},
      {"\"}\" scan eventBefore before=close+open after=none carry=extra",
       {Rule("}", rfScan, rcEventBefore, emClose | emOpen, 0, emExtra)}},
      {"\"if\" paint atStart atEnd color=#0000FF",
       {Rule("if", rfPaint | rfAtStart | rfAtEnd, 0, 0, 0, 0, 0x00FF0000)}},
      {"\"x\" color=0x80000008 color=#102030", {Rule("x", 0, 0, 0, 0, 0, 0x00302010)}},
      {"\"x\" color=0xff000000", {Rule("x", 0, 0, 0, 0, 0, 0xFF000000)}},
      {"\"x\" scan # the rest is a comment \"y\"\n  # a comment line\n\tpaint color=#FF0000\n",
       {Rule("x", rfScan | rfPaint, 0, 0, 0, 0, 0x000000FF)}},
      {"\"a\" scan \"b\" paint delimiter", {Rule("a", rfScan), Rule("b", rfPaint | rfDelimiter)}},
      {"define kw paint atStart atEnd color=#000080\n"
       "define strong kw\n  eventAfter\n"
       "\"while\" kw\n\"for\" KW color=#FF0000 scan\n\"do\" strong",
       {Rule("while", rfPaint | rfAtStart | rfAtEnd, 0, 0, 0, 0, 0x00800000),
        Rule("for", rfScan | rfPaint | rfAtStart | rfAtEnd, 0, 0, 0, 0, 0x000000FF),
        Rule("do", rfPaint | rfAtStart | rfAtEnd, rcEventAfter, 0, 0, 0, 0x00800000)}},
      {"\"\\\\\\\"\\t\\r\\n\\0\\xfF#\" anyState",
       {Rule(std::string("\\\"\t\r\n\0\xFF#", 8), 0, rcAnyState)}},
      {"\"\xE9\xF2\" scan", {Rule("\xE9\xF2", rfScan)}},
      {"\"a\"scan", {Rule("a", rfScan)}},
      // every letter case of the token, the written one first; other bytes stay
      {"define kw scan anyCase\n\"o-K\" kw",
       {Rule("o-K", rfScan), Rule("O-K", rfScan), Rule("o-k", rfScan), Rule("O-k", rfScan)}},
      {"\"1+\" scan ANYCASE", {Rule("1+", rfScan)}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    TSyntaxTextResult r = ParseSyntaxText(c.text, "t");
    ASSERT_TRUE(r.Ok) << FormatSyntaxTextError(r.Error);
    EXPECT_TRUE(SameRules(r.Rules, c.rules)) << Describe(r.Rules) << "--\n" << Describe(c.rules);
  }
}

TEST(SyntaxTextTest, EveryControlBitHasAName) {
  std::string text;
  // The order of the names is the order of the bits: enterA, second here, must parse to 1 << 1,
  // and pseudoOpen, the last, to 1 << 15.
  for (const char* name :
       {"anyState", "enterA", "leaveA", "toggleB", "enterB", "leaveB", "dropText", "eventBefore",
        "eventAfter", "skipRepeats", "clearOnEmit", "clearBeforeCarry", "keepBefore", "keepAfter",
        "pseudoClose", "pseudoOpen"})
    text += "\"t\" " + std::string(name) + "\n";
  TSyntaxTextResult r = ParseSyntaxText(text, "t");
  ASSERT_TRUE(r.Ok);
  // Stops the test before the loop below could index past the end of a shorter list.
  ASSERT_EQ(r.Rules.size(), 16u);
  for (int bit = 0; bit < 16; ++bit) EXPECT_EQ(r.Rules[bit].Control, 1u << bit);
}

// Rules over every flag, control bit, mask placement, colour form and byte value.
std::vector<TTokenRule> VariedRules() {
  std::vector<TTokenRule> rules;
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  // The first rule sets all sixteen control bits at once, and its token holds each byte value, so
  // NUL, quotes, backslashes and line ends must all survive escaping.
  rules.push_back(Rule(all, 0x1F, 0xFFFF, emClose | emOpen | emExtra, emClose | emOpen,
                       emClose | emOpen, 0xFF000000));
  uint32_t seed = 12345;
  // The multiplication wraps modulo 2^32, and the shift drops the low bits, which repeat after
  // short periods in such a generator. The result has at most 24 bits.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int i = 0; i < 200; ++i) {
    std::string bytes;
    for (uint32_t n = 1 + next() % 6; n > 0; --n) bytes += char(next());
    uint16_t masks[3] = {uint16_t(next() & 3), uint16_t(next() & 3), uint16_t(next() & 3)};
    // Extra goes into one mask at most, since the parser refuses a rule that has it in two.
    if (next() % 2) masks[next() % 3] |= emExtra;
    // About a third of the colours get the top bit, which the # form has no room for.
    uint32_t color = next() % 3 == 0 ? next() | 0x80000000u : next() & 0xFFFFFF;
    rules.push_back(
        Rule(bytes, uint8_t(next() & 0x1F), uint16_t(next()), masks[0], masks[1], masks[2], color));
  }
  return rules;
}

TEST(SyntaxTextTest, PrintThenParseGivesTheSameRules) {
  std::vector<TTokenRule> rules = VariedRules();
  std::string text = PrintSyntaxText(rules);
  TSyntaxTextResult r = ParseSyntaxText(text, "dump");
  ASSERT_TRUE(r.Ok) << FormatSyntaxTextError(r.Error);
  EXPECT_TRUE(SameRules(r.Rules, rules));
  // and the compiled bytes of the dump are those of the rules
  std::string direct, viaText;
  // Encoding compares the two lists independently of SameRules.
  ASSERT_TRUE(EncodeSyntax(rules, direct));
  ASSERT_TRUE(EncodeSyntax(r.Rules, viaText));
  EXPECT_EQ(direct, viaText);
  // a printed dump is stable
  EXPECT_EQ(PrintSyntaxText(r.Rules), text);
}

TEST(SyntaxTextTest, PrintIsReadable) {
  // The printer pads tokens to the widest quoted one, here "while" with seven characters, so that
  // the fields line up, and leaves out fields that are zero.
  std::vector<TTokenRule> rules = {Rule("\r\n", rfScan, rcEventAfter),
                                   Rule("while", rfPaint | rfAtStart, 0, 0, 0, 0, 0x00800000),
                                   Rule("\"", rfScan, rcToggleB, 0, emOpen | emExtra)};
  EXPECT_EQ(PrintSyntaxText(rules),
            "\"\\r\\n\"  scan eventAfter\n"
            "\"while\" paint atStart color=#000080\n"
            "\"\\\"\"    scan toggleB after=open+extra\n");
}

}  // namespace

TEST(CompileSyntax, GivesTheBytesOrOneStatus) {
  std::string bytes;
  ASSERT_TRUE(CompileSyntax("\"a\" scan\n", "r", bytes).ok());
  std::string expected;
  ASSERT_TRUE(EncodeSyntax({Rule("a")}, expected));
  EXPECT_EQ(bytes, expected);
  const struct {
    std::string text;
    uint64_t line;
    std::string reason;
  } cases[] = {
      {"\"a\" scan\n\"b\" sacn\n", 2, "r:2:5: unknown word 'sacn'"},
      {"# nothing\n", 0, "'r' holds no rule; a syntax file needs at least one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A preset value shows that a failed compile leaves the caller's output alone.
    std::string out = "untouched";
    TStatus s = CompileSyntax(c.text, "r", out);
    EXPECT_EQ(s.Kind(), TStatusKind::skBadFormat);
    EXPECT_EQ(s.Done(), c.line);
    EXPECT_EQ(s.Reason(), c.reason);
    EXPECT_EQ(out, "untouched");
  }
}
