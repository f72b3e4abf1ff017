// The scanner against a deliberately plain model of the scanning steps: a linear search over the
// whole list and a fresh window from the bytes at every step, no index and no buffering.
#include <algorithm>
#include <cstring>
#include <random>

#include "syntax/syntax_text.h"
#include "tests/shared_prefix.h"
#include "tests/syntax_fixture.h"

namespace {

class ModelScanner {
 public:
  ModelScanner(std::vector<TTokenRule> rules, std::string file)
      : rules_(std::move(rules)), file_(std::move(file)) {}

  uint32_t Position = 0;
  uint16_t State = ssNormal, StateRuleIndex = 0, EventBits = 0;
  bool AfterDelimiter = false;
  std::string_view Buffer;  // the window of the last step

  uint8_t NextToken(uint32_t* count) {
    if (*count == 0 || rules_.empty() || Position >= file_.size()) return srEnd;
    const uint32_t n = std::min<uint32_t>(*count, uint32_t(file_.size() - Position));
    Buffer = std::string_view(file_).substr(Position, n);
    if (pending_ < 0) {
      int found = Search(n);
      if (found < 0) {
        AfterDelimiter = false;
        *count = 1;
        ++Position;
        return srChar;
      }
      if ((EventBits & 3) == 3) EventBits = 0;
      const TTokenRule& r = rules_[found];
      pending_ = found;
      *count = 0;
      if (r.Control & rcEventBefore) {
        EventBits |= r.BeforeMask;
        uint8_t event = Event();
        if (!(r.Control & rcKeepBefore)) EventBits = 0;
        return event;
      }
      return srToken;
    }
    if ((EventBits & 3) == 3) EventBits = 0;
    const TTokenRule& r = rules_[pending_];
    pending_ = -1;
    if (r.Control & rcClearOnEmit) EventBits = 0;
    uint8_t result = srToken;
    Position += r.Length;
    if (r.Control & rcSkipRepeats)
      while (file_.compare(Position, r.Length, r.Bytes) == 0 && Position < file_.size())
        Position += r.Length;
    *count = (r.Control & rcDropText) ? 0 : r.Length;
    if (r.Control & rcEventAfter) {
      EventBits |= r.AfterMask;
      result = Event();
      if (!(r.Control & rcKeepAfter)) EventBits = 0;
    }
    if (r.Control & rcClearBeforeCarry) EventBits = 0;
    EventBits |= r.CarryMask;
    if (r.Control & rcPseudoClose) result |= srPseudoClose;
    if (r.Control & rcPseudoOpen) result |= srPseudoOpen;
    return result;
  }

 private:
  uint8_t Event() const {
    switch (EventBits & 3) {
      case 0:
        return srLine;
      case 1:
        return srClose;
      case 2:
        return srOpen;
      default:
        return srToken;
    }
  }

  int Search(uint32_t n) {
    for (size_t i = 0; i < rules_.size(); ++i) {
      const TTokenRule& r = rules_[i];
      if (!(r.Length <= n && (r.Flags & rfScan) && Buffer.compare(0, r.Length, r.Bytes) == 0))
        continue;
      uint8_t f = r.Flags;
      if (f & rfAtStart)
        if (Position == 0 || AfterDelimiter) f &= ~rfAtStart;
      AfterDelimiter = f & rfDelimiter;
      if (f & rfAtEnd) {
        bool pass = r.Length == n;
        for (const TTokenRule& d : rules_)
          if ((d.Flags & rfDelimiter) && d.Length <= n - r.Length &&
              Buffer.compare(r.Length, d.Length, d.Bytes) == 0)
            pass = true;
        if (pass) f &= ~rfAtEnd;
      }
      if (f & (rfAtStart | rfAtEnd)) continue;
      const uint16_t s = State, w = r.Control;
      bool accept;
      if (w & rcAnyState)
        accept = true;
      else if (s == ssNormal)
        accept = true;
      else if ((s & w) == 0)
        accept = false;
      else
        accept = (s == ssRegionB && i <= StateRuleIndex) || (s == ssRegionA && i < StateRuleIndex);
      if (!accept) continue;
      bool applies = !(w & rcAnyState) || (s & w) != 0;
      if (applies && (w & (rcEnterA | rcLeaveA))) {
        if (w & rcLeaveA) {
          State = ssNormal;
          StateRuleIndex = 0;
        } else {
          State = ssRegionA;
          StateRuleIndex = uint16_t(i);
        }
      } else if (applies && (w & (rcToggleB | rcEnterB | rcLeaveB))) {
        if (w & rcLeaveB) {
          State = ssNormal;
          StateRuleIndex = 0;
        } else if (w & rcToggleB) {
          State = s == ssNormal ? ssRegionB : ssNormal;
          StateRuleIndex = s == ssNormal ? uint16_t(i) : 0;
        } else {
          State = ssRegionB;
          StateRuleIndex = uint16_t(i);
        }
      }
      return int(i);
    }
    return -1;
  }

