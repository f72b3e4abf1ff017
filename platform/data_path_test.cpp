#include "platform/data_path.h"

#include <gtest/gtest.h>

#include "tests/syntax_fixture.h"

namespace {

class DataPathTest : public TempDirTest {
 protected:
  // A prefix laid out as an installation: prefix/bin and prefix/share/ramulix.
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories(Path("bin"));
    std::filesystem::create_directories(Path("share/ramulix/syntaxes"));
  }
  std::string Find(const std::string& name) {
    return FindDataPath(Path("bin"), "../share/ramulix", name);
  }
};

TEST_F(DataPathTest, InstalledFilesAreFoundFromTheProgramsFolder) {
  WriteFile("share/ramulix/Ramulix.hlp", "@topic a\n");
  EXPECT_EQ(Find("Ramulix.hlp"), Path("share/ramulix/Ramulix.hlp"));
  EXPECT_EQ(Find("syntaxes"), Path("share/ramulix/syntaxes"));
}

TEST_F(DataPathTest, AFileBesideTheProgramComesFirst) {
  // A build folder holds the program, its help file and its syntaxes side by side.
  WriteFile("share/ramulix/Ramulix.hlp", "@topic a\n");
  WriteFile("bin/Ramulix.hlp", "@topic b\n");
  EXPECT_EQ(Find("Ramulix.hlp"), Path("bin/Ramulix.hlp"));
}

TEST_F(DataPathTest, AMissingFileIsLookedForWhereItWouldBeInstalled) {
  EXPECT_EQ(Find("Ramulix.hlp"), Path("share/ramulix/Ramulix.hlp"));
}

}  // namespace
