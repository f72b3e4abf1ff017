/*
 * Converts rule-list text to TTokenRule lists and back, and compiles such text to syntax file
 * bytes. The parser takes the text line by line: a quoted token or the word define opens a
 * statement, and the words after it gather in attrs_. EndStatement stores them when the next
 * statement opens or the text ends, so a statement may span lines. The first failure stops the
 * parse and empties the rule list. The name tables serve parser and printer alike, which keeps the
 * two forms in step.
 */
#include "syntax/syntax_text.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/ascii_text.h"
#include "platform/hex_text.h"
#include "syntax/syntax_encoder.h"

namespace {

// One spelling and its bit. The printer walks the tables in order, so reordering entries changes
// printed text but not what parses.
struct TName {
  const char* Name;
  uint16_t Bit;
};

const TName kFlagNames[] = {{"scan", rfScan},
                            {"paint", rfPaint},
                            {"atStart", rfAtStart},
                            {"atEnd", rfAtEnd},
                            {"delimiter", rfDelimiter}};
const TName kControlNames[] = {
    {"anyState", rcAnyState},       {"enterA", rcEnterA},
    {"leaveA", rcLeaveA},           {"toggleB", rcToggleB},
    {"enterB", rcEnterB},           {"leaveB", rcLeaveB},
    {"dropText", rcDropText},       {"eventBefore", rcEventBefore},
    {"eventAfter", rcEventAfter},   {"skipRepeats", rcSkipRepeats},
    {"clearOnEmit", rcClearOnEmit}, {"clearBeforeCarry", rcClearBeforeCarry},
    {"keepBefore", rcKeepBefore},   {"keepAfter", rcKeepAfter},
    {"pseudoClose", rcPseudoClose}, {"pseudoOpen", rcPseudoOpen}};
const TName kMaskNames[] = {{"close", emClose}, {"open", emOpen}, {"extra", emExtra}};
constexpr uint16_t kMaskBits = emClose | emOpen | emExtra;

// The bit of word in a name table, with or without the family prefix; nullopt when unknown.
template <size_t N>
std::optional<uint16_t> LookUp(const TName (&table)[N], std::string_view prefix,
                               std::string_view word) {
  // The word must be longer than the prefix, so a bare "rf" goes on to the plain names. "rfScan"
  // is compared as "Scan", which matches "scan" without regard to case.
  if (word.size() > prefix.size() && EqualsNoCase(word.substr(0, prefix.size()), prefix))
    for (const TName& n : table)
      if (EqualsNoCase(word.substr(prefix.size()), n.Name)) return n.Bit;
  for (const TName& n : table)
    if (EqualsNoCase(word, n.Name)) return n.Bit;
  return std::nullopt;
}

// '\r' counts as blank, so lines ending in "\r\n" parse like those ending in "\n". '\n' is absent
// because Run has already split the text there.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

int HexValue(char c) {
  // A result of 255 means the character is not a hex digit; it becomes -1 so that callers can test
  // for a negative value.
  uint8_t v = HexDigitValue(uint8_t(c));
  return v == 255 ? -1 : v;
}

// Everything a rule's words can set; a definition holds the same.
struct TAttrs {
  uint8_t Flags = 0;
  uint16_t Control = 0;
  uint16_t Masks[3] = {0, 0, 0};  // before, after, carry
  // Optional, so that a set without a colour leaves an earlier colour alone while an explicit
  // black (0) still replaces it.
  std::optional<uint32_t> Color;
  bool AnyCase = false;  // the rule stands for every letter case of its token

  // Merges a defined set into the current words. Bits are only ever added, so a later word cannot
  // clear one, but the last colour wins: after "define keyword color=#000080", "keyword
  // color=#FF0000" ends up red and the reverse order ends up #000080.
  void Add(const TAttrs& o) {
    AnyCase |= o.AnyCase;
    Flags |= o.Flags;
    Control |= o.Control;
    for (int i = 0; i < 3; ++i) Masks[i] |= o.Masks[i];
    if (o.Color) Color = o.Color;
  }
};

// The order must match the indices of TAttrs::Masks: KeyValue stores by position here and
// EndStatement reads the masks back by index.
const char* const kMaskKeys[3] = {"before", "after", "carry"};

// Parser for a single text. Run moves the result out at its end, so each text needs a new object,
// and the text must stay alive until Run returns because only a view of it is kept.
class TTextParser {
 public:
  TTextParser(std::string_view text, std::string_view file) : text_(text) {
    result_.Error.File = file;
  }