  std::vector<TTokenRule> rules_;
  std::string file_;
  int pending_ = -1;
};

const char kAlphabet[] = "ab{} \n";

std::vector<TTokenRule> RandomRules(std::mt19937& rng) {
  auto chance = [&](int percent) { return int(rng() % 100) < percent; };
  std::vector<TTokenRule> rules(1 + rng() % 9);
  for (TTokenRule& r : rules) {
    uint32_t length = 1 + (chance(60) ? 0 : rng() % 3);
    for (uint32_t i = 0; i < length; ++i) r.Bytes += kAlphabet[rng() % (sizeof kAlphabet - 1)];
    r.Length = uint16_t(length);
    r.Flags = (chance(85) ? rfScan : 0) | (chance(25) ? rfAtStart : 0) |
              (chance(25) ? rfAtEnd : 0) | (chance(30) ? rfDelimiter : 0);
    for (int bit = 0; bit < 16; ++bit)
      if (chance(bit < 6 ? 20 : 15)) r.Control |= uint16_t(1u << bit);
    r.BeforeMask = uint16_t(rng() % 4);
    r.AfterMask = uint16_t(rng() % 4);
    r.CarryMask = uint16_t(rng() % 4);
    uint16_t* masks[] = {&r.BeforeMask, &r.AfterMask, &r.CarryMask};
    if (chance(20)) *masks[rng() % 3] |= emExtra;
  }
  return rules;
}

// Random pieces: rule tokens (so that rules meet) and single bytes of the alphabet.
std::string RandomInput(std::mt19937& rng, const std::vector<TTokenRule>& rules, size_t size) {
  std::string s;
  while (s.size() < size) {
    if (rng() % 2)
      s += rules[rng() % rules.size()].Bytes;
    else
      s += kAlphabet[rng() % (sizeof kAlphabet - 1)];
  }
  return s;
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

class ScannerDiffTest : public TempDirTest {
 protected:
  // Loads the rules and opens the input in parse; "" on success.
  std::string Open(const std::vector<TTokenRule>& rules, const std::string& input) {
    std::string syntax;
    EncodeSyntax(rules, syntax);
    // Files are written only when they change: most calls repeat the last rules or input.
    if (syntax != syntax_ || !parse.RuleCount) {
      syntax_ = syntax;
      if (!parse.LoadSyntax(WriteFile("rules.sss", syntax).c_str())) return "load failed";
    }
    if (input != input_) WriteFile("src", input_ = input);
    if (!parse.OpenSource(Path("src").c_str())) return "open failed";
    return "";
  }

  // The first step where the scanner and the model differ, or "" when none does. maxRun 0 steps
  // with NextToken, kWindows with NextToken and windows of changing size for the rule
  // searches (a pending token's emission gets the whole buffer), any other value with NextRun
  // and runs of at most that many bytes.
  static constexpr uint32_t kWindows = UINT32_MAX;
  std::string FirstDifference(const std::vector<TTokenRule>& rules, const std::string& input,
                              uint32_t maxRun) {
    if (std::string failed = Open(rules, input); !failed.empty()) return failed;
    ModelScanner model(rules, input);
    std::mt19937 windows(1);
    for (uint64_t step = 0;; ++step) {
      uint32_t window = parse.BufferSize;
      if (maxRun == kWindows && !parse.PendingRule) window = 1 + windows() % parse.BufferSize;
      uint32_t count = window;
      const uint8_t* bytes = parse.ReadBuffer;
      uint8_t r;
      if (maxRun == kWindows) {
        r = parse.NextToken(parse.ReadBuffer, &count);
      } else if (maxRun) {
        count = maxRun;
        r = parse.NextRun(&bytes, &count);
      } else {
        r = parse.NextToken(parse.ReadBuffer, &count);
      }
      // A run stands for that many single plain steps of the model.
      const uint32_t singles = r == srChar ? count : 1;
      for (uint32_t k = 0; k < singles; ++k) {
        uint32_t modelCount = window;
        uint8_t m = model.NextToken(&modelCount);
        uint32_t got = r == srChar ? 1 : count;
        const uint8_t* gotBytes = r == srChar ? bytes + k : bytes;
        uint32_t position = parse.Position - (r == srChar ? count - k - 1 : 0);
        std::string diff;
        auto num = [](uint32_t v) { return std::to_string(v); };
        if (m != r || (r != srEnd && modelCount != got))
          diff = "result " + num(r) + "/" + num(got) + ", model " + num(m) + "/" + num(modelCount);
        else if (r != srEnd && std::memcmp(gotBytes, model.Buffer.data(), got) != 0)
          diff = "bytes differ";
        else if (position != model.Position)
          diff = "position " + num(position) + ", model " + num(model.Position);
        else if (parse.State != model.State || parse.StateRuleIndex != model.StateRuleIndex ||
                 parse.EventBits != model.EventBits || parse.AfterDelimiter != model.AfterDelimiter)
          diff = "scan state differs";
        if (!diff.empty()) return "step " + num(uint32_t(step + k)) + ": " + diff;
      }
      if (r == srEnd) return "";
    }
  }

  // The same for NextBatch with batches of at most maxSteps steps: the text a batch appends is
  // what the model's steps pass on, and where a batch stops, the step that stopped it, the
  // position and the scan state are the model's. lend: the batch lends its last bytes, which
  // count as appended.
  std::string FirstBatchDifference(const std::vector<TTokenRule>& rules, const std::string& input,
                                   uint32_t maxSteps, bool lend) {
    if (std::string failed = Open(rules, input); !failed.empty()) return failed;
    ModelScanner model(rules, input);
    auto num = [](uint32_t v) { return std::to_string(v); };
    for (uint64_t step = 0;;) {
      std::string text, modelText;
      TScanBatch batch;
      const uint8_t r = parse.NextBatch(text, maxSteps, batch, lend);
      if (lend) text.append(reinterpret_cast<const char*>(batch.Lent), batch.LentCount);
      if (batch.Steps > maxSteps || (batch.Stopped && batch.Steps == maxSteps))
        return "batch before step " + num(uint32_t(step)) + ": over " + num(maxSteps) + " steps";
      uint32_t modelFirst = 0;
      for (uint32_t k = 0; k < batch.Steps; ++k) {
        uint32_t modelCount = parse.BufferSize;
        const uint8_t m = model.NextToken(&modelCount);
        if (m != srChar && m != srToken)
          return "step " + num(uint32_t(step + k)) + ": batched, model " + num(m);
        modelText.append(model.Buffer.data(), modelCount);
        if (k == 0) modelFirst = model.Position;
      }
      step += batch.Steps;
      if (text != modelText) return "batch before step " + num(uint32_t(step)) + ": text differs";
      if (batch.Steps && batch.FirstPosition != modelFirst)
        return "batch before step " + num(uint32_t(step)) + ": first position differs";
      if (batch.Stopped) {
        uint32_t modelCount = parse.BufferSize;
        const uint8_t m = model.NextToken(&modelCount);
        if (m != r || (r != srEnd && modelCount != batch.Count))
          return "step " + num(uint32_t(step)) + ": result " + num(r) + "/" + num(batch.Count) +
                 ", model " + num(m) + "/" + num(modelCount);
        if (r != srEnd && std::memcmp(batch.Bytes, model.Buffer.data(), batch.Count) != 0)
          return "step " + num(uint32_t(step)) + ": bytes differ";
        ++step;
      }
      if (parse.Position != model.Position)
        return "step " + num(uint32_t(step)) + ": position " + num(parse.Position) + ", model " +
               num(model.Position);
      if (parse.State != model.State || parse.StateRuleIndex != model.StateRuleIndex ||
          parse.EventBits != model.EventBits || parse.AfterDelimiter != model.AfterDelimiter)
        return "step " + num(uint32_t(step)) + ": scan state differs";
      if (batch.Stopped && r == srEnd) return "";
    }
  }

  // Drops pieces of the input, then rules, as long as the difference stays.
  void Shrink(std::vector<TTokenRule>& rules, std::string& input, uint32_t maxRun) {
    for (size_t chunk = std::max<size_t>(input.size() / 2, 1); chunk > 0; chunk /= 2)
      for (size_t at = 0; at + chunk <= input.size();) {
        std::string shorter = input.substr(0, at) + input.substr(at + chunk);
        if (!FirstDifference(rules, shorter, maxRun).empty())
          input = shorter;
        else
          at += chunk;
      }
    for (size_t i = 0; rules.size() > 1 && i < rules.size();) {
      std::vector<TTokenRule> fewer = rules;
      fewer.erase(fewer.begin() + i);
      std::string d = FirstDifference(fewer, input, maxRun);
      if (!d.empty() && d != "load failed")
        rules = fewer;
      else
        ++i;
    }
  }

  void Check(uint32_t seed, std::vector<TTokenRule> rules, std::string input, uint32_t maxRun) {
    std::string difference = FirstDifference(rules, input, maxRun);
    if (difference.empty()) return;
    Shrink(rules, input, maxRun);
    ADD_FAILURE() << "seed " << seed << ", maxRun " << maxRun << ": "
                  << FirstDifference(rules, input, maxRun) << "\ninput \"" << Escaped(input)
                  << "\"\nrules:\n"
                  << PrintSyntaxText(rules);
  }

  void CheckBatches(uint32_t seed, const std::vector<TTokenRule>& rules, const std::string& input,
                    uint32_t maxSteps) {
    for (bool lend : {false, true}) {
      std::string difference = FirstBatchDifference(rules, input, maxSteps, lend);
      if (difference.empty()) continue;
      ADD_FAILURE() << "seed " << seed << ", maxSteps " << maxSteps << (lend ? ", lent" : "")
                    << ": " << difference << "\ninput \"" << Escaped(input) << "\"\nrules:\n"
                    << PrintSyntaxText(rules);
    }
  }

  TParse parse;
  std::string syntax_, input_ = "-";
};

TEST_F(ScannerDiffTest, RandomRuleListsAndInputs) {
  for (uint32_t seed = 1; seed <= 5000 && !HasFailure(); ++seed) {
    std::mt19937 rng(seed);
    std::vector<TTokenRule> rules = RandomRules(rng);
    std::string input = RandomInput(rng, rules, rng() % 80);
    Check(seed, rules, input, 0);
    Check(seed, rules, input, 1 + rng() % 8);
  }
}

// Inputs past the size of one read block, with tokens and repeated tokens across block edges.
TEST_F(ScannerDiffTest, LargeInputsAcrossReadBlocks) {
  for (uint32_t seed = 1; seed <= 2 && !HasFailure(); ++seed) {
    std::mt19937 rng(seed);
    std::vector<TTokenRule> rules = RandomRules(rng);
    rules.push_back(Rule("ab", rfScan, rcSkipRepeats | rcAnyState));
    rules.push_back(Rule("\n", rfScan | rfDelimiter, rcEventAfter | rcAnyState));
    std::string input = RandomInput(rng, rules, (1u << 20) + 3000);
    // A run of a repeated token straddling the 1 MiB edge, then plain bytes across it.
    const size_t at = (1u << 20) - 501 - seed;
    for (size_t k = 0; k < 500; ++k) input.replace(at + 2 * k, 2, "ab");
    Check(seed, rules, input, seed == 1 ? 0 : 512);
    input.replace(at, 1000, std::string(1000, ' '));
    Check(seed, rules, input, seed == 1 ? 512 : 0);
  }
}

// Rule lists shaped as users write rich syntaxes: many rules sharing a first byte, keywords that
// need a word start and end, delimiters (some skipping repeats, some needing a word start
// themselves), regions; inputs made of words, blanks and punctuation.
std::vector<TTokenRule> RichRules(std::mt19937& rng) {
  auto chance = [&](int percent) { return int(rng() % 100) < percent; };
  // Words up to and past eight bytes: tokens are compared eight bytes at a time.
  static const char* const kWords[] = {"if", "in", "int", "i",        "do",        "done",
                                       "d",  "ab", "a",   "interval", "intervals", "intervalsx"};
  static const char* const kMarks[] = {" ", "  ", "(", ")", ";", "\n", "{", "}", "\"", "/*", "*/"};
  std::vector<TTokenRule> rules;
  const uint32_t count = 2 + rng() % 12;
  for (uint32_t i = 0; i < count; ++i) {
    TTokenRule r;
    if (chance(50)) {
      r.Bytes = kWords[rng() % std::size(kWords)];
      r.Flags = rfScan | (chance(85) ? rfAtStart : 0) | (chance(85) ? rfAtEnd : 0) |
                (chance(10) ? rfDelimiter : 0);
    } else {
      r.Bytes = kMarks[rng() % std::size(kMarks)];
      r.Flags =
          (chance(90) ? rfScan : 0) | (chance(85) ? rfDelimiter : 0) | (chance(10) ? rfAtStart : 0);
      if (chance(30)) r.Control |= rcSkipRepeats;
    }
    r.Length = uint16_t(r.Bytes.size());
    if (chance(25)) r.Control |= uint16_t(1u << (rng() % 6));  // a region bit
    if (chance(20)) r.Control |= rcEventAfter;
    if (chance(10)) r.Control |= rcEventBefore;
    if (chance(10)) r.Control |= rcDropText;
    r.CarryMask = uint16_t(chance(20) ? rng() % 3 : 0);
    rules.push_back(std::move(r));
  }
  return rules;
}

std::string RichInput(std::mt19937& rng, size_t size) {
  static const char* const kPieces[] = {
      "if", "int", "in", "done", "do", "x",  "ab", "ba", " ",        "   ",       "(",
      ")",  ";",   "\n", "{",    "}",  "\"", "/*", "*/", "interval", "intervals", "intervalsx"};
  std::string s;
  while (s.size() < size) s += kPieces[rng() % std::size(kPieces)];
  return s;
}

// A rule for the token bytes with random word conditions (the chances, in percent, of scan,
// atStart, atEnd and delimiter), now and then a region bit, an event after it or skipped repeats.
TTokenRule RandomRule(std::mt19937& rng, const std::string& bytes, const int (&chances)[4]) {
  auto chance = [&](int percent) { return int(rng() % 100) < percent; };
  TTokenRule r;
  r.Bytes = bytes;
  r.Length = uint16_t(bytes.size());
  r.Flags = (chance(chances[0]) ? rfScan : 0) | (chance(chances[1]) ? rfAtStart : 0) |
            (chance(chances[2]) ? rfAtEnd : 0) | (chance(chances[3]) ? rfDelimiter : 0);
  if (chance(15)) r.Control |= uint16_t(1u << (rng() % 6));  // a region bit
  if (chance(15)) r.Control |= rcEventAfter;
  if (chance(10)) r.Control |= rcSkipRepeats;
  return r;
}

// More rules sharing a first byte than a list is searched for (tokens of a, b and blanks, many
// of them alike): the lookups by trie, and runs of alike rules that fail together.
std::vector<TTokenRule> CrowdedRules(std::mt19937& rng) {
  auto chance = [&](int percent) { return int(rng() % 100) < percent; };
  std::vector<TTokenRule> rules;
  const uint32_t count = 20 + rng() % 60;
  for (uint32_t i = 0; i < count; ++i) {
    std::string bytes = chance(60) ? "a" : " ";
    for (uint32_t n = rng() % 4; n > 0; --n) bytes += "ab "[rng() % 3];
    const TTokenRule r = RandomRule(rng, bytes, {80, 40, 60, 50});
    rules.push_back(r);
    // Runs of alike rules, as a crafted syntax file has them.
    for (uint32_t n = chance(30) ? rng() % 6 : 0; n > 0; --n) rules.push_back(r);
  }
  return rules;
}

TEST_F(ScannerDiffTest, CrowdedFirstBytes) {
  for (uint32_t seed = 1; seed <= 1500 && !HasFailure(); ++seed) {
    std::mt19937 rng(seed);
    std::vector<TTokenRule> rules = CrowdedRules(rng);
    std::string input;
    for (uint32_t n = rng() % 120; n > 0; --n) input += "aab  b"[rng() % 6];
    Check(seed, rules, input, 0);
    Check(seed, rules, input, kWindows);
    CheckBatches(seed, rules, input, 1 + rng() % 600);
  }
}

// Tokens longer than a walk goes before the scanner's automaton takes over, sharing a long
// prefix: more or fewer than a list is searched for, some of them delimiters sought after a
// word-end rule, some prefixes of others. The inputs repeat the prefix, whole and cut, with
// matches and near misses at every place, past the bytes the automaton keeps notes for.
std::vector<TTokenRule> SharedPrefixRules(std::mt19937& rng, const std::string& prefix) {
  auto chance = [&](int percent) { return int(rng() % 100) < percent; };
  std::vector<TTokenRule> rules;
  const uint32_t count = chance(50) ? 2 + rng() % 12 : 17 + rng() % 20;
  for (uint32_t i = 0; i < count; ++i) {
    std::string bytes = prefix.substr(0, chance(70) ? prefix.size() : 1 + rng() % prefix.size());
    for (uint32_t n = rng() % 3; n > 0; --n) bytes += "abc"[rng() % 3];
    rules.push_back(RandomRule(rng, bytes, {75, 20, 30, 35}));
  }
  rules.push_back(Rule("a", rfScan | rfAtEnd, chance(50) ? rcEventAfter : 0, 0, 1));
  rules.push_back(Rule(" ", rfScan | rfDelimiter));
  return rules;
}

TEST_F(ScannerDiffTest, LongTokensSharingAPrefix) {
  for (uint32_t seed = 1; seed <= 120 && !HasFailure(); ++seed) {
    std::mt19937 rng(seed);
    const std::string prefix = SharedPrefix(rng, 65);
    std::vector<TTokenRule> rules = SharedPrefixRules(rng, prefix);
    std::vector<std::string> tokens;
    for (const TTokenRule& r : rules) tokens.push_back(r.Bytes);
    const std::string input = SharedPrefixText(rng, prefix, tokens, 2000);
    Check(seed, rules, input, 0);
    Check(seed, rules, input, kWindows);
    Check(seed, rules, input, 1 + rng() % 8);
    CheckBatches(seed, rules, input, 1 + rng() % 600);
  }
}

// Batches against the model: the plain rule lists above, and rich ones.
TEST_F(ScannerDiffTest, BatchesMatchTheSteps) {
  for (uint32_t seed = 1; seed <= 3000 && !HasFailure(); ++seed) {
    std::mt19937 rng(seed);
    std::vector<TTokenRule> rules = RandomRules(rng);
    CheckBatches(seed, rules, RandomInput(rng, rules, rng() % 80), 1 + rng() % 600);
    std::vector<TTokenRule> rich = RichRules(rng);
    const std::string input = RichInput(rng, rng() % 200);
    CheckBatches(seed, rich, input, 1 + rng() % 8);
    CheckBatches(seed, rich, input, 512);
    Check(seed, rich, input, 0);
    Check(seed, rich, input, 1 + rng() % 8);
  }
  std::mt19937 rng(7);
  std::vector<TTokenRule> rules = RichRules(rng);
  rules.push_back(Rule(" ", rfScan | rfDelimiter, rcSkipRepeats | rcAnyState));
  CheckBatches(7, rules, RichInput(rng, (1u << 20) + 5000), 512);
  // Repeats of a one-byte token that acts anywhere, running past the bytes buffered at once.
  rules.insert(rules.begin(), Rule(" ", rfScan | rfDelimiter, rcSkipRepeats));
  std::string input = RichInput(rng, (1u << 20) + 5000);
  input.replace((1u << 20) - 1000, 2000, std::string(2000, ' '));
  CheckBatches(8, rules, input, 512);
  // The same for a token that reports: its step is taken apart from the bytes before it, which
  // must be passed on before the repeats move the view (also when the batch lends them).
  // The repeats run longer than the bytes the view holds at once.
  rules.insert(rules.begin(), Rule(" ", rfScan | rfDelimiter, rcSkipRepeats | rcEventAfter, 0, 1));
  CheckBatches(9, rules, "a" + std::string((1u << 20) + 300, ' ') + "b" + input.substr(0, 1000),
               512);
}

}  // namespace
