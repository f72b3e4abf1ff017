// Test helpers: rule lists written as syntax files into a temporary folder and loaded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "syntax/parse.h"
#include "syntax/syntax_encoder.h"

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

// The three rules of the brace example: CR LF ends a line, "{" opens after its line, "}" closes
// before its own line.
inline std::vector<TTokenRule> BraceRules() {
  return {Rule("\r\n", rfScan, rcEventAfter), Rule("{", rfScan, 0, 0, 0, emOpen),
          Rule("}", rfScan, rcEventBefore, emClose)};
}

// A fresh temporary folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ramulix-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    // A fresh file rather than a truncated one: truncating a file with data makes the file
    // system flush it at close, which costs milliseconds per write.
    std::filesystem::remove(Path(name));
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }

  std::string ReadFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Writes the rules as a syntax file and loads them into parse.
  void LoadRules(TParse& parse, const std::vector<TTokenRule>& rules) {
    std::string bytes;
    ASSERT_TRUE(EncodeSyntax(rules, bytes));
    ASSERT_TRUE(parse.LoadSyntax(WriteFile("rules.sss", bytes).c_str()));
  }

  std::filesystem::path dir_;
};