  TSyntaxTextResult Run() {
    size_t lineStart = 0;
    // "<=" gives an empty text, or the part after a final '\n', one pass as an empty line. The
    // loop still ends, because lineStart then becomes size + 1.
    while (lineStart <= text_.size() && !failed_) {
      size_t end = text_.find('\n', lineStart);
      if (end == std::string_view::npos) end = text_.size();
      ++line_;
      ParseLine(text_.substr(lineStart, end - lineStart));
      lineStart = end + 1;
    }
    // No token or define follows the last statement, so it is closed here. This can still fail,
    // hence Ok is set afterwards.
    if (!failed_) EndStatement();
    result_.Ok = !failed_;
    if (failed_) result_.Rules.clear();
    return std::move(result_);
  }

 private:
  enum class TStatement { None, Rule, Define };

  // Keeps the first error and ignores later ones, so callers may carry on briefly after a failure.
  // column is a 0-based index into the line and is stored 1-based.
  void Fail(size_t column, std::string message) {
    if (failed_) return;
    failed_ = true;
    result_.Error.Line = line_;
    result_.Error.Column = uint32_t(column + 1);
    result_.Error.Message = std::move(message);
  }

  void ParseLine(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && !failed_) {
      if (IsBlank(s[i])) {
        ++i;
        continue;
      }
      // Tested only where a word begins: in "color=#000080" the '#' lies inside a word, which runs
      // to the next blank. The same holds for a double quote.
      if (s[i] == '#') return;  // a comment runs to the end of the line
      if (s[i] == '"') {
        i = ParseToken(s, i);
        continue;
      }
      size_t start = i;
      while (i < s.size() && !IsBlank(s[i])) ++i;
      std::string_view word = s.substr(start, i - start);
      // Handled ahead of Word because define closes the open statement instead of adding to it.
      if (EqualsNoCase(word, "define")) {
        i = ParseDefineName(s, i, start);
      } else {
        Word(word, start);
      }
    }
  }

  // Reads the quoted token at s[open] and starts its rule; returns the index after it.
  size_t ParseToken(std::string_view s, size_t open) {
    // The previous rule must be finished before a new one is appended: EndStatement fills in
    // Rules.back() and puts the case copies directly behind it.
    EndStatement();
    // Every failure here returns the line's length, which leaves ParseLine nothing more to read.
    if (failed_) return s.size();
    std::string bytes;
    size_t i = open + 1;
    for (;;) {
      if (i >= s.size()) {
        Fail(open, "the token is not closed on its line");
        return s.size();
      }
      char c = s[i];
      if (c == '"') break;
      if (c != '\\') {
        bytes += c;
        ++i;
        continue;
      }
      if (i + 1 >= s.size()) {
        Fail(i, "a backslash ends the line inside the token");
        return s.size();
      }
      char e = s[i + 1];
      switch (e) {
        case '\\':
          bytes += '\\';
          break;
        case '"':
          bytes += '"';
          break;
        case 't':
          bytes += '\t';
          break;
        case 'r':
          bytes += '\r';
          break;
        case 'n':
          bytes += '\n';
          break;
        case '0':
          bytes += '\0';
          break;
        case 'x':
        case 'X': {
          // A digit missing at the end of the line counts as invalid, so the reads stay inside s.
          int h = i + 2 < s.size() ? HexValue(s[i + 2]) : -1;
          int l = i + 3 < s.size() ? HexValue(s[i + 3]) : -1;
          if (h < 0 || l < 0) {
            Fail(i, "\\x takes exactly two hex digits");
            return s.size();
          }
          // "\x41" gives 4 * 16 + 1 = 65, the letter A. The two digits are skipped here and the
          // backslash and letter by the common step below, four characters in all.
          bytes += char(h * 16 + l);
          i += 2;
          break;
        }
        default:
          Fail(i,
               std::string("unknown escape \\") + e + " (use \\\\ \\\" \\t \\r \\n \\0 or \\xHH)");
          return s.size();
      }
      i += 2;
    }
    if (bytes.empty()) {
      // The syntax file reader drops such rules: they would match everywhere.
      Fail(open, "the token is empty");
      return s.size();
    }
    // Length is a 16-bit field, so a longer token would be cut off by the cast below.
    if (bytes.size() > 0xFFFF) {
      Fail(open, "the token is longer than 65535 bytes");
      return s.size();
    }
    if (result_.Rules.size() >= 0xFFFF) {
      Fail(open, "more than 65535 rules");
      return s.size();
    }
    TTokenRule rule;
    // Length is taken before the move, which leaves bytes in an unspecified state.
    rule.Length = uint16_t(bytes.size());
    rule.Bytes = std::move(bytes);
    result_.Rules.push_back(std::move(rule));
    statement_ = TStatement::Rule;
    // The position is saved because some errors of a rule show only when it ends, possibly lines
    // further on.
    statementLine_ = line_;
    statementColumn_ = open;
    attrs_ = {};
    return i + 1;
  }

