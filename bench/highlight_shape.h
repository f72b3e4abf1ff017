// A heavy highlighting load for benchmarks: 200 painted rules of a C-like language (keywords that
// count only between delimiters, operators, punctuation that also delimits) and long source lines
// made of those tokens, identifiers and blanks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "syntax/parse.h"
#include "tests/rule_builder.h"

// The rules, linked in list order; rules[0] is the head.
inline std::vector<TTokenRule> HeavyPaintedRules(size_t count = 200) {
  static const char* const kKeywords[] = {
      "if",     "else",   "while",    "for",      "do",       "switch",  "case",   "default",
      "break",  "return", "continue", "goto",     "int",      "char",    "long",   "short",
      "float",  "double", "void",     "unsigned", "signed",   "struct",  "union",  "enum",
      "const",  "static", "extern",   "register", "volatile", "typedef", "sizeof", "inline",
      "auto",   "bool",   "true",     "false",    "nullptr",  "class",   "public", "private",
      "friend", "new",    "delete",   "this",     "template", "typename"};
  static const char* const kOperators[] = {"==", "!=", "<=", ">=", "&&", "||", "<<", ">>", "->",
                                           "++", "--", "+=", "-=", "*=", "/=", "=",  "+",  "-",
                                           "*",  "/",  "%",  "<",  ">",  "!",  "&",  "|",  "^"};
  static const char* const kPunctuation[] = {" ", "\t", "(", ")", "{", "}", "[", "]", ";", ","};
  std::vector<TTokenRule> rules;
  auto add = [&](std::string bytes, uint8_t flags, uint32_t color) {
    rules.push_back(PaintRule(std::move(bytes), flags, color));
  };
  for (const char* p : kPunctuation) add(p, rfScan | rfPaint | rfDelimiter, 0x00008000);
  for (const char* o : kOperators) add(o, rfScan | rfPaint, 0x000000FF);
  for (const char* k : kKeywords) add(k, rfScan | rfPaint | rfAtStart | rfAtEnd, 0x00FF0000);
  // The rest: library names, painted wherever they stand.
  for (size_t i = 0; rules.size() < count; ++i)
    add("lib_" + std::to_string(i * 7919 % 1000), rfScan | rfPaint, 0x00800080);
  rules.resize(count);
  for (size_t i = 0; i + 1 < rules.size(); ++i) rules[i].Next = &rules[i + 1];
  return rules;
}

// A source line of exactly `length` bytes.
inline std::string HeavyLine(size_t length, uint32_t seed) {
  static const char* const kWords[] = {
      "if",    "(",     "count", "->",   "limit", ")",     "{",      "return", "lib_7",
      "value", "+",     "1",     ";",    "}",     "while", "buffer", "[",      "index",
      "]",     "==",    "0",     "else", "elif",  "x",     "total",  "+=",     "lib_919",
      "int",   "const", "char",  "*",    "name",  ",",     "size_t", "len",    "default"};
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  std::string line;
  while (line.size() < length) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    line += kWords[state % (sizeof(kWords) / sizeof(kWords[0]))];
    line += ' ';
  }
  line.resize(length);
  return line;
}
