// Rule lists for tests and benchmarks, built in code (no test framework needed).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "syntax/parse.h"

inline TTokenRule Rule(std::string bytes, uint8_t flags = rfScan, uint16_t control = 0,
                       uint16_t before = 0, uint16_t after = 0, uint16_t carry = 0,
                       uint32_t color = 0) {
  TTokenRule r;
  r.Length = static_cast<uint16_t>(bytes.size());
  r.Bytes = std::move(bytes);
  r.Flags = flags;
  r.Control = control;
  r.BeforeMask = before;
  r.AfterMask = after;
  r.CarryMask = carry;
  r.Color = color;
  return r;
}

// A rule that is only painted: no scanning, no events.
inline TTokenRule PaintRule(std::string bytes, uint8_t flags, uint32_t color) {
  return Rule(std::move(bytes), flags, 0, 0, 0, 0, color);
}

// The three rules of the brace example: CR LF ends a line, "{" opens after its line, "}" closes
// before its own line.
inline std::vector<TTokenRule> BraceRules() {
  return {Rule("\r\n", rfScan, rcEventAfter), Rule("{", rfScan, 0, 0, 0, emOpen),
          Rule("}", rfScan, rcEventBefore, emClose)};
}

// Appends a copy of rule to parse's rule list, without a syntax file (for drawing, which reads
// only the list).
inline void AppendRule(TParse& parse, const TTokenRule& rule) {
  TTokenRule** tail = &parse.Rules;
  while (*tail) tail = &(*tail)->Next;
  *tail = new TTokenRule(rule);
  (*tail)->Next = nullptr;
  ++parse.RuleCount;
}

// Replaces parse's rule list with copies of rules, in their order.
inline void SetRules(TParse& parse, const std::vector<TTokenRule>& rules) {
  parse.Clear();
  for (const TTokenRule& r : rules) AppendRule(parse, r);
}
