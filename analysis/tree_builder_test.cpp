#include "analysis/tree_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "analysis/source_writer.h"
#include "tests/failing_reads.h"
#include "tests/syntax_fixture.h"
#include "tests/tree_text.h"

namespace {

class TreeBuilder : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    settings.LoadTrimChars = "\r\n ";
  }

  // Loads source with the given rules; the outline of the new root, or "failed".
  std::string Load(const std::vector<TTokenRule>& rules, const std::string& source) {
    LoadRules(parse, rules);
    TTreeNode* root =
        LoadSourceTree(parse, settings, nodes, sourceList, WriteFile("src.c", source), hooks);
    return root ? OutlineOf(nodes, root, true) : "failed";
  }

  std::string Fifo() {
    std::string path = Path("fifo");
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }

  TParse parse;
  TSettings settings;
  TTreeNodes nodes;
  TMenuEntryList sourceList;
  TBuildHooks hooks;
};

TEST_F(TreeBuilder, BracesNestLines) {
  const struct {
    bool removeEmpty;
    std::string source;
    std::string outline;
  } cases[] = {
      {true, "a\r\n{\r\nb\r\n}\r\n", "1:a\n2:{\n2:b\n1:}\n"},
      // Without removal only the blank lines of the source are kept: the empty piece before a
      // closing brace and the one after the last line break are not lines of the file.
      {false, "a\r\n{\r\nb\r\n}\r\n", "1:a\n2:{\n2:b\n1:}\n"},
      {false, "a\r\n\r\n{\r\nb\r\n  \r\nc\r\n}\r\n\r\n", "1:a\n1:\n2:{\n2:b\n2:\n2:c\n1:}\n1:\n"},
      {true, "a\r\n\r\n{\r\nb\r\n  \r\nc\r\n}\r\n\r\n", "1:a\n2:{\n2:b\n2:c\n1:}\n"},
      {false, "\r\n\r\na", "1:\n1:\n1:a\n"},
      {true, "", ""},
      {false, "", ""},
      {true, "a\r\nb", "1:a\n1:b\n"},  // the last line needs no line break
      // An open before any line hangs an empty node under the root.
      {true, "x{\r\ny\r\n", "1:\n2:x{\n2:y\n"},
      // Closes past the root add the overflow mark.
      {true, "}\r\n}\r\n", "1:!(@_@)!\n1:}\n1:!(@_@)!\n1:}\n"},
      {true, "a\t\\b\x01\r\n", "1:a\\x09\\\\b\\x01\n"},
      {true,
       "int f(int x)\r\n{\r\n  if (x) {\r\n    return 1;\r\n  }\r\n  return 0;\r\n}\r\nint y;\r\n",
       "1:int f(int x)\n2:{\n3:if (x) {\n3:return 1;\n2:}\n2:return 0;\n1:}\n1:int y;\n"},
  };
  for (const auto& c : cases) {
    settings.RemoveEmptyLinesOnLoad = c.removeEmpty;
    EXPECT_EQ(Load(BraceRules(), c.source), c.outline) << c.source;
  }
}

// A brace that ends its line and one that starts a line leave empty pieces around them; kept
// blank lines keep their place in the block, and the open deferred from the piece after "{"
// still hangs the block under the line that holds it.
TEST_F(TreeBuilder, BlankLinesKeptWithoutThePiecesBracesCut) {
  settings.RemoveEmptyLinesOnLoad = false;
  std::vector<TTokenRule> rules = {Rule("\r\n", rfScan, rcEventAfter | rcDropText),
                                   Rule("{", rfScan, rcEventAfter, 0, 0, emOpen),
                                   Rule("}", rfScan, rcEventBefore, 0, 0, emClose)};
  EXPECT_EQ(Load(rules, "f {\r\n\r\n  x\r\n\r\n  }\r\n\r\ng {\r\n}\r\n"),
            "1:f {\n2:\n2:x\n2:\n1:}\n1:\n1:g {\n1:}\n");
  settings.RemoveEmptyLinesOnLoad = true;
  EXPECT_EQ(Load(rules, "f {\r\n\r\n  x\r\n\r\n  }\r\n\r\ng {\r\n}\r\n"),
            "1:f {\n2:x\n1:}\n1:g {\n1:}\n");
  // A line break with an event on both sides: the piece between them is no blank line.
  settings.RemoveEmptyLinesOnLoad = false;
  EXPECT_EQ(Load({Rule("\n", rfScan, rcEventBefore | rcEventAfter | rcDropText)}, "a\n\nb\n"),
            "1:a\n1:\n1:b\n");
}

