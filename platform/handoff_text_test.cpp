/*
 * Checks the hand-off functions against tables of literal cases, and the path resolver against a
 * real file in a temporary folder. Receive drives a queue in the order the format needs, folder
 * first and then names until none is left, and the table test compares what it collected. The
 * table checks print their input on failure, which identifies the row.
 */
#include "platform/handoff_text.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace {

// Takes a whole hand-off text apart the way the receiving window does.
struct Received {
  bool hasFolder = false;
  std::string folder;
  std::vector<std::string> names;
};
// The loop ends when the text is used up, not at an empty name: TakeName returns true for an empty
// name, so that name is collected as well.
Received Receive(std::string text) {
  THandOffQueue q;
  q.SetText(std::move(text));
  Received r;
  r.hasFolder = q.TakeFolder(r.folder);
  std::string name;
  while (q.TakeName(name)) r.names.push_back(name);
  EXPECT_TRUE(q.Empty());
  return r;
}

TEST(HandOffText, FolderOfTheProgramPath) {
  struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/usr/bin/ramulix", "/usr/bin"},
      {"/ramulix", "/"},
      {"//ramulix", "//"},
      {"/opt/r/", "/opt/r"},
      {"ramulix", ""},
      {"a/b", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(HandOffFolder(c.path), c.folder) << c.path;
}

TEST(HandOffText, BuiltAsFolderBarAndEveryArgumentWithABlank) {
  EXPECT_EQ(BuildHandOffText("/p", {}), "/p|");
  EXPECT_EQ(BuildHandOffText("/p", {"a.sss", "b.cpp"}), "/p|a.sss b.cpp ");
  EXPECT_EQ(BuildHandOffText("/p", {"", "x"}), "/p|x ");
}

TEST(HandOffText, ReceivedAsFolderAndNames) {
  struct {
    const char* text;
    bool hasFolder;
    const char* folder;
    std::vector<std::string> names;
  } cases[] = {
      {"/p|a.sss b.cpp ", true, "/p", {"a.sss", "b.cpp"}},
      {"/p|", true, "/p", {}},
      {"", false, "", {}},
      {"a.sss b.cpp", false, "", {"a.sss", "b.cpp"}},  // no folder: names still come
      {"/p|my file.cpp ", true, "/p", {"my", "file.cpp"}},
      {"/p|a  b ", true, "/p", {"a", "", "b"}},  // two blanks: an empty name
      {"/p|x|y ", true, "/p", {"x|y"}},          // only the first bar is the folder's
      {"|a", true, "", {"a"}},
      {" ", false, "", {""}},
  };
  for (const auto& c : cases) {
    Received r = Receive(c.text);
    EXPECT_EQ(r.hasFolder, c.hasFolder) << c.text;
    EXPECT_EQ(r.folder, c.folder) << c.text;
    EXPECT_EQ(r.names, c.names) << c.text;
  }
}

TEST(HandOffText, NewTextReplacesWhatIsLeftOfTheOld) {
  THandOffQueue q;
  q.SetText("/p|a b c ");
  std::string s;
  ASSERT_TRUE(q.TakeFolder(s));
  ASSERT_TRUE(q.TakeName(s));
  // The folder and the first name took "/p|a ", five characters, so the rest starts at "b".
  EXPECT_EQ(q.Text(), "b c ");
  // SetText must also reset pos_: the old position, 5, lies beyond the two characters of "x ".
  q.SetText("x ");
  ASSERT_TRUE(q.TakeName(s));
  EXPECT_EQ(s, "x");
  EXPECT_FALSE(q.TakeName(s));
  EXPECT_FALSE(q.TakeFolder(s));
}

// Mixed case such as ".Sss" matches neither spelling and falls through to hkSource, while a bare
// ".sss" still counts as an ending.
TEST(HandOffText, ClassifiedByExactEnding) {
  using K = THandOffKind;
  struct {
    const char* name;
    K kind;
  } cases[] = {
      {"a.sss", K::hkSyntax},     {"x.SSS", K::hkSyntax}, {"x.Sss", K::hkSource},
      {"x.sss.bak", K::hkSource}, {"a.sve", K::hkImage},  {"B.SVE", K::hkImage},
      {"b.sVe", K::hkSource},     {"a.c", K::hkSource},   {"", K::hkSource},
      {"sss", K::hkSource},       {".sss", K::hkSyntax},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyHandOffName(c.name), c.kind) << c.name;
}

TEST(HandOffText, SenderMakesExistingRelativeNamesAbsolute) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("handoff_text_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "sub" / "c.sss") << "x";
  std::string cwd = dir.string();
  EXPECT_EQ(ResolveSenderArgument("sub/c.sss", cwd), (dir / "sub" / "c.sss").string());
  // The existence check sees the path with its dots still in it; normalising afterwards drops "./"
  // and cancels "sub/..".
  EXPECT_EQ(ResolveSenderArgument("./sub/../sub/c.sss", cwd), (dir / "sub" / "c.sss").string());
  // Nothing of this name exists under cwd, so it comes back still relative.
  EXPECT_EQ(ResolveSenderArgument("missing.sss", cwd), "missing.sss");
  EXPECT_EQ(ResolveSenderArgument("/abs/missing.sss", cwd), "/abs/missing.sss");
  EXPECT_EQ(ResolveSenderArgument("", cwd), "");
  fs::remove_all(dir);
}

}  // namespace
