// The readable text form of a rule list: what syntax sources are written in, what `ramulix-cli
// syntax compile` turns into a syntax file and what `syntax dump` prints.
//
//   # comment (a "#" that begins a word)
//   define keyword paint atStart atEnd color=#000080
//   "\r\n"  scan anyState leaveB eventAfter
//   "{"     scan eventAfter carry=open
//           paint color=#800000          # a line without a token continues the rule above
//   "while" keyword
//
// A rule starts with its token in double quotes (never empty; escapes \\ \" \t \r \n \0 \xHH;
// any other byte stands for itself); the words after it, up to the next token or `define`, set
// its fields:
//   Flags    scan paint atStart atEnd delimiter
//   Control  anyState enterA leaveA toggleB enterB leaveB dropText eventBefore eventAfter
//            skipRepeats clearOnEmit clearBeforeCarry keepBefore keepAfter pseudoClose
//            pseudoOpen
//   masks    before=, after=, carry= with close, open, extra joined by "+" (or none)
//   Color    color=#RRGGBB, or color=0xHHHHHHHH for a raw TColor value
//   anyCase  the rule is followed by a copy of itself for every other letter case of its
//            token (ASCII letters, at most 10 of them)
// Names are case-insensitive and may carry their family prefix (rfScan, rcEventAfter, emOpen).
// `define NAME words...` names a set of words; NAME then stands for them. Unset fields are 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/parse.h"

struct TSyntaxTextError {
  std::string File;
  uint32_t Line = 0;    // 1-based
  uint32_t Column = 0;  // 1-based, counted in bytes
  std::string Message;
};

// "file:line:column: message".
std::string FormatSyntaxTextError(const TSyntaxTextError& error);

struct TSyntaxTextResult {
  bool Ok = false;
  std::vector<TTokenRule> Rules;  // Length is the token's size, Next is null; empty on failure
  TSyntaxTextError Error;         // the first error, when not Ok
};

// Parses a rule-list text; fileName only labels errors. Never throws; stops at the first error.
// A rule that a syntax file cannot hold (emExtra in two masks) is an error here.
TSyntaxTextResult ParseSyntaxText(std::string_view text, std::string_view fileName);

// The syntax compiler: a rule-list text to the bytes of a syntax file (bytes is set only on
// success). skBadFormat with Done() the line of the error and the reason
// "file:line:column: message" for a text error; skBadFormat with Done() 0 for a text without
// rules ("'file' holds no rule; a syntax file needs at least one") and for a rule that no
// syntax file can hold ("rule N of 'file' cannot be written to a syntax file").
TStatus CompileSyntax(std::string_view text, std::string_view fileName, std::string& bytes);

// Prints rules one per line in the form ParseSyntaxText reads, so that parsing the result gives
// the same rules. Bytes beyond Length and mask bits other than close, open and extra are not
// printed (no syntax file holds them).
std::string PrintSyntaxText(const std::vector<TTokenRule>& rules);

// The rules of a loaded TParse, in list order, with Next cleared.
std::vector<TTokenRule> CopyRules(const TParse& parse);

// Field-by-field equality, Next ignored.
bool SameRule(const TTokenRule& a, const TTokenRule& b);
bool SameRules(const std::vector<TTokenRule>& a, const std::vector<TTokenRule>& b);