TEST_F(TreeBuilder, RootIsNamedListedAndSelected) {
  std::string outline = Load(BraceRules(), "a\r\n");
  ASSERT_EQ(nodes.RootCount(), 1u);
  TTreeNode* root = nodes.Root(0);
  EXPECT_EQ(root->Text(), Path("src.c"));
  EXPECT_EQ(nodes.Selected(), root);
  ASSERT_EQ(sourceList.Count(), 1u);
  EXPECT_EQ(root->Data(), sourceList.At(0));
  EXPECT_EQ(sourceList.At(0)->Caption, Path("src.c"));

  EXPECT_EQ(LoadSourceTree(parse, settings, nodes, sourceList, Path("missing.c")), nullptr);
  EXPECT_EQ(nodes.RootCount(), 1u);
  EXPECT_EQ(sourceList.Count(), 1u);
}

// Each load guesses its own source's mode from its lines; the bytes stay as they were, a byte order
// mark included, and two sources loaded side by side keep theirs.
TEST_F(TreeBuilder, EachSourceGetsTheModeOfItsOwnBytes) {
  const std::string utf8 = "\xEF\xBB\xBF// \xD0\xBF\xD1\x80\xD0\xB8\r\n{\r\n\xE4\xB8\xAD\r\n}\r\n";
  EXPECT_EQ(Load(BraceRules(), utf8),
            "1:\xEF\xBB\xBF// \xD0\xBF\xD1\x80\xD0\xB8\n2:{\n2:\xE4\xB8\xAD\n1:}\n");
  EXPECT_EQ(Load(BraceRules(), "// \xEF\xF0\xE8\r\n{\r\n}\r\n"), "1:// \xEF\xF0\xE8\n2:{\n1:}\n");
  Load(BraceRules(), "int x;\r\n");
  ASSERT_EQ(sourceList.Count(), 3u);
  EXPECT_EQ(sourceList.At(0)->Mode, TTextMode::Utf8);
  EXPECT_EQ(sourceList.At(1)->Mode, TTextMode::Cp1251);
  EXPECT_EQ(sourceList.At(2)->Mode, TTextMode::Cp1251);
}

// A read error part way keeps the lines read so far and says how much that was.
TEST_F(TreeBuilder, ReadErrorKeepsTheLinesReadAndSaysHowMany) {
  LoadRules(parse, BraceRules());
  std::string source;
  for (int i = 0; i < 300000; ++i) source += "line\r\n";  // 1.8 MB: more than one read block
  std::string path = WriteFile("src.c", source);
  TTreeNode* root = nullptr;
  TStatus s;
  {
    TFailingReads failing(1200000);
    s = LoadSourceTree(parse, settings, nodes, sourceList, path, root, hooks);
  }
  EXPECT_EQ(s.Kind(), TStatusKind::skReadFailed);
  EXPECT_EQ(s.Reason(), "Input/output error");
  EXPECT_EQ(s.Done(), 1200000u);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Count(), 200000u);  // every whole line before the failure
  EXPECT_FALSE(nodes.Updating());
  // The next load reads the whole file again.
  s = LoadSourceTree(parse, settings, nodes, sourceList, path, root, hooks);
  EXPECT_TRUE(s.ok()) << s.Reason();
  EXPECT_EQ(root->Count(), 300000u);
}

// A load cut short by anything but a read error (memory, here from the message hook) leaves
// the tree, the source list and the selection as they were.
TEST_F(TreeBuilder, LoadCutShortIsRemovedAgain) {
  ASSERT_NE(Load(BraceRules(), "a\r\n"), "failed");
  TTreeNode* first = nodes.Root(0);
  nodes.Select(first);
  settings.RemoveEmptyLinesOnLoad = true;
  LoadRules(parse, {Rule("\r\n", rfScan, rcEventAfter),
                    Rule("{", rfScan, rcEventBefore | rcDropText, emOpen),
                    Rule("}", rfScan, rcEventBefore | rcDropText, emClose)});
  hooks.BothPending = [] { throw std::bad_alloc(); };
  TTreeNode* root = first;
  TStatus s = LoadSourceTree(parse, settings, nodes, sourceList,
                             WriteFile("b.c", "a\r\n}{x\r\ny\r\n"), root, hooks);
  EXPECT_EQ(s.Kind(), TStatusKind::skOutOfMemory);
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(nodes.RootCount(), 1u);
  EXPECT_EQ(nodes.Count(), 2u);
  EXPECT_EQ(sourceList.Count(), 1u);
  EXPECT_EQ(nodes.Selected(), first);
  EXPECT_FALSE(nodes.Updating());
  // Reasons of a failed open.
  for (auto [name, kind, reason] :
       {std::tuple{Path("none.c"), TStatusKind::skNotFound, "No such file or directory"},
        std::tuple{dir_.string(), TStatusKind::skNotRegular, "Is a directory"},
        // Neither may block the load nor never end it.
        std::tuple{Fifo(), TStatusKind::skNotRegular, "not a regular file"},
        std::tuple{std::string("/dev/zero"), TStatusKind::skNotRegular, "not a regular file"}}) {
    s = LoadSourceTree(parse, settings, nodes, sourceList, name, root, hooks);
    EXPECT_EQ(s.Kind(), kind);
    EXPECT_EQ(s.Reason(), reason);
    EXPECT_EQ(root, nullptr);
  }
  EXPECT_EQ(nodes.Count(), 2u);
}

