// The C-family rule list for benchmarks that scan, load or save C sources: the shipped
// syntaxes/c.rules (CR LF and LF line ends, braces that open and close levels, /* */ and //
// comments as region A, "..." and '...' literals as region B with their escapes, painted
// keywords and delimiters), so the figures follow the syntax users get.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "syntax/parse.h"
#include "syntax/syntax_encoder.h"
#include "syntax/syntax_text.h"

// The shipped C-family rule source.
inline std::string CFamilyRulesPath() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "syntaxes" / "c.rules")
      .string();
}

// The rules of a readable rule file in list order (Next unset); empty, with a message on
// stderr, when the file cannot be read or parsed.
inline std::vector<TTokenRule> RulesFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  TSyntaxTextResult parsed = ParseSyntaxText(text, path);
  if (!in || !parsed.Ok) {
    std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(),
                 FormatSyntaxTextError(parsed.Error).c_str());
    return {};
  }
  return parsed.Rules;
}

inline std::vector<TTokenRule> CFamilyRules() {
  return RulesFromFile(CFamilyRulesPath());
}

// Writes rules as a syntax file; false when they cannot be encoded or written.
inline bool WriteSyntaxFile(const std::vector<TTokenRule>& rules, const std::string& path) {
  std::string bytes;
  if (rules.empty() || !EncodeSyntax(rules, bytes)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return bool(out.flush());
}
