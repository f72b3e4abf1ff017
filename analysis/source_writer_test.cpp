/*
 * Checks how a source's branch becomes text, first in memory and then on disk. The in-memory tests
 * build a small tree, render it through Render and compare the whole text, so that indents, line
 * breaks and skipped nodes are checked together. The file tests use a temporary directory and look
 * at both the returned status and what the target file holds afterwards.
 */
#include "analysis/source_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "platform/menu_entries.h"
#include "tests/syntax_fixture.h"
#include "tests/tree_text.h"

namespace {

// Joins the blocks RenderSource hands out, so the tests do not depend on where a block ends. A
// root without children gives an empty string, since the false result is not passed on.
std::string Render(TTreeNodes& nodes, TTreeNode* root, const TSettings& settings,
                   std::vector<double>* progress = nullptr) {
  std::string out;
  RenderSource(
      nodes, root, settings, [&](std::string_view s) { out += s; },
      [&](double p) {
        if (progress) progress->push_back(p);
      });
  return out;
}

TEST(SourceWriter, IndentsByLevelWithTheDefaults) {
  TTreeNodes t;
  BuildTree(t, "f.c{a{b{c} d} e} g.c{x}");
  TSettings s;
  // The source's own name is not written, and its children are depth 1 with no level indent; c at
  // depth 3 gets two indents, four blanks.
  EXPECT_EQ(Render(t, t.Root(0), s), "a\r\n  b\r\n    c\r\n  d\r\ne\r\n");
  // Any node of a source selects that whole source, and the next source does not leak in.
  t.Select(Find(t, "c"));
  EXPECT_EQ(Render(t, t.SelectedSourceRoot(), s), "a\r\n  b\r\n    c\r\n  d\r\ne\r\n");
  s.ZeroIndentChars = " ";
  // The zero-level indent goes before every line, in addition to the level indents: c now has 1 +
  // 2 * 2 = 5 blanks.
  EXPECT_EQ(Render(t, t.Root(0), s), " a\r\n   b\r\n     c\r\n   d\r\n e\r\n");
}

// A source loaded from a file keeps its line break (in its source-list entry) until the user
// chooses one; a source without one (a tree image's, a new one) takes the setting's.
TEST(SourceWriter, LineBreakOfTheSourceUnlessChosen) {
  TTreeNodes t;
  TMenuEntryList sources;
  BuildTree(t, "f{a} g{b}");
  AddSourceListEntry(sources, t.Root(0))->LineBreak = "\n";
  AddSourceListEntry(sources, t.Root(1));
  TSettings s;
  EXPECT_EQ(Render(t, t.Root(0), s), "a\n");
  EXPECT_EQ(Render(t, t.Root(1), s), "b\r\n");
  s.LineBreakChars = "\r";
  // Changing LineBreakChars alone does not override the source's own break; only LineBreakChosen
  // does.
  EXPECT_EQ(Render(t, t.Root(0), s), "a\n");
  s.LineBreakChosen = true;
  EXPECT_EQ(Render(t, t.Root(0), s), "a\r");
  EXPECT_EQ(SourceSize(t, t.Root(0), s), 2u);
}

// Omitted nodes (overflow marks) are not written, their children are, at their own levels.
TEST(SourceWriter, OmittedNodesAreLeftOut) {
  TTreeNodes t;
  BuildTree(t, "f{a m{c} b m}");
  t.SetOmitted(Find(t, "m"));
  t.SetOmitted(t.Root(0)->GetLastChild());
  TSettings s;
  EXPECT_EQ(Render(t, t.Root(0), s), "a\r\n  c\r\nb\r\n");
  // The size must leave out the marks as well: 3 bytes for a, 5 for the indented c and 3 for b.
  EXPECT_EQ(SourceSize(t, t.Root(0), s), 11u);
}

TEST(SourceWriter, TextsAreDecodedThenTrimmed) {
  TTreeNodes t;
  TTreeNode* root = t.AddChild(nullptr, "f");
  for (const char* text : {"\\x09int\\x09", "a\\\\b", "\\x0D\\x0A", "\t\t", ""})
    t.AddChild(root, text);
  TSettings s;
  // Escapes are decoded before trimming, so the tabs written as \x09 are cut off like real ones.
  // The third text decodes to CR LF, which the default trim set of a tab keeps, so it gives two
  // breaks in a row.
  EXPECT_EQ(Render(t, root, s), "int\r\na\\b\r\n\r\n\r\n\r\n\r\n");
  s.RemoveEmptyLinesOnSave = true;
  // Emptiness is judged after trimming: the node of two tabs goes, while the one holding CR LF
  // stays.
  EXPECT_EQ(Render(t, root, s), "int\r\na\\b\r\n\r\n\r\n");
  s.ZeroIndentChars = s.LineBreakChars = "";
  EXPECT_EQ(Render(t, root, s), "inta\\b\r\n");
}

TEST(SourceWriter, PartialSaveSkipsNodesUnderCollapsedParents) {
  TTreeNodes t;
  BuildTree(t, "f{a{b{c}} d{e}}");
  TSettings s;
  s.FullSave = false;
  s.IndentChars = "\t";
  t.Expand(t.Root(0), true);
  t.Collapse(Find(t, "b"), false);
  // A collapsed node is still written itself; only what lies below it is skipped, so b stays and c
  // goes.
  EXPECT_EQ(Render(t, t.Root(0), s), "a\r\n\tb\r\nd\r\n\te\r\n");
  t.Collapse(t.Root(0), false);
  // A collapsed root hides the whole branch, even though a and d are still expanded.
  EXPECT_EQ(Render(t, t.Root(0), s), "");
}

TEST(SourceWriter, ProgressEverySixtyFourNodes) {
  TTreeNodes t;
  TTreeNode* root = t.AddChild(nullptr, "f");
  for (int i = 0; i < 130; ++i) t.AddChild(root, "x");
  std::vector<double> progress;
  Render(t, root, TSettings{}, &progress);
  // Reports come before nodes 0, 64 and 128 of 130, so the last is 128 / 130 = 98.46 percent and
  // 100 is not reported.
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_DOUBLE_EQ(progress[0], 0.0);
  EXPECT_NEAR(progress[1], 49.23, 0.005);
  EXPECT_NEAR(progress[2], 98.46, 0.005);
}

class SourceWriterFile : public TempDirTest {};

TEST_F(SourceWriterFile, WritesAndReplacesButNeverForAnEmptySource) {
  TTreeNodes t;
  BuildTree(t, "f{a} g");
  std::string path = WriteFile("out.txt", "old");
  // g has no children, so the save succeeds without opening the file and the old text stays.
  EXPECT_TRUE(WriteSource(t, t.Root(1), TSettings{}, path).ok());
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_TRUE(WriteSource(t, t.Root(0), TSettings{}, path).ok());
  EXPECT_EQ(ReadFile(path), "a\r\n");
  TStatus missing = WriteSource(t, t.Root(0), TSettings{}, Path("no/such/dir/x"));
  EXPECT_EQ(missing.Kind(), TStatusKind::skCreateFailed);
  EXPECT_EQ(missing.Reason(), "No such file or directory");
}

// A write that fails half way (here: the file size limit) leaves the old file as it was.
TEST_F(SourceWriterFile, FailedWriteKeepsTheOldFile) {
  TTreeNodes t;
  TTreeNode* root = t.AddChild(nullptr, "f");
  std::string line(1000, 'x');
  // Each line takes 1002 bytes with its break, about 3 MB in all, well past the 1 MiB limit set
  // below.
  for (int i = 0; i < 3000; ++i) t.AddChild(root, line);
  std::string path = WriteFile("out.txt", "old");

  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, so the process may raise it again afterwards.
  small.rlim_cur = 1 << 20;
  setrlimit(RLIMIT_FSIZE, &small);
  TStatus outcome = WriteSource(t, root, TSettings{}, path);
  // The limit holds for the whole process, so it is restored before the checks and any later test
  // write files.
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_EQ(outcome.Kind(), TStatusKind::skWriteFailed);
  EXPECT_EQ(outcome.Reason(), "File too large");
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);  // no leftovers
}

}  // namespace