// A source nested deeper than the tree's levels hold is refused whole; up to that depth every
// level is right, and the tree saves. The limit is lowered rather than 16 million braces read.
TEST_F(TreeBuilder, NestingDeeperThanTheLevelsHoldIsRefused) {
  nodes.SetMaxLevel(4);
  auto nested = [](int depth) {
    std::string s = "r\r\n";
    for (int i = 0; i < depth; ++i) s += "{\r\n";
    s += "x\r\n";
    for (int i = 0; i < depth; ++i) s += "}\r\n";
    return s;
  };
  ASSERT_EQ(Load(BraceRules(), nested(3)), "1:r\n2:{\n3:{\n4:{\n4:x\n3:}\n2:}\n1:}\n");
  std::string saved;
  EXPECT_TRUE(
      RenderSource(nodes, nodes.Root(0), settings, [&](std::string_view s) { saved += s; }));
  EXPECT_EQ(saved.substr(saved.find('x') - 6), "      x\r\n    }\r\n  }\r\n}\r\n");
  TTreeNode* root = nodes.Root(0);
  TStatus s = LoadSourceTree(parse, settings, nodes, sourceList, WriteFile("deep.c", nested(4)),
                             root, hooks);
  EXPECT_EQ(s.Kind(), TStatusKind::skTooLarge);
  EXPECT_EQ(s.Reason(), "nested deeper than 4 levels");
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(nodes.RootCount(), 1u);
  EXPECT_EQ(sourceList.Count(), 1u);
  EXPECT_FALSE(nodes.Updating());
}

TEST_F(TreeBuilder, WithoutMarkExtraClosesDoNothing) {
  settings.OverflowMark = "";
  EXPECT_EQ(Load(BraceRules(), "}\r\n}\r\na\r\n"), "1:}\n1:}\n1:a\n");
}

// An open and a close both deferred on empty lines: the user is told once, the opens win and
// the close waits for the next line.
TEST_F(TreeBuilder, BothPendingAsksOnceAndOpensWin) {
  std::vector<TTokenRule> rules = {
      Rule("\r\n", rfScan, rcEventAfter),
      Rule("{", rfScan, rcEventBefore | rcDropText, emOpen),
      Rule("}", rfScan, rcEventBefore | rcDropText, emClose),
  };
  int asked = 0;
  hooks.BothPending = [&] { ++asked; };
  EXPECT_EQ(Load(rules, "a\r\n}{x\r\ny\r\n"), "1:a\n2:x\n1:y\n");
  EXPECT_EQ(asked, 1);
}

TEST_F(TreeBuilder, PseudoLevelsPrefixLines) {
  std::vector<TTokenRule> rules = {
      Rule("\r\n", rfScan, rcEventAfter),
      Rule("(", rfScan, rcPseudoOpen),
      Rule(")", rfScan, rcPseudoClose),
  };
  const struct {
    std::string chars;
    std::string outline;
  } cases[] = {
      {" ", "1:f(a,\n1:   b,\n1: c)\n1:d\n"},
      {"._", "1:f(a,\n1:.._b,\n1:.c)\n1:d\n"},
      {"", "1:f(a,\n1:b,\n1:c)\n1:d\n"},
  };
  for (const auto& c : cases) {
    settings.PseudoLevelChars = c.chars;
    EXPECT_EQ(Load(rules, "f(a,\r\nb,\r\nc)\r\nd\r\n"), c.outline) << c.chars;
  }
}