  // After the word "define" at defineAt: reads the name that follows on the same line.
  size_t ParseDefineName(std::string_view s, size_t i, size_t defineAt) {
    // Closing the previous statement first also stores a previous define, so the duplicate check
    // below sees it. A failure here needs no test: Fail keeps the first error, and ParseLine stops
    // after this call.
    EndStatement();
    while (i < s.size() && IsBlank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    std::string_view name = s.substr(start, i - start);
    if (name.empty() || name[0] == '#') {
      Fail(defineAt, "define needs a name on its line");
      return s.size();
    }
    bool identifier = !(name[0] >= '0' && name[0] <= '9');
    // Excluding '=' matters: Word treats anything with '=' as a field, so a name containing it
    // could never be used.
    for (char c : name)
      identifier = identifier && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9') || c == '_' || c == '-');
    if (!identifier) {
      Fail(start, "a defined name is made of letters, digits, '_' and '-'");
      return s.size();
    }
    // Word tries built-in names before defined ones, so such a define would be hidden. The mask
    // names close, open and extra stay available, since they are looked up only in mask values.
    if (Builtin(name) || EqualsNoCase(name, "define")) {
      Fail(start, "'" + std::string(name) + "' is a built-in name");
      return s.size();
    }
    std::string key = LowerCase(name);
    if (defines_.count(key)) {
      Fail(start, "'" + std::string(name) + "' is already defined");
      return s.size();
    }
    // The name enters defines_ only when the statement ends, so a define that uses its own name
    // fails with an unknown word.
    statement_ = TStatement::Define;
    defineName_ = key;
    attrs_ = {};
    return i;
  }

  static std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
  }

  static bool Builtin(std::string_view w) {
    if (LookUp(kFlagNames, "rf", w) || LookUp(kControlNames, "rc", w)) return true;
    for (const char* k : kMaskKeys)
      if (EqualsNoCase(w, k)) return true;
    return EqualsNoCase(w, "color") || EqualsNoCase(w, "none") || EqualsNoCase(w, "anyCase");
  }

  // One attribute word of the current statement.
  void Word(std::string_view w, size_t at) {
    if (statement_ == TStatement::None) {
      Fail(at, "'" + std::string(w) + "' before any rule: a rule starts with its token in \"\"");
      return;
    }
    // Splits at the first '='. The value's own position is passed on so that an error points at
    // the value and not at the key.
    size_t eq = w.find('=');
    if (eq != std::string_view::npos) {
      KeyValue(w.substr(0, eq), w.substr(eq + 1), at, at + eq + 1);
      return;
    }
    if (EqualsNoCase(w, "anyCase")) {
      attrs_.AnyCase = true;
    } else if (auto bit = LookUp(kFlagNames, "rf", w)) {
      attrs_.Flags |= uint8_t(*bit);
    } else if (auto control = LookUp(kControlNames, "rc", w)) {
      attrs_.Control |= *control;
    } else if (auto it = defines_.find(LowerCase(w)); it != defines_.end()) {
      attrs_.Add(it->second);
    } else {
      Fail(at, "unknown word '" + std::string(w) + "'");
    }
  }

