// The source scanner: step sequences for small rule lists and inputs.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/syntax_fixture.h"

namespace {

std::string ResultName(uint8_t r) {
  static const char* const kNames[] = {"end", "ch", "tok", "?", "line", "?", "?", "?", "open"};
  std::string name = (r & 0x1F) == srClose ? "close" : kNames[r & 0x0F];
  if (r & srPseudoOpen) name += "+po";
  if (r & srPseudoClose) name += "+pc";
  return name;
}

std::string Printable(const uint8_t* p, uint32_t n) {
  std::string s;
  for (uint32_t i = 0; i < n; ++i)
    s += p[i] == '\r'   ? std::string("\\r")
         : p[i] == '\n' ? std::string("\\n")
                        : std::string(1, char(p[i]));
  return s;
}

// One step as "name'bytes'@position", the bytes left out when the step passes none.
std::string Step(uint8_t r, const uint8_t* bytes, uint32_t count, uint32_t position) {
  std::string s = ResultName(r);
  if (count) s += "'" + Printable(bytes, count) + "'";
  return s + "@" + std::to_string(position);
}

class ScannerTest : public TempDirTest {
 protected:
  // Every step until srEnd, joined by blanks.
  std::string Steps(const std::vector<TTokenRule>& rules, const std::string& input) {
    LoadRules(parse, rules);
    EXPECT_TRUE(parse.OpenSource(WriteFile("src", input).c_str()));
    std::string out;
    for (int guard = 0; guard < 10000; ++guard) {
      uint32_t count = parse.BufferSize;
      uint8_t r = parse.NextToken(parse.ReadBuffer, &count);
      if (r == srEnd) {
        EXPECT_EQ(count, parse.BufferSize);
        break;
      }
      out += (out.empty() ? "" : " ") + Step(r, parse.ReadBuffer, count, parse.Position);
    }
    return out;
  }
  // The same through NextRun with runs of at most maxRun bytes, runs split into single steps.
  std::string RunSteps(const std::string& input, uint32_t maxRun) {
    EXPECT_TRUE(parse.OpenSource(WriteFile("src", input).c_str()));
    std::string out;
    for (int guard = 0; guard < 10000; ++guard) {
      uint32_t count = maxRun;
      const uint8_t* bytes = nullptr;
      uint8_t r = parse.NextRun(&bytes, &count);
      if (r == srEnd) break;
      if (r == srChar) {
        EXPECT_LE(count, maxRun);
        for (uint32_t i = 0; i < count; ++i)
          out += (out.empty() ? "" : " ") + Step(r, bytes + i, 1, parse.Position - count + i + 1);
      } else {
        out += (out.empty() ? "" : " ") + Step(r, bytes, count, parse.Position);
      }
    }
    return out;
  }
  TParse parse;
};

const TTokenRule kLine = Rule("\r\n", rfScan, rcEventAfter);

TEST_F(ScannerTest, StepSequences) {
  const TTokenRule space = Rule(" ", rfScan | rfDelimiter);
  const TTokenRule keyword = Rule("if", rfScan | rfAtStart | rfAtEnd);
  struct Case {
    const char* name;
    std::vector<TTokenRule> rules;
    std::string input, steps;
  };
  const Case cases[] = {
      {"empty file", {kLine}, "", ""},
      {"line end", {kLine}, "ab\r\n", "ch'a'@1 ch'b'@2 tok@2 line'\\r\\n'@4"},
      {"no match", {kLine}, "x\ry", "ch'x'@1 ch'\\r'@2 ch'y'@3"},
      {"token without events", {Rule("!")}, "a!", "ch'a'@1 tok@1 tok'!'@2"},
      {"event before", BraceRules(), "}", "close@0 tok'}'@1"},
      {"carry shapes the next event", BraceRules(), "{\r\nx\r\n",
       "tok@0 tok'{'@1 tok@1 open'\\r\\n'@3 ch'x'@4 tok@4 line'\\r\\n'@6"},
      {"keep after",
       {Rule("\r\n", rfScan, rcEventAfter | rcKeepAfter), Rule("{", 1, 0, 0, 0, emOpen)},
       "{\r\n\r\n",
       "tok@0 tok'{'@1 tok@1 open'\\r\\n'@3 tok@3 open'\\r\\n'@5"},
      {"keep before",
       {Rule("}", 1, rcEventBefore | rcKeepBefore, emClose), Rule(";", 1, rcEventBefore)},
       "};",
       "close@0 tok'}'@1 close@1 tok';'@2"},
      {"both bits give no event and are cleared",
       {kLine, Rule("{", 1, 0, 0, 0, emOpen), Rule("}", 1, 0, 0, 0, emClose),
        Rule("=", 1, rcEventAfter, 0, emOpen | emClose)},
       "{}\r\n=",
       "tok@0 tok'{'@1 tok@1 tok'}'@2 tok@2 line'\\r\\n'@4 tok@4 tok'='@5"},
      {"clear on emit",
       {kLine, Rule("{", 1, 0, 0, 0, emOpen), Rule("\r\n", 1, rcClearOnEmit)},
       "{\r\n",
       "tok@0 tok'{'@1 tok@1 open'\\r\\n'@3"},
      {"clear on emit, first",
       {Rule("\r\n", 1, rcEventAfter | rcClearOnEmit), Rule("{", 1, 0, 0, 0, emOpen)},
       "{\r\n",
       "tok@0 tok'{'@1 tok@1 line'\\r\\n'@3"},
      {"clear before carry",
       {kLine, Rule("{", 1, rcEventAfter | rcKeepAfter | rcClearBeforeCarry, 0, emOpen)},
       "{\r\n",
       "tok@0 open'{'@1 tok@1 line'\\r\\n'@3"},
      {"skip repeats", {Rule(" ", 1, rcSkipRepeats)}, "a     b", "ch'a'@1 tok@1 tok' '@6 ch'b'@7"},
      {"skip repeats of a longer token",
       {Rule("ab", 1, rcSkipRepeats)},
       "abababa",
       "tok@0 tok'ab'@6 ch'a'@7"},
      {"drop text",
       {Rule("--", 1, rcDropText | rcEventAfter)},
       "x--y",
       "ch'x'@1 tok@1 line@3 ch'y'@4"},
      {"pseudo bits",
       {Rule("<", 1, rcPseudoOpen), Rule(">", 1, rcPseudoClose | rcEventAfter)},
       "<>",
       "tok@0 tok+po'<'@1 tok@1 line+pc'>'@2"},
      {"first rule in list order wins",
       {Rule("ab"), Rule("a", 1, rcEventAfter)},
       "ab a",
       "tok@0 tok'ab'@2 ch' '@3 tok@3 line'a'@4"},
      {"a token cut by the end of the file", {Rule("abc")}, "ab", "ch'a'@1 ch'b'@2"},
      {"keyword at the start before a delimiter",
       {keyword, space},
       "if x",
       "tok@0 tok'if'@2 tok@2 tok' '@3 ch'x'@4"},
      {"keyword at the end after a delimiter",
       {keyword, space},
       "x if",
       "ch'x'@1 tok@1 tok' '@2 tok@2 tok'if'@4"},
      {"keyword inside a word",
       {keyword, space},
       "ifx xif",
       "ch'i'@1 ch'f'@2 ch'x'@3 tok@3 tok' '@4 ch'x'@5 ch'i'@6 ch'f'@7"},
      {"a delimiter that does not scan still ends a keyword",
       {keyword, Rule(";", rfDelimiter)},
       "if;",
       "tok@0 tok'if'@2 ch';'@3"},
      // The rejected "ab" delimiter candidate marks the position for the "a" after it.
      {"a rejected candidate still marks a delimiter",
       {Rule("ab", rfScan | rfDelimiter | rfAtEnd), Rule("a", rfScan | rfAtStart)},
       "xab!",
       "ch'x'@1 tok@1 tok'a'@2 ch'b'@3 ch'!'@4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Steps(c.rules, c.input), c.steps);
    for (uint32_t maxRun : {1u, 3u, 512u}) EXPECT_EQ(RunSteps(c.input, maxRun), c.steps);
  }
}

TEST_F(ScannerTest, Regions) {
  // Index 0 to 7: a, b, c, leaveB "]", enter "<", toggle "[", a leaveB after them, enterA "(".
  std::vector<TTokenRule> rules = {Rule("0"),
                                   Rule(")", 1, rcLeaveA),
                                   Rule("\r\n", 1, rcEventAfter | rcAnyState),
                                   Rule("]", 1, rcLeaveB),
                                   Rule("<", 1, rcEnterB),
                                   Rule("[", 1, rcToggleB),
                                   Rule(">", 1, rcLeaveB),
                                   Rule("(", 1, rcEnterA)};
  struct Case {
    const char* input;
    const char* steps;
  };
  const Case cases[] = {
      // A leave rule listed before the entering one ends the region, one listed after does not.
      {"<>]>", "tok@0 tok'<'@1 ch'>'@2 tok@2 tok']'@3 tok@3 tok'>'@4"},
      // A toggle ends its own region; other rules without region bits are plain inside.
      {"[0[0", "tok@0 tok'['@1 ch'0'@2 tok@2 tok'['@3 tok@3 tok'0'@4"},
      // Region A: the entering rule cannot act again; its earlier partner can.
      {"((0)0", "tok@0 tok'('@1 ch'('@2 ch'0'@3 tok@3 tok')'@4 tok@4 tok'0'@5"},
      // Any-state rules act inside.
      {"(\r\n)", "tok@0 tok'('@1 tok@1 line'\\r\\n'@3 tok@3 tok')'@4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Steps(rules, c.input), c.steps);
  }
  // State and index are visible between steps.
  ASSERT_TRUE(parse.OpenSource(WriteFile("src", "(x").c_str()));
  uint32_t count = parse.BufferSize;
  parse.NextToken(parse.ReadBuffer, &count);
  EXPECT_EQ(parse.State, ssRegionA);
  EXPECT_EQ(parse.StateRuleIndex, 7);
  EXPECT_EQ(parse.PendingRule, parse.Rules->Next->Next->Next->Next->Next->Next->Next);
}

TEST_F(ScannerTest, AnyStateRuleOnlyTransitionsWhereItsBitsMeetTheState) {
  // "\n" may act everywhere but leaves only region B; region A survives it.
  std::vector<TTokenRule> rules = {Rule("\n", 1, rcAnyState | rcLeaveB | rcEventAfter),
                                   Rule("\"", 1, rcToggleB), Rule("/*", 1, rcEnterA)};
  EXPECT_EQ(Steps(rules, "\"\n\""), "tok@0 tok'\"'@1 tok@1 line'\\n'@2 tok@2 tok'\"'@3");
  EXPECT_EQ(parse.State, ssRegionB);
  EXPECT_EQ(Steps(rules, "/*\n\""), "tok@0 tok'/*'@2 tok@2 line'\\n'@3 ch'\"'@4");
  EXPECT_EQ(parse.State, ssRegionA);
}

TEST_F(ScannerTest, ProgressAndEnd) {
  LoadRules(parse, {kLine});
  ASSERT_TRUE(parse.OpenSource(WriteFile("empty", "").c_str()));
  EXPECT_EQ(parse.Progress(), 1.0);
  ASSERT_TRUE(parse.OpenSource(WriteFile("src", "abcd").c_str()));
  EXPECT_EQ(parse.FileSize, 4u);
  for (double expected : {0.0, 0.25, 0.5, 0.75}) {
    EXPECT_DOUBLE_EQ(parse.Progress(), expected);
    uint32_t count = parse.BufferSize;
    EXPECT_EQ(parse.NextToken(parse.ReadBuffer, &count), srChar);
  }
  EXPECT_DOUBLE_EQ(parse.Progress(), 1.0);
  uint32_t count = 7;
  EXPECT_EQ(parse.NextToken(parse.ReadBuffer, &count), srEnd);
  EXPECT_EQ(count, 7u);
}

TEST_F(ScannerTest, CannotRunGivesEnd) {
  std::string src = WriteFile("src", "abc");
  uint8_t buffer[8];
  uint32_t count = 8;
  EXPECT_EQ(parse.NextToken(buffer, &count), srEnd);  // nothing open, no rules
  EXPECT_TRUE(parse.OpenSource(src.c_str()));         // a file opens without rules
  EXPECT_EQ(parse.NextToken(buffer, &count), srEnd);
  LoadRules(parse, {kLine});  // loading rules closes the source
  EXPECT_EQ(parse.NextToken(parse.ReadBuffer, &count), srEnd);
  EXPECT_FALSE(parse.OpenSource(nullptr));
  EXPECT_FALSE(parse.OpenSource(Path("missing").c_str()));
  EXPECT_FALSE(parse.OpenSource(dir_.c_str()));
  ASSERT_TRUE(parse.OpenSource(src.c_str()));
  count = 0;
  EXPECT_EQ(parse.NextToken(parse.ReadBuffer, &count), srEnd);
  EXPECT_EQ(parse.NextToken(nullptr, &count), srEnd);
  EXPECT_EQ(parse.NextToken(parse.ReadBuffer, nullptr), srEnd);
  EXPECT_EQ(parse.Position, 0u);
  parse.CloseSource();
  count = parse.BufferSize;
  EXPECT_EQ(parse.NextToken(parse.ReadBuffer, &count), srEnd);
}

// A source is read as it was at the open: bytes added meanwhile are not read (a log written
// faster than it is read still ends), bytes cut meanwhile are a read error with what was read,
// a file too large for 32-bit positions is refused rather than cut, and a "regular" file whose
// read would wait (/proc/kmsg, size 0) never holds the load.
TEST_F(ScannerTest, SourcesAreReadAsTheyWereAtTheOpen) {
  LoadRules(parse, {kLine});
  auto scanToEnd = [&] {
    uint32_t count = parse.BufferSize;
    while (parse.NextToken(parse.ReadBuffer, &count) != srEnd) count = parse.BufferSize;
    return parse.Position;
  };
  const std::string line = std::string(99, 'x') + "\r\n";
  std::string text;
  while (text.size() < (size_t{3} << 19)) text += line;  // more than the first block read
  const std::string src = WriteFile("src", text);

  ASSERT_TRUE(parse.OpenSourceFile(src.c_str()).ok());
  std::ofstream(src, std::ios::binary | std::ios::app) << text;
  EXPECT_EQ(scanToEnd(), text.size()) << "grown: only the first size read";
  EXPECT_TRUE(parse.SourceStatus().ok());

  ASSERT_TRUE(parse.OpenSourceFile(WriteFile("src", text).c_str()).ok());
  std::filesystem::resize_file(src, size_t{3} << 18);
  scanToEnd();
  TStatus s = parse.SourceStatus();
  EXPECT_EQ(s.Kind(), TStatusKind::skReadFailed);
  EXPECT_EQ(s.Reason(), "the file became shorter while it was read");
  EXPECT_EQ(s.Done(), size_t{3} << 18);

  const std::string huge = Path("huge");
  std::ofstream(huge).close();
  std::filesystem::resize_file(huge, uint64_t{UINT32_MAX} + 1);  // sparse: no disk taken
  s = parse.OpenSourceFile(huge.c_str());
  EXPECT_EQ(s.Kind(), TStatusKind::skTooLarge);
  EXPECT_EQ(s.Reason(), TParse::kSourceTooLarge);

  if (::access("/proc/kmsg", R_OK) != 0) return;
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(10);  // a load that waits ends the child by the alarm
    const bool opened = parse.OpenSourceFile("/proc/kmsg").ok();
    scanToEnd();
    ::_exit(opened ? 0 : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(ScannerTest, OpenSourceResetsTheScanState) {
  std::vector<TTokenRule> rules = {Rule("{", 1, rcEnterB | rcKeepAfter | rcEventAfter, 0, emOpen)};
  Steps(rules, "{");
  ASSERT_EQ(parse.State, ssRegionB);
  ASSERT_EQ(parse.EventBits, emOpen);
  uint32_t count = parse.BufferSize;
  ASSERT_TRUE(parse.OpenSource(WriteFile("src", "{").c_str()));
  EXPECT_EQ(parse.NextToken(parse.ReadBuffer, &count), srToken);
  ASSERT_TRUE(parse.OpenSource(WriteFile("src", "x").c_str()));
  EXPECT_EQ(parse.Position, 0u);
  EXPECT_EQ(parse.State, ssNormal);
  EXPECT_EQ(parse.StateRuleIndex, 0);
  EXPECT_EQ(parse.EventBits, 0);
  EXPECT_EQ(parse.PendingRule, nullptr);
  EXPECT_FALSE(parse.AfterDelimiter);
}

TEST_F(ScannerTest, EmptyTokenInAHandMadeListNeverMatches) {
  LoadRules(parse, {kLine});
  auto* empty = new TTokenRule(Rule("", rfScan | rfDelimiter, rcEventAfter));
  empty->Next = parse.Rules;  // the list owns it from here
  parse.Rules = empty;
  ++parse.RuleCount;
  ASSERT_TRUE(parse.OpenSource(WriteFile("src", "a\r\n").c_str()));
  std::string out;
  for (int guard = 0; guard < 10; ++guard) {
    uint32_t count = parse.BufferSize;
    uint8_t r = parse.NextToken(parse.ReadBuffer, &count);
    if (r == srEnd) break;
    out += Step(r, parse.ReadBuffer, count, parse.Position) + " ";
  }
  EXPECT_EQ(out, "ch'a'@1 tok@1 line'\\r\\n'@3 ");
}

// The first line break a scan meets, from a file (read in blocks) and from memory alike; a CR
// that ends the first block is told apart by the next block's first byte.
TEST_F(ScannerTest, FirstLineBreakOfTheSource) {
  LoadRules(parse, {kLine});
  const std::string pastBlock(size_t{1} << 20, 'x');  // fills the first block read
  const struct {
    std::string input, lineBreak;
  } cases[] = {
      {"a\r\nb\nc\r", "\r\n"},
      {"a\nb\r\n", "\n"},
      {"a\rb\r\n", "\r"},
      {"a\r", "\r"},
      {"\n", "\n"},
      {"abc", ""},
      {"", ""},
      {pastBlock + "\r\n", "\r\n"},
      {pastBlock.substr(1) + "\r\n", "\r\n"},
      {pastBlock.substr(1) + "\rx\n", "\r"},
  };
  auto scanToEnd = [&] {
    uint32_t count = parse.BufferSize;
    while (parse.NextToken(parse.ReadBuffer, &count) != srEnd) count = parse.BufferSize;
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(parse.OpenSourceFile(WriteFile("src", c.input).c_str()).ok());
    scanToEnd();
    parse.CloseSource();
    EXPECT_EQ(parse.SourceLineBreak(), c.lineBreak) << c.input.size();
    ASSERT_TRUE(parse.OpenSourceBytes(c.input).ok());
    scanToEnd();
    EXPECT_EQ(parse.SourceLineBreak(), c.lineBreak) << c.input.size();
  }
}

}  // namespace