// Many opens, or an open after a long line, prefix each line after them by at most 255 bytes,
// so that the tree does not grow with the square of the source.
TEST_F(TreeBuilder, PseudoLevelPrefixesStayShort) {
  std::vector<TTokenRule> rules = {
      Rule("\r\n", rfScan, rcEventAfter),
      Rule("(", rfScan, rcPseudoOpen),
  };
  const std::string capped = "1:" + std::string(255, ' ') + "b\n";
  for (const std::string& first : {std::string(3000, '('), std::string(3000, 'a') + "("}) {
    std::string source = first + "\r\n";
    for (int i = 0; i < 3; ++i) source += "b\r\n";
    EXPECT_EQ(Load(rules, source), "1:" + first + "\n" + capped + capped + capped);
  }
}

TEST_F(TreeBuilder, ProgressFromTheFirstStep) {
  std::vector<double> seen;
  hooks.Progress = [&](double f) { seen.push_back(f); };
  Load(BraceRules(), std::string(2000, 'x'));
  ASSERT_EQ(seen.size(), 4u);  // steps 0, 512, 1024, 1536
  EXPECT_DOUBLE_EQ(seen[0], 1 / 2000.0);
  EXPECT_DOUBLE_EQ(seen[1], 513 / 2000.0);
  seen.clear();
  Load(BraceRules(), "");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.front(), 1.0);
}

// A save writes the line break the file was loaded with, unless the user chose one, and leaves
// out the overflow marks, which stay in the tree: every byte of the file comes back.
TEST_F(TreeBuilder, SaveKeepsTheFilesLineBreakAndLeavesOutOverflowMarks) {
  const std::vector<TTokenRule> rules = {
      Rule("\r\n", rfScan, rcEventAfter), Rule("\n", rfScan, rcEventAfter),
      Rule("\r", rfScan, rcEventAfter), Rule("{", rfScan, 0, 0, 0, emOpen),
      Rule("}", rfScan, rcEventBefore, emClose)};
  const struct {
    std::string source, outline, saved;
  } cases[] = {
      {"a\n{\nb\n}\n", "1:a\n2:{\n2:b\n1:}\n", "a\n  {\n  b\n}\n"},
      {"a\r\n{\r\nb\r\n}\r\n", "1:a\n2:{\n2:b\n1:}\n", "a\r\n  {\r\n  b\r\n}\r\n"},
      {"a\rb\r", "1:a\n1:b\n", "a\rb\r"},
      {"a\nb\r\nc\r", "1:a\n1:b\n1:c\n", "a\nb\nc\n"},  // the first one counts
      {"a", "1:a\n", "a\n"},                            // none: LF
      {"}\n}\na\n", "1:!(@_@)!\n1:}\n1:!(@_@)!\n1:}\n1:a\n", "}\n}\na\n"},
      {"{\n}\n}x\n", "1:\n2:{\n1:}\n1:!(@_@)!\n1:}x\n", "\n  {\n}\n}x\n"},
  };
  settings.LoadTrimChars = "\r\n ";
  for (const auto& c : cases) {
    nodes.Clear();
    sourceList.Clear();
    EXPECT_EQ(Load(rules, c.source), c.outline) << c.source;
    std::string saved;
    RenderSource(nodes, nodes.Root(0), settings, [&](std::string_view s) { saved += s; });
    EXPECT_EQ(saved, c.saved) << c.source;
  }
  settings.LineBreakChosen = true;
  std::string saved;
  RenderSource(nodes, nodes.Root(0), settings, [&](std::string_view s) { saved += s; });
  EXPECT_EQ(saved, "\r\n  {\r\n}\r\n}x\r\n");
}

// Loading and writing back gives the re-indented text; loading that again gives the same tree.
TEST_F(TreeBuilder, LoadSaveLoadRoundTrip) {
  settings.LoadTrimChars = "\r\n \t";
  std::string source =
      "int f(int x)\r\n{\r\n\tif (x) {\r\n\treturn \"a\\\\b\";\r\n}\r\nreturn 0;\r\n}\r\nint "
      "y;\r\n";
  std::string first = Load(BraceRules(), source);
  std::string saved;
  RenderSource(nodes, nodes.Root(0), settings, [&](std::string_view s) { saved += s; });
  EXPECT_EQ(saved,
            "int f(int x)\r\n  {\r\n    if (x) {\r\n    return \"a\\\\b\";\r\n  }\r\n"
            "  return 0;\r\n}\r\nint y;\r\n");
  EXPECT_EQ(Load(BraceRules(), saved), first);
}

}  // namespace