  void KeyValue(std::string_view key, std::string_view value, size_t keyAt, size_t valueAt) {
    for (int m = 0; m < 3; ++m) {
      if (!EqualsNoCase(key, kMaskKeys[m])) continue;
      // Repeated fields add up: "before=open before=close" sets both bits. On a bad value
      // ParseMask has already recorded the error.
      if (auto mask = ParseMask(value, valueAt)) attrs_.Masks[m] |= *mask;
      return;
    }
    if (EqualsNoCase(key, "color")) {
      if (auto color = ParseColor(value))
        attrs_.Color = *color;
      else
        Fail(valueAt, "a colour is #RRGGBB or 0x followed by 1 to 8 hex digits");
      return;
    }
    Fail(keyAt, "unknown field '" + std::string(key) + "' (before, after, carry or color)");
  }

  std::optional<uint16_t> ParseMask(std::string_view value, size_t at) {
    // Accepted only as the whole value. It adds no bits and does not clear bits set earlier, for
    // instance by a defined set.
    if (EqualsNoCase(value, "none")) return uint16_t(0);
    uint16_t mask = 0;
    size_t start = 0;
    // Takes the parts between plus signs in turn. "open+" leaves an empty last part, which matches
    // no name and is reported at the position after the plus.
    for (;;) {
      size_t plus = value.find('+', start);
      std::string_view part =
          value.substr(start, plus == std::string_view::npos ? value.size() - start : plus - start);
      auto bit = LookUp(kMaskNames, "em", part);
      if (!bit) {
        Fail(at + start, "'" + std::string(part) + "' is not close, open or extra");
        return std::nullopt;
      }
      mask |= *bit;
      if (plus == std::string_view::npos) return mask;
      start = plus + 1;
    }
  }

