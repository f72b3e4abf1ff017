// Test helpers: rule lists written as syntax files into a temporary folder and loaded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "syntax/parse.h"
#include "syntax/syntax_encoder.h"
#include "tests/rule_builder.h"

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
