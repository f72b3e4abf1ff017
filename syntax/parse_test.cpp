// The syntax file reader: rule lists written by the encoder, hand-made records and malformed files.
#include <sys/stat.h>

#include <random>

#include "syntax/syntax_text.h"
#include "tests/syntax_fixture.h"

namespace {

// Fixed bytes 0 to 24 as "0"/"1" characters: masks and control bits.
std::string BitBytes(uint16_t control, const std::string& masks = "00000000") {
  // The bytes stand in file order: 0 to 7 for the masks, byte 8 left "0", then the 16 control bits
  // in bytes 9 to 24.
  std::string s = masks + "0";
  // The highest bit goes first, so control bit b lands in byte 24 - b: bit 8 (rcEventAfter) in
  // byte 16, the one HandMadeWideRecord sets by hand.
  for (int bit = 15; bit >= 0; --bit) s += (control >> bit & 1) ? '1' : '0';
  return s;
}

// One 40-byte-layout record with the given raw fields, the token and the 3 skipped bytes.
std::string Wide(const std::string& bits25, const std::string& color8, char flags, char extra,
                 const std::string& length4, const std::string& token) {
  // The "-" fills byte 25. The colour then takes bytes 26 to 33, flags 34, extra 35 and the length
  // 36 to 39. The length is passed apart from the token, so a test can make the two disagree.
  return bits25 + "-" + color8 + flags + extra + length4 + token + "\r\n;";
}
// One 30-byte-layout record.
std::string Narrow(const std::string& bits25, char extra, const std::string& length4,
                   const std::string& token) {
  // No filler, colour or flags here: 25 + 1 + 4 = 30 fixed bytes. With a one-byte token and the 3
  // bytes after it, the smallest record is 34 bytes.
  return bits25 + extra + length4 + token + "\r\n;";
}

// Both headers are 6 bytes long; the fourth character, "C" or a space, selects the record layout.
const std::string kWideHeader = "RMXC\r\n";
const std::string kNarrowHeader = "RMX \r\n";

// Follows the Next links rather than RuleCount, so that a test can hold the two against each
// other. The pointers belong to p and last until its next load or Clear.
std::vector<const TTokenRule*> List(const TParse& p) {
  std::vector<const TTokenRule*> out;
  for (const TTokenRule* r = p.Rules; r; r = r->Next) out.push_back(r);
  return out;
}

// Next is left out, as it only links the list. The checks are EXPECT, so one call reports each
// field that differs.
void ExpectSameRule(const TTokenRule& want, const TTokenRule& got) {
  EXPECT_EQ(want.Length, got.Length);
  EXPECT_EQ(want.Bytes, got.Bytes);
  EXPECT_EQ(want.Flags, got.Flags);
  EXPECT_EQ(want.BeforeMask, got.BeforeMask);
  EXPECT_EQ(want.AfterMask, got.AfterMask);
  EXPECT_EQ(want.CarryMask, got.CarryMask);
  EXPECT_EQ(want.Control, got.Control);
  EXPECT_EQ(want.Color, got.Color);
}

// Runs its loads on one TParse, so that a later load in a test also shows what it does to the
// rules of an earlier one.
class LoadSyntaxTest : public TempDirTest {
 protected:
  // Loads the bytes as a file into parse; loaded from memory they must give the same.
  bool Load(const std::string& bytes) {
    const TStatus s = parse.LoadSyntaxFile(WriteFile("f.sss", bytes).c_str());
    // A fresh parser for the memory load: nothing left in parse by an earlier load can influence
    // this side of the comparison.
    TParse fromMemory;
    const TStatus m = fromMemory.LoadSyntaxBytes(bytes);
    // A mismatch between the two loads fails the test but does not stop it; the value returned is
    // that of the file load alone.
    EXPECT_EQ(m.Kind(), s.Kind());
    EXPECT_EQ(m.Reason(), s.Reason());
    EXPECT_TRUE(SameRules(CopyRules(fromMemory), CopyRules(parse)));
    EXPECT_EQ(fromMemory.BufferSize, parse.BufferSize);
    return s.ok();
  }
  // The state after Clear and after a failed load: the list and the buffers go together, so no
  // buffer may outlive a BufferSize of 0.
  void ExpectEmpty() {
    EXPECT_EQ(parse.RuleCount, 0);
    EXPECT_EQ(parse.Rules, nullptr);
    EXPECT_EQ(parse.BufferSize, 0u);
    EXPECT_EQ(parse.ReadBuffer, nullptr);
    EXPECT_EQ(parse.CompareBuffer, nullptr);
  }
  TParse parse;
};

TEST_F(LoadSyntaxTest, EncodedRuleListsReadBackFieldForField) {
  struct Case {
    const char* name;
    std::vector<TTokenRule> rules;
    uint32_t bufferSize;
  };
  // The last value is twice the longest token: "abc" gives 6 although the list also has shorter
  // tokens, and 300 bytes give 600.
  const Case cases[] = {
      {"braces", BraceRules(), 4},
      {"every control bit and mask",
       {Rule("abc", rfScan | rfPaint | rfAtStart | rfAtEnd | rfDelimiter, 0xFFFF, emOpen | emClose,
             emOpen | emClose | emExtra, emOpen | emClose, 0x12345678),
        Rule(std::string("\x00\xff", 2), 0, 0x8001, 0, 0, emExtra, 0xFF000000),
        Rule(" ", rfDelimiter, rcSkipRepeats, emExtra, 0, 0, 0x00FF00)},
       6},
      {"single control bits", {}, 2},
      {"long token", {Rule(std::string(300, 'x')), Rule("y")}, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TTokenRule> rules = c.rules;
    // An empty list stands for sixteen rules, one for each bit of Control, so that a swapped or
    // lost bit shows up by itself. Their one-byte tokens give the buffer size 2.
    if (rules.empty())
      for (int bit = 0; bit < 16; ++bit) rules.push_back(Rule("k", rfScan, uint16_t(1u << bit)));
    LoadRules(parse, rules);
    std::vector<const TTokenRule*> got = List(parse);
    // Must stop the test on a difference, since the loop below indexes got by the positions in
    // rules.
    ASSERT_EQ(got.size(), rules.size());
    EXPECT_EQ(parse.RuleCount, rules.size());
    for (size_t i = 0; i < rules.size(); ++i) ExpectSameRule(rules[i], *got[i]);
    EXPECT_EQ(parse.BufferSize, c.bufferSize);
    EXPECT_NE(parse.ReadBuffer, nullptr);
    EXPECT_NE(parse.CompareBuffer, nullptr);
  }
}

TEST_F(LoadSyntaxTest, HandMadeWideRecord) {
  // Only byte 16 set: Control bit 8, rcEventAfter. FF000000 is red in TColor terms.
  std::string bits = std::string(25, '0');
  bits[16] = '1';
  // The token is itself a line break and is followed by another one, so its end can only come from
  // the length: "0200" is low byte first, 0x0002. The colour is low byte first too, so "FF000000"
  // becomes 0x000000FF.
  ASSERT_TRUE(Load(kWideHeader + Wide(bits, "FF000000", '3', '0', "0200", "\r\n")));
  ASSERT_EQ(parse.RuleCount, 1);
  ExpectSameRule(Rule("\r\n", rfScan | rfPaint, rcEventAfter, 0, 0, 0, 0x000000FF), *parse.Rules);
  EXPECT_EQ(parse.BufferSize, 4u);
}

TEST_F(LoadSyntaxTest, FieldDecoding) {
  struct Case {
    const char* name;
    std::string masks;  // bytes 0 to 7
    std::string color, length;
    char flags, extra;
    TTokenRule want;
  };
  // Bytes 0 and 1 together say which mask gets emExtra: 11 After, 10 Carry, 01 Before. The extra
  // byte lands two bits up in Flags: '7' gives 7 << 2 = 0x1C, the start, end and delimiter flags.
  // 'O' is 0x4F, of which 0x0F stays. Hex pairs stop at a character that is no digit: "1A2-" reads
  // as 0x1A and 0x02, and "3 " as 3.
  const Case cases[] = {
      {"extra in after", "11000000", "00000000", "0100", '1', '0', Rule("t", 1, 0, 0, emExtra)},
      {"extra in carry", "10000000", "00000000", "0100", '1', '0', Rule("t", 1, 0, 0, 0, emExtra)},
      {"extra in before", "01000000", "00000000", "0100", '1', '0', Rule("t", 1, 0, emExtra)},
      {"masks", "00110110", "00000000", "0100", '1', '0',
       Rule("t", 1, 0, emOpen, emClose, emOpen | emClose)},
      {"extra byte bits", "00000000", "00000000", "0100", '1', '7',
       Rule("t", rfScan | rfAtStart | rfAtEnd | rfDelimiter)},
      {"flags are the low nibble", "00000000", "00000000", "0100", 'O', '0', Rule("t", 0x0F)},
      {"short colour", "00000000", "ABzz0000", "0100", '1', '0', Rule("t", 1, 0, 0, 0, 0, 0xAB)},
      {"odd colour digit", "00000000", "1A2-0000", "0100", '1', '0',
       Rule("t", 1, 0, 0, 0, 0, 0x021A)},
      {"space in length", "00000000", "00000000", "3 00", '1', '0', Rule("ttt", 1)},
      {"length 256", "00000000", "00000000", "0001", '1', '0', Rule(std::string(256, 't'), 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Eight mask characters and 17 zeros make the 25 bit bytes, so Control is 0 in these cases.
    std::string bits = c.masks + std::string(17, '0');
    // The token written is the expected one, so the record holds as many bytes as its length
    // should decode to: "0001" is 0x0100 and needs 256.
    ASSERT_TRUE(Load(kWideHeader + Wide(bits, c.color, c.flags, c.extra, c.length, c.want.Bytes)));
    ASSERT_EQ(parse.RuleCount, 1);
    ExpectSameRule(c.want, *parse.Rules);
  }
}

TEST_F(LoadSyntaxTest, NarrowLayout) {
  std::string file = kNarrowHeader + Narrow(BitBytes(rcEventAfter), '4', "0200", "\r\n") +
                     Narrow(BitBytes(rcEnterA, "00000001"), '3', "0300", "/**");
  ASSERT_TRUE(Load(file));
  std::vector<const TTokenRule*> got = List(parse);
  ASSERT_EQ(got.size(), 2u);
  // A narrow record carries neither flags nor colour: the rule gets rfScan without rfPaint, and
  // the colour 0xFF000000. Only the extra byte adds flags, '4' giving 4 << 2 = rfDelimiter.
  ExpectSameRule(Rule("\r\n", rfScan | rfDelimiter, rcEventAfter, 0, 0, 0, 0xFF000000), *got[0]);
  ExpectSameRule(Rule("/**", rfScan | rfAtStart | rfAtEnd, rcEnterA, emClose, 0, 0, 0xFF000000),
                 *got[1]);
  EXPECT_EQ(parse.BufferSize, 6u);
  // The layout comes from the header only: narrow records behind a "C" are read misaligned.
  std::string misread = kWideHeader + file.substr(6);
  // The result is not checked here. The first wide record takes the 35 bytes of the first narrow
  // one and five zeros of the second, so its length reads "0000" and it is skipped as empty. After
  // its 3 trailing bytes 28 remain, too few for another fixed part of 40.
  Load(misread);
  EXPECT_NE(parse.RuleCount, 2);
}

TEST_F(LoadSyntaxTest, CutAndRefusedRecords) {
  std::string good = Wide(BitBytes(0), "00000000", '1', '0', "0200", "ab");
  std::string bits = BitBytes(0);
  // A whole fixed part whose token is cut: the list ends, but its length still sizes the buffers.
  ASSERT_TRUE(
      Load(kWideHeader + good + Wide(bits, "00000000", '1', '0', "0500", "xyz").substr(0, 43)));
  EXPECT_EQ(parse.RuleCount, 1);
  // Twice the 5 announced by the cut record, although the one rule listed has a token of 2 bytes.
  EXPECT_EQ(parse.BufferSize, 10u);
  // A cut fixed part only ends the list.
  ASSERT_TRUE(Load(kWideHeader + good + good.substr(0, 20)));
  EXPECT_EQ(parse.RuleCount, 1);
  // The second record ends at byte 20, before its length at bytes 36 to 39, so only "ab" counts.
  EXPECT_EQ(parse.BufferSize, 4u);
  // A huge length in a small file allocates nothing and ends the list.
  ASSERT_TRUE(Load(kWideHeader + good + Wide(bits, "00000000", '1', '0', "FFFF", "x")));
  EXPECT_EQ(parse.RuleCount, 1);
  // Empty tokens are skipped; the records after them still load.
  ASSERT_TRUE(Load(kWideHeader + Wide(bits, "00000000", '1', '0', "0000", "") + good +
                   Wide(bits, "00000000", '1', '0', "G100", "") + good));
  // "G100" is an empty token as well: the G ends the first pair before a digit is read, so the 1
  // behind it does not count. The two good records remain.
  EXPECT_EQ(parse.RuleCount, 2);
  EXPECT_EQ(parse.BufferSize, 4u);
  // Nothing but empty tokens: no rule, a failed load.
  EXPECT_FALSE(Load(kWideHeader + Wide(bits, "00000000", '1', '0', "0000", "")));
  ExpectEmpty();
}

TEST_F(LoadSyntaxTest, FailuresLeaveTheListEmpty) {
  LoadRules(parse, BraceRules());
  EXPECT_FALSE(parse.LoadSyntax(nullptr));  // a null name changes nothing
  EXPECT_EQ(parse.RuleCount, 3);
  const std::string good = Wide(BitBytes(0), "00000000", '1', '0', "0100", "a");
  // No bytes, a cut header, a header alone, and a fixed part one byte short of its 40.
  for (const std::string& bytes :
       {std::string(), std::string("RMX"), kWideHeader, kWideHeader + good.substr(0, 39)}) {
    // Rules are loaded anew before each failure; otherwise the list would already be empty and
    // ExpectEmpty would prove nothing.
    LoadRules(parse, BraceRules());
    EXPECT_FALSE(Load(bytes));
    ExpectEmpty();
  }
  LoadRules(parse, BraceRules());
  EXPECT_FALSE(parse.LoadSyntax(Path("missing.sss").c_str()));
  ExpectEmpty();
}

// The reason of each failure, which the command-line tool prints as it is.
TEST_F(LoadSyntaxTest, FailuresSayWhy) {
  // Nothing ever writes to this FIFO, so a plain blocking open for reading would wait here without
  // end.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  std::filesystem::create_directories(Path("folder"));
  const struct {
    std::string path;
    TStatusKind kind;
    std::string reason;
  } cases[] = {
      {Path("missing.sss"), TStatusKind::skNotFound, "No such file or directory"},
      {Path("folder"), TStatusKind::skNotRegular, "Is a directory"},
      {Path("fifo"), TStatusKind::skNotRegular, "not a regular file"},  // and no hang
      {WriteFile("six.sss", kWideHeader), TStatusKind::skBadFormat, "it holds no complete rule"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    LoadRules(parse, BraceRules());
    TStatus s = parse.LoadSyntaxFile(c.path.c_str());
    EXPECT_EQ(s.Kind(), c.kind);
    EXPECT_EQ(s.Reason(), c.reason);
    ExpectEmpty();
  }
}

TEST_F(LoadSyntaxTest, LongTokensWidenTheBuffers) {
  // Doubling crosses 16 bits between the first two: 2 * 32767 = 65534 still fits, 2 * 32768 =
  // 65536 would wrap to 0. 65535 is the longest token Length can hold.
  for (uint16_t length : {uint16_t(32767), uint16_t(32768), uint16_t(65535)}) {
    LoadRules(parse, {Rule("a"), Rule(std::string(length, 'z'))});
    EXPECT_EQ(parse.BufferSize, 2u * length);
    ASSERT_EQ(parse.RuleCount, 2);
    EXPECT_EQ(parse.Rules->Next->Bytes, std::string(length, 'z'));
  }
}

TEST_F(LoadSyntaxTest, ClearReturnsToEmpty) {
  LoadRules(parse, BraceRules());
  parse.Clear();
  ExpectEmpty();
  // A second Clear finds no rules or buffers left to free and must leave the same state.
  parse.Clear();
  ExpectEmpty();
}

// "&Загрузка" reads this: off until the first successful load, then on through failed loads
// (which empty the rules) and Clear.
TEST_F(LoadSyntaxTest, LoadedOnceFromTheFirstSuccessOn) {
  const std::string missing = Path("missing.sss");
  EXPECT_FALSE(parse.LoadedOnce());
  EXPECT_FALSE(parse.LoadSyntax(missing.c_str()));
  EXPECT_FALSE(Load(kWideHeader));  // no complete rule
  EXPECT_FALSE(parse.LoadSyntax(nullptr));
  // A missing file, a header without records and a null name: none of them may count as a load.
  EXPECT_FALSE(parse.LoadedOnce());
  LoadRules(parse, BraceRules());
  EXPECT_TRUE(parse.LoadedOnce());
  EXPECT_FALSE(parse.LoadSyntax(missing.c_str()));
  ExpectEmpty();
  EXPECT_TRUE(parse.LoadedOnce());
  parse.Clear();
  EXPECT_TRUE(parse.LoadedOnce());
}

// Random and mutated files: never a crash, and what loads is consistent and bounded by the file.
TEST_F(LoadSyntaxTest, RandomBytesLoadSafely) {
  // The seed is fixed, so a round number reported below leads to the same bytes on the next run.
  std::mt19937 rng(12345);
  std::string valid;
  ASSERT_TRUE(EncodeSyntax(
      {Rule("\r\n", 1, rcEventAfter), Rule("/*", 3, rcEnterA), Rule("*/", 3, rcLeaveA)}, valid));
  const char alphabet[] = "0123456789ABCDEFG \r\n\x00\xff";
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    // Odd rounds damage a valid file, which gets deep into the records; even rounds are noise from
    // characters the format uses.
    if (round % 2) {
      bytes = valid;
      // Counts down to 0 inclusive, so 1 to 6 bytes are overwritten; the cut that follows may
      // leave anything from no bytes to the whole file.
      for (int k = int(rng() % 6); k >= 0; --k) bytes[rng() % bytes.size()] = char(rng());
      bytes.resize(rng() % (bytes.size() + 1));
    } else {
      bytes.resize(rng() % 300);
      // The alphabet contains a zero byte, so its size comes from sizeof, less the terminator;
      // strlen would stop early.
      for (char& c : bytes) c = alphabet[rng() % (sizeof alphabet - 1)];
      // Half of the files long enough get the wide layout, which random characters would seldom
      // select.
      if (bytes.size() > 3 && rng() % 2) bytes[3] = 'C';
    }
    bool ok = Load(bytes);
    size_t listed = List(parse).size();
    EXPECT_EQ(listed, parse.RuleCount);
    EXPECT_EQ(ok, listed > 0);
    // 34 is the smallest record: 30 fixed bytes, one token byte and 3 trailing ones. The 6 header
    // bytes leave room even for a last record without its trailing bytes.
    EXPECT_LE(listed * 34, bytes.size());
    // A length has 16 bits, so this bound holds even when a cut record has sized the buffers.
    EXPECT_LE(parse.BufferSize, 2u * 65535);
    for (const TTokenRule* r : List(parse)) {
      EXPECT_GT(r->Length, 0);
      EXPECT_EQ(r->Bytes.size(), r->Length);
    }
    // Also catches differences found inside Load. The first bad round ends the test, so that its
    // number is not buried under later failures.
    if (HasFailure()) {
      ADD_FAILURE() << "round " << round;
      break;
    }
  }
}

}  // namespace