  static std::optional<uint32_t> ParseColor(std::string_view v) {
    // Does no overflow check: both callers pass at most 8 digits, which just fit in 32 bits.
    auto hex = [](std::string_view digits) -> std::optional<uint32_t> {
      uint32_t n = 0;
      for (char c : digits) {
        int d = HexValue(c);
        if (d < 0) return std::nullopt;
        n = n * 16 + uint32_t(d);
      }
      return n;
    };
    // The outer bytes trade places and green stays: "#123456" becomes 0x00563412.
    if (v.size() == 7 && v[0] == '#') {
      auto rgb = hex(v.substr(1));
      if (!rgb) return std::nullopt;
      // #RRGGBB to TColor 0x00BBGGRR
      return ((*rgb >> 16) & 0xFF) | (*rgb & 0xFF00) | ((*rgb & 0xFF) << 16);
    }
    // A total of 3 to 10 characters means 1 to 8 digits. The value is used as it stands, without
    // swapping, so 0x80 is the same colour as #800000.
    if (v.size() > 2 && v.size() <= 10 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X'))
      return hex(v.substr(2));
    return std::nullopt;
  }

  // Closes the open statement and does nothing when there is none. Rule fields are written only
  // here because their words may come from several lines.
  void EndStatement() {
    if (failed_) return;
    if (statement_ == TStatement::Rule) {
      TTokenRule& r = result_.Rules.back();
      r.Flags = attrs_.Flags;
      r.Control = attrs_.Control;
      r.BeforeMask = attrs_.Masks[0];
      r.AfterMask = attrs_.Masks[1];
      r.CarryMask = attrs_.Masks[2];
      r.Color = attrs_.Color.value_or(0);
      int extras = 0;
      // Counted on the merged masks, since a defined set and the rule's own words can each bring
      // in extra. EncodeSyntax refuses such rules too, but can only give an index.
      for (uint16_t m : attrs_.Masks) extras += (m & emExtra) ? 1 : 0;
      if (extras > 1) {
        // Fail takes its line from line_, so the error is moved back to where the rule's token
        // stands.
        line_ = statementLine_;
        Fail(statementColumn_, "extra may be in only one of before, after and carry");
      }
      // Appending rules may reallocate the vector, so r must not be used after this call.
      if (attrs_.AnyCase) AddCaseVariants();
    } else if (statement_ == TStatement::Define) {
      // Stores a finished copy with the sets it uses already merged in, so using the name later
      // needs no recursion.
      defines_[defineName_] = attrs_;
    }
    statement_ = TStatement::None;
  }

  // Appends, after the rule just ended, one copy for every other letter case of its token, so
  // that a keyword matches however it is written. The scanner compares bytes exactly; the
  // copies are ordinary rules and a dump lists them all.
  void AddCaseVariants() {
    constexpr size_t kMaxLetters = 10;  // 1024 rules
    // A copy, not a reference: the push_back calls below may move the rules.
    const TTokenRule base = result_.Rules.back();
    std::vector<size_t> letters;
    // Positions whose lower and upper forms differ, so digits and punctuation do not use up the
    // letter limit.
    for (size_t i = 0; i < base.Bytes.size(); ++i)
      if (AsciiLower(base.Bytes[i]) != AsciiUpper(base.Bytes[i])) letters.push_back(i);
    line_ = statementLine_;
    if (letters.size() > kMaxLetters) {
      Fail(statementColumn_, "anyCase takes a token of at most 10 letters");
      return;
    }
    // The rule itself is already in the list, hence the minus one. The letter limit is checked
    // first, which keeps the shift small.
    if (result_.Rules.size() + (size_t(1) << letters.size()) - 1 > 0xFFFF) {
      Fail(statementColumn_, "more than 65535 rules");
      return;
    }
    // Each bit of flips inverts one letter. For "if", 1 gives "If", 2 gives "iF" and 3 gives "IF";
    // 0 would repeat the base rule. A token without letters gets no copies.
    for (uint32_t flips = 1; flips < (1u << letters.size()); ++flips) {
      TTokenRule copy = base;
      for (size_t j = 0; j < letters.size(); ++j) {
        if (!(flips & (1u << j))) continue;
        char& c = copy.Bytes[letters[j]];
        c = AsciiLower(c) == c ? AsciiUpper(c) : AsciiLower(c);
      }
      result_.Rules.push_back(std::move(copy));
    }
  }

  std::string_view text_;
  TSyntaxTextResult result_;
  bool failed_ = false;
  uint32_t line_ = 0;
  TStatement statement_ = TStatement::None;
  uint32_t statementLine_ = 0;
  // 0-based, as Fail expects.
  size_t statementColumn_ = 0;
  TAttrs attrs_;
  std::string defineName_;
  // Keyed by lower-case name.
  std::map<std::string, TAttrs> defines_;
};

void PrintToken(const TTokenRule& r, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  out += '"';
  // Bytes past Length are left out, and a Length greater than the string does not read past its
  // end.
  size_t n = std::min<size_t>(r.Length, r.Bytes.size());
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = uint8_t(r.Bytes[i]);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        // Other bytes are escaped one by one, so a zero byte prints as \x00 and 0xE9 as \xE9;
        // ParseToken turns both back into the same byte.
        if (c >= 0x20 && c < 0x7F) {
          out += char(c);
        } else {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        }
    }
  }
  out += '"';
}

void PrintMask(const char* key, uint16_t mask, std::string& out) {
  mask &= kMaskBits;
  // An empty mask needs no text, as an unset mask parses as 0.
  if (!mask) return;
  out += ' ';
  out += key;
  char sep = '=';
  for (const TName& n : kMaskNames) {
    if (!(mask & n.Bit)) continue;
    out += sep;
    out += n.Name;
    // The first name follows '=', later ones '+', as in "carry=close+open".
    sep = '+';
  }
}

void PrintColor(uint32_t color, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  auto hex = [&](uint32_t v, int digits) {
    for (int d = digits - 1; d >= 0; --d) out += kHex[(v >> (4 * d)) & 15];
  };
  // The #RRGGBB form has no place for the top byte, so a colour that uses it is printed raw with
  // all 8 digits.
  if (color >> 24) {
    out += " color=0x";
    hex(color, 8);
  } else {
    // Red is the low byte and goes first, undoing the swap in ParseColor: 0x00563412 prints as
    // #123456.
    out += " color=#";
    hex(color & 0xFF, 2);
    hex((color >> 8) & 0xFF, 2);
    hex((color >> 16) & 0xFF, 2);
  }
}

}  // namespace

