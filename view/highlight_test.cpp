/*
 * Checks THighlighter by turning its pieces back into a readable string and comparing that with
 * the expected one. MakeRules links plain definitions into the rule list that SetRules indexes,
 * Split cuts a text by that index, and Render prints the pieces while checking that they cover the
 * text. A table holds the matching cases; two further tests cover the lifetime of the index and
 * malformed lists.
 */
#include "view/highlight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct RuleDef {
  std::string bytes;
  uint8_t flags;
  TColor color;
};

// The rules linked in the given order.
std::vector<TTokenRule> MakeRules(const std::vector<RuleDef>& defs) {
  // Sized once up front, since the Next pointers aim into this buffer and growth would move it.
  // Returning the vector hands over the same buffer; a copy would still point into the original.
  std::vector<TTokenRule> rules(defs.size());
  for (size_t i = 0; i < defs.size(); ++i) {
    rules[i].Length = static_cast<uint16_t>(defs[i].bytes.size());
    rules[i].Bytes = defs[i].bytes;
    rules[i].Flags = defs[i].flags;
    rules[i].Color = defs[i].color;
    if (i > 0) rules[i - 1].Next = &rules[i];
  }
  return rules;
}

// Pieces separated by "|", painted ones as "[bytes#colour]".
std::string Render(std::string_view text, const std::vector<THighlightPiece>& pieces) {
  std::string out;
  uint32_t next = 0;
  for (const THighlightPiece& p : pieces) {
    if (!out.empty()) out += '|';
    // Pieces must follow each other with no hole, overlap or empty piece; the marker makes the
    // comparison fail, as no expected text contains it.
    if (p.Offset != next || p.Length == 0) out += "<gap or empty>";
    std::string s(text.substr(p.Offset, p.Length));
    out += p.Painted ? "[" + s + "#" + std::to_string(p.Color) + "]" : s;
    next = p.Offset + p.Length;
  }
  if (next != text.size()) out += "<short>";
  return out;
}

constexpr uint8_t P = rfPaint, S = rfAtStart, E = rfAtEnd, D = rfDelimiter;

struct Case {
  const char* name;
  std::vector<RuleDef> rules;
  std::string text;
  std::string expected;
};

TEST(Highlighter, SplitsTextsByTheFirstPassingOccurrence) {
  const std::string longRule(200, 'q');
  const std::vector<RuleDef> keywordIf = {{"if", P | S | E, 1}, {" ", D, 0}};
  // In "elif x; if y" the "if" at byte 2 fails its start test after "l", which uses the rule up
  // for that pass, so the one at byte 8 stays unpainted. In ";if" the painted ";" is no delimiter,
  // so "if" may not start there; in "; if" the space is still in the rest and opens the start.
  const std::vector<Case> cases = {
      {"keyword at the start", keywordIf, "if x", "[if#1]| x"},
      {"keyword inside a word", keywordIf, "elif x", "elif x"},
      {"only the first occurrence counts", keywordIf, "elif x; if y", "elif x; if y"},
      {"keyword before the end", keywordIf, "x if", "x |[if#1]"},
      {"keyword not before a delimiter", keywordIf, "ifx", "ifx"},
      {"earlier in the list wins a tie",
       {{"=", P, 1}, {"==", P, 2}},
       "a == b",
       "a |[=#1]|[=#1]| b"},
      {"longer rule listed first", {{"==", P, 2}, {"=", P, 1}}, "a == b", "a |[==#2]| b"},
      {"earlier position beats list order", {{"b", P, 1}, {"a", P, 2}}, "ab", "[a#2]|[b#1]"},
      {"rule longer than 127 bytes",
       {{longRule, P, 3}},
       "x" + longRule + "y",
       "x|[" + longRule + "#3]|y"},
      {"zero-length delimiter passes every test",
       {{"if", P | S | E, 1}, {"", D, 0}},
       "elif x",
       "el|[if#1]| x"},
      {"painted delimiter opens the next start",
       {{"(", P | D, 4}, {"if", P | S, 1}},
       "x(if",
       "x|[(#4]|[if#1]"},
      {"written bytes are not looked at again",
       {{";", P, 4}, {"if", P | S, 1}, {" ", D, 0}},
       ";if",
       "[;#4]|if"},
      {"delimiter inside the rest opens a start",
       {{";", P, 4}, {"if", P | S, 1}, {" ", D, 0}},
       "; if",
       "[;#4]| |[if#1]"},
      {"zero-length painted rule never matches", {{"", P, 1}}, "abc", "abc"},
      {"unpainted rules only", {{"abc", rfScan, 1}, {" ", D, 0}}, "abc", "abc"},
      {"no rules, empty text", {}, "", ""},
      {"rule longer than the text", {{"abcd", P, 1}}, "abc", "abc"},
      {"bytes beyond ASCII", {{"\xC0\xFF", P, 5}}, "a\xC0\xFF\0z"s, "a|[\xC0\xFF#5]|\0z"s},
  };
  // Shared by every case, so state left over from one rule list or text would spoil a later
  // result.
  THighlighter h;
  std::vector<THighlightPiece> pieces;
  for (const Case& c : cases) {
    std::vector<TTokenRule> rules = MakeRules(c.rules);
    h.SetRules(rules.empty() ? nullptr : &rules[0]);
    h.Split(c.text, pieces);
    EXPECT_EQ(Render(c.text, pieces), c.expected) << c.name;
  }
}

// The index is a copy: the highlighter keeps working when the list it was built from is gone, and
// a new list replaces the old one completely.
TEST(Highlighter, KeepsItsOwnCopyOfTheRules) {
  THighlighter h;
  {
    std::vector<TTokenRule> rules = MakeRules({{"ab", P, 7}});
    h.SetRules(&rules[0]);
  }
  std::vector<THighlightPiece> pieces;
  h.Split("xab", pieces);
  EXPECT_EQ(Render("xab", pieces), "x|[ab#7]");
  std::vector<TTokenRule> other = MakeRules({{"x", P, 2}});
  h.SetRules(&other[0]);
  h.Split("xab", pieces);
  EXPECT_EQ(Render("xab", pieces), "[x#2]|ab");
  h.SetRules(nullptr);
  EXPECT_FALSE(h.HasPaintedRules());
  h.Split("xab", pieces);
  EXPECT_EQ(Render("xab", pieces), "xab");
}

// A record whose Length promises more bytes than it holds is taken as far as its bytes go, and a
// list that loops back on itself is read once round at most.
TEST(Highlighter, ToleratesMalformedLists) {
  std::vector<TTokenRule> rules = MakeRules({{"ab", P, 1}, {"c", P, 2}});
  // Cut to the bytes held: min(300, 2) = 2.
  rules[0].Length = 300;
  // SetRules stops after 65536 records, so both rules are indexed many times over; the repeats
  // change nothing, as the earliest in the list wins a tie.
  rules[1].Next = &rules[0];
  THighlighter h;
  h.SetRules(&rules[0]);
  std::vector<THighlightPiece> pieces;
  h.Split("abc", pieces);
  EXPECT_EQ(Render("abc", pieces), "[ab#1]|[c#2]");
}

}  // namespace