std::string FormatSyntaxTextError(const TSyntaxTextError& e) {
  // The message quotes words of the rule text: their control bytes go out escaped.
  std::string file, message;
  return std::string(ControlEscaped(e.File, file)) + ":" + std::to_string(e.Line) + ":" +
         std::to_string(e.Column) + ": " + std::string(ControlEscaped(e.Message, message));
}

TSyntaxTextResult ParseSyntaxText(std::string_view text, std::string_view fileName) {
  return TTextParser(text, fileName).Run();
}

std::string PrintSyntaxText(const std::vector<TTokenRule>& rules) {
  // Tokens are padded to a common width (up to a limit) so that the fields line up.
  std::vector<std::string> tokens;
  size_t width = 0;
  for (const TTokenRule& r : rules) {
    tokens.emplace_back();
    PrintToken(r, tokens.back());
    width = std::max(width, tokens.back().size());
  }
  // Tokens longer than 16 characters, quotes and escapes included, get no padding and push their
  // own fields to the right.
  width = std::min<size_t>(width, 16);
  std::string out;
  for (size_t i = 0; i < rules.size(); ++i) {
    const TTokenRule& r = rules[i];
    std::string line = tokens[i];
    for (const TName& n : kFlagNames)
      if (r.Flags & n.Bit) (line += ' ') += n.Name;
    for (const TName& n : kControlNames)
      if (r.Control & n.Bit) (line += ' ') += n.Name;
    PrintMask("before", r.BeforeMask, line);
    PrintMask("after", r.AfterMask, line);
    PrintMask("carry", r.CarryMask, line);
    // A zero colour can be omitted without loss, because parsing yields 0 anyway; it is still
    // shown for rules that paint.
    if (r.Color || (r.Flags & rfPaint)) PrintColor(r.Color, line);
    // Pads only when fields follow, so a bare token gets no trailing blanks. With a width of 7,
    // the 3-character token "{" gets 4 extra blanks before its first field.
    if (line.size() > tokens[i].size() && tokens[i].size() < width)
      line.insert(tokens[i].size(), width - tokens[i].size(), ' ');
    out += line;
    out += '\n';
  }
  return out;
}

std::vector<TTokenRule> CopyRules(const TParse& parse) {
  std::vector<TTokenRule> rules;
  for (const TTokenRule* r = parse.Rules; r; r = r->Next) {
    rules.push_back(*r);
    // The copied pointer would still lead into the list owned by parse.
    rules.back().Next = nullptr;
  }
  return rules;
}

bool SameRule(const TTokenRule& a, const TTokenRule& b) {
  // Bytes is compared whole, so characters beyond Length count here although PrintSyntaxText omits
  // them.
  return a.Length == b.Length && a.Bytes == b.Bytes && a.Flags == b.Flags &&
         a.BeforeMask == b.BeforeMask && a.AfterMask == b.AfterMask && a.CarryMask == b.CarryMask &&
         a.Control == b.Control && a.Color == b.Color;
}

bool SameRules(const std::vector<TTokenRule>& a, const std::vector<TTokenRule>& b) {
  // The form with both end iterators makes lists of different length unequal instead of reading
  // past the shorter one.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameRule);
}

TStatus CompileSyntax(std::string_view text, std::string_view fileName, std::string& bytes) {
  TSyntaxTextResult parsed = ParseSyntaxText(text, fileName);
  const std::string file(fileName);
  if (!parsed.Ok)
    return TStatus(TStatusKind::skBadFormat, FormatSyntaxTextError(parsed.Error))
        .SetDone(parsed.Error.Line);
  // A text with only comments or defines parses successfully, so the empty list is caught here.
  if (parsed.Rules.empty())
    return TStatus(TStatusKind::skBadFormat,
                   "'" + file + "' holds no rule; a syntax file needs at least one");
  // Encoded into a local string because EncodeSyntax may fail part way; bytes then keeps its old
  // content.
  std::string out;
  size_t bad = 0;
  if (!EncodeSyntax(parsed.Rules, out, &bad))
    return TStatus(TStatusKind::skBadFormat, "rule " + std::to_string(bad + 1) + " of '" + file +
                                                 "' cannot be written to a syntax file");
  bytes = std::move(out);
  return TStatus::Ok();
}
