/*
 * Exercises the command line tool at three depths: the argument parser alone, whole commands run
 * in-process through CliMain with string streams, and the built program run through the shell,
 * where descriptors, permissions and resource limits count. The command tests work in a temporary
 * folder, where rule texts are compiled to a syntax file that later commands take with -s, so the
 * compile step has to come first. Several tests feed one command's result to another: a dump is
 * compiled again, and an image dump is compared with the outline of the same sources.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "image/recovery_image.h"
#include "image/tree_image.h"
#include "syntax/syntax_text.h"
#include "tests/address_sanitizer.h"
#include "tests/syntax_fixture.h"
#include "tests/tree_text.h"

namespace {

// One command line with a part of the message it must produce. The part is searched for inside the
// message, so the wording around it may change without touching the table.
struct TArgsCase {
  std::vector<std::string> args;
  std::string error;  // empty: parses
};

// The accepted rows pin the looser rules: options may stand before the command words, -s may be
// spelled --syntax=, and --help or --version makes a line parse even with an unknown command or
// option beside it.
TEST(CliArgsTest, UsageErrorsAndAcceptedForms) {
  const TArgsCase cases[] = {
      {{}, "no command"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"syntax"}, "syntax needs compile or dump"},
      {{"syntax", "build"}, "not 'build'"},
      {{"syntax", "compile", "r.txt"}, "needs an output file"},
      {{"syntax", "compile", "r.txt", "-o", "r.sss"}, ""},
      {{"-o", "r.sss", "syntax", "compile", "r.txt"}, ""},
      {{"syntax", "compile", "a", "b", "-o", "x"}, "takes one file name, not 2"},
      {{"syntax", "compile", "-o", "x"}, "needs a file name"},
      {{"syntax", "dump", "x.sss", "--tsv"}, "--tsv does not apply to syntax dump"},
      {{"syntax", "dump", "x.sss", "-s", "y"}, "-s does not apply"},
      {{"outline", "f.c"}, "needs a syntax file"},
      {{"outline", "-s", "c.sss"}, "needs a file name"},
      {{"outline", "-s", "c.sss", "-o", "x", "f"}, "-o does not apply to outline"},
      {{"outline", "--syntax=c.sss", "--tsv", "f", "g"}, ""},
      {{"outline", "-s", "a", "-s", "b", "f"}, "-s given twice"},
      {{"outline", "f", "-s"}, "-s needs a value"},
      {{"outline", "-s", "", "f"}, "needs a non-empty value"},
      {{"outline", "-s", "c", "--set", "Bogus=1", "f"}, "unknown setting 'Bogus'"},
      {{"outline", "-s", "c", "--set", "FullSave=2", "f"}, "FullSave takes 0 or 1, not '2'"},
      {{"outline", "-s", "c", "--set", "FullSave", "f"}, "NAME=VALUE"},
      {{"outline", "-s", "c", "--bogus", "f"}, "unknown option '--bogus'"},
      {{"reindent", "-s", "c", "a", "b"}, "takes one file name"},
      {{"reindent", "--set", "IndentChars=09", "-s", "c", "a", "-o", "b"}, ""},
      {{"syntax", "compile", "r", "--set", "FullSave=0", "-o", "x"}, "--set does not apply"},
      {{"image", "-s", "c", "a"}, "image needs an output file (-o OUT.sve)"},
      {{"image", "-s", "c", "a", "b", "-o", "x.sve"}, ""},
      {{"image", "a", "-o", "x.sve"}, "image needs a syntax file"},
      {{"image", "-s", "c", "a", "-o", "x.sve", "--tsv"}, "--tsv does not apply to image"},
      {{"image-dump", "x.sve", "--tsv"}, ""},
      {{"image-dump", "x.sve", "-s", "c"}, "-s does not apply to image-dump"},
      {{"image-dump", "x.sve", "-o", "y"}, "-o does not apply to image-dump"},
      {{"image-dump", "a", "b"}, "image-dump takes one file name, not 2"},
      {{"recovery-dump", "x.sve", "--tsv"}, ""},
      {{"recovery-dump", "x.sve", "-o", "y"}, "-o does not apply to recovery-dump"},
      {{"frobnicate", "--help"}, ""},
      {{"--version", "-x"}, ""},
  };
  for (const TArgsCase& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    // The joined arguments show up in a failure message, which is how a failing row is told from
    // the others.
    SCOPED_TRACE(line);
    TCliArgs r = ParseCliArgs(c.args);
    // This works in both directions: a row with an error must fail to parse, and a row without one
    // must parse. r.Error is printed to show an unexpected reason.
    EXPECT_EQ(r.Ok, c.error.empty()) << r.Error;
    if (!c.error.empty()) {
      EXPECT_NE(r.Error.find(c.error), std::string::npos) << r.Error;
    }
  }
}

// After "--" the rest are file names, so "-b.c" and the second "--tsv" end up in Files while the
// first "--tsv" sets the flag. In "--set=overflowmark=<!>" the first '=' ends the option and the
// second ends the setting's name, which matches OverflowMark whatever its case.
TEST(CliArgsTest, FieldsOfAParsedLine) {
  TCliArgs r = ParseCliArgs({"outline", "--set", "LineBreakChars=0a", "--tsv", "-s", "c.sss",
                             "--set=overflowmark=<!>", "a.c", "--", "-b.c", "--tsv"});
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Options.Command, TCliCommand::Outline);
  EXPECT_EQ(r.Options.SyntaxFile, "c.sss");
  EXPECT_TRUE(r.Options.Tsv);
  // The value "0a" is a hexadecimal byte, not two characters.
  EXPECT_EQ(r.Options.Settings.LineBreakChars, "\n");
  EXPECT_EQ(r.Options.Settings.OverflowMark, "<!>");
  EXPECT_EQ(r.Options.Files, (std::vector<std::string>{"a.c", "-b.c", "--tsv"}));
  // "x" is no command, yet -h turns the line into a request for help instead of an error.
  EXPECT_EQ(ParseCliArgs({"x", "-h"}).Options.Command, TCliCommand::Help);
  EXPECT_EQ(ParseCliArgs({"--version"}).Options.Command, TCliCommand::Version);
}

// Character settings take hexadecimal digits, two to a byte and in either case: "2009" gives 0x20
// 0x09, a space and a tab, and "2e7C" gives ".|". OverflowMark takes its text as it is. The calls
// share one TSettings but set different fields, so the values can be checked together afterwards.
TEST(CliArgsTest, SettingsTakeDialogStyleValues) {
  TSettings s;
  std::string error;
  EXPECT_TRUE(SetSettingByName(s, "RemoveEmptyLinesOnLoad", "0", error));
  EXPECT_TRUE(SetSettingByName(s, "fullsave", "0", error));
  // An empty value is valid and clears the set; it does not mean "keep the default".
  EXPECT_TRUE(SetSettingByName(s, "IndentChars", "", error));
  // A lone digit counts as a whole byte, so "9" is a tab just as "09" would be.
  EXPECT_TRUE(SetSettingByName(s, "ZeroIndentChars", "9", error));
  EXPECT_TRUE(SetSettingByName(s, "SaveTrimChars", "2009", error));
  EXPECT_TRUE(SetSettingByName(s, "PseudoLevelChars", "2e7C", error));
  EXPECT_TRUE(SetSettingByName(s, "LoadTrimChars", "0D0a20", error));
  EXPECT_TRUE(SetSettingByName(s, "OverflowMark", "", error));
  EXPECT_TRUE(SetSettingByName(s, "DefaultDragAction", "1", error));
  EXPECT_FALSE(s.RemoveEmptyLinesOnLoad);
  EXPECT_FALSE(s.FullSave);
  EXPECT_EQ(s.IndentChars, "");
  EXPECT_EQ(s.ZeroIndentChars, "\x09");
  EXPECT_EQ(s.SaveTrimChars, " \t");
  EXPECT_EQ(s.PseudoLevelChars, ".|");
  EXPECT_EQ(s.LoadTrimChars, "\r\n ");
  EXPECT_EQ(s.OverflowMark, "");
  EXPECT_TRUE(s.DefaultDragAction);
  // A switch takes 0 or 1 and no words; the message repeats the setting's name and the refused
  // value.
  EXPECT_FALSE(SetSettingByName(s, "RemoveEmptyLinesOnSave", "yes", error));
  EXPECT_EQ(error, "RemoveEmptyLinesOnSave takes 0 or 1, not 'yes'");
}

// Runs the command line in-process.
struct TRun {
  // The exit code, or -1 when Shell finds that the command did not end by exiting.
  int code;
  std::string out, err;
};
TRun RunCliLine(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  // The remaining members keep their defaults: no progress text, which would spoil the exact
  // comparisons of err, and the default stream limit. TCliIo holds references, so both streams
  // must outlive it.
  TCliIo io{out, err};
  int code = CliMain(args, io);
  return {code, out.str(), err.str()};
}

// The backslashes are doubled so that the rule text itself holds the escapes \r and \n and not raw
// bytes. The "while" rule is spelled just as a dump prints it, because the dump test searches for
// that line unchanged.
const char kRules[] =
    "# line ends, braces\n"
    "define brace scan paint color=#800000\n"
    "\"\\r\\n\"  scan eventAfter\n"
    "\"{\"     brace eventAfter carry=open\n"
    "\"}\"     brace eventBefore before=close\n"
    "\"while\" paint atStart atEnd color=#0000FF\n";

class CliCommandTest : public TempDirTest {};

// The expected bytes come from ParseSyntaxText and EncodeSyntax, so this checks that the command
// writes their result unaltered; it says nothing about whether the encoding itself is right.
TEST_F(CliCommandTest, CompileWritesTheEncodedRules) {
  std::string rules = WriteFile("c.rules", kRules);
  TRun r = RunCliLine({"syntax", "compile", rules, "-o", Path("c.sss")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::string expected;
  ASSERT_TRUE(EncodeSyntax(ParseSyntaxText(kRules, "").Rules, expected));
  EXPECT_EQ(ReadFile(Path("c.sss")), expected);
}

TEST_F(CliCommandTest, CompileFailuresLeaveTheOutputAlone) {
  // The old content shows whether a failed compile touched the output: it has to be there still
  // after both cases.
  WriteFile("out.sss", "old");
  struct {
    // The position in the first case is line and column, both counted from 1: in the second line,
    // "b" with its quotes takes columns 1 to 3 and the space column 4, so 'sacn' starts at 5.
    std::string text, err;
  } cases[] = {
      {"\"a\" scan\n\"b\" sacn\n", "bad.rules:2:5: unknown word 'sacn'\n"},
      {"# nothing\n", "ramulix-cli: 'bad.rules' holds no rule; a syntax file needs at least one\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile("bad.rules", c.text);
    TRun r = RunCliLine({"syntax", "compile", "-o", Path("out.sss"), Path("bad.rules")});
    EXPECT_EQ(r.code, 1);
    std::string err = r.err;
    size_t at = err.find(Path("bad.rules"));
    // The message holds the full path in the temporary folder; cutting it down to the bare name
    // lets the table state the whole line. Without the test for npos, replace would throw when the
    // path is missing, where a plain mismatch is more useful.
    if (at != std::string::npos) err.replace(at, Path("bad.rules").size(), "bad.rules");
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(ReadFile(Path("out.sss")), "old");
  }
  TRun missing = RunCliLine({"syntax", "compile", Path("none.rules"), "-o", Path("out.sss")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("none.rules': No such file"), std::string::npos) << missing.err;
  // Here the rules are good and the folder of the output does not exist, so the failure comes from
  // creating the file.
  TRun noDir =
      RunCliLine({"syntax", "compile", WriteFile("c.rules", kRules), "-o", Path("no/x.sss")});
  EXPECT_EQ(noDir.code, 1);
  EXPECT_NE(noDir.err.find("cannot create"), std::string::npos) << noDir.err;
}

// The round trip compares encoded bytes and not rule texts, since a dump need not repeat the
// spelling, the comments or the defines of the original rules.
TEST_F(CliCommandTest, DumpOfACompiledFileCompilesToTheSameBytes) {
  WriteFile("c.rules", kRules);
  ASSERT_EQ(RunCliLine({"syntax", "compile", Path("c.rules"), "-o", Path("c.sss")}).code, 0);
  TRun dump = RunCliLine({"syntax", "dump", Path("c.sss")});
  ASSERT_EQ(dump.code, 0) << dump.err;
  // The dump opens with a comment line, which the compiler has to skip when the text is fed back
  // to it.
  EXPECT_EQ(dump.out.substr(0, 2), "# ");
  EXPECT_NE(dump.out.find("\"while\" paint atStart atEnd color=#0000FF\n"), std::string::npos)
      << dump.out;
  WriteFile("d.rules", dump.out);
  ASSERT_EQ(RunCliLine({"syntax", "compile", Path("d.rules"), "-o", Path("d.sss")}).code, 0);
  EXPECT_EQ(ReadFile(Path("d.sss")), ReadFile(Path("c.sss")));
  // -o writes the same text to a file
  ASSERT_EQ(RunCliLine({"syntax", "dump", Path("c.sss"), "-o", Path("c.txt")}).code, 0);
  EXPECT_EQ(ReadFile(Path("c.txt")), dump.out);
}

TEST_F(CliCommandTest, DumpNamesWhyASyntaxFileDoesNotLoad) {
  TRun missing = RunCliLine({"syntax", "dump", Path("none.sss")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("none.sss': No such file or directory"), std::string::npos);
  // Six bytes are too short for a rule. The command has to report that and leave standard output
  // empty, not print a dump without rules.
  TRun empty = RunCliLine({"syntax", "dump", WriteFile("six.sss", "RMXC\r\n")});
  EXPECT_EQ(empty.code, 1);
  EXPECT_NE(empty.err.find("six.sss': it holds no complete rule"), std::string::npos);
  EXPECT_EQ(empty.out, "");
  // The core's own reason, not a guess made by opening the file again.
  TRun folder = RunCliLine({"syntax", "dump", dir_.string()});
  EXPECT_EQ(folder.code, 1);
  EXPECT_EQ(folder.err,
            "ramulix-cli: cannot load syntax file '" + dir_.string() + "': Is a directory\n");
  // The same folder given to compile is read as rule text and not as a syntax file, so the message
  // starts differently while the system's reason stays the same.
  TRun compileFolder = RunCliLine({"syntax", "compile", dir_.string(), "-o", Path("x.sss")});
  EXPECT_EQ(compileFolder.err,
            "ramulix-cli: cannot read '" + dir_.string() + "': Is a directory\n");
}

// Exit code 2 sets a wrong command line apart from a command that ran and failed, which gives 1.
// The whole line is compared here, with the program's name and the hint at --help that surround
// the parser's message.
TEST_F(CliCommandTest, UsageErrorsExitWithTwo) {
  TRun r = RunCliLine({"outline", "f.c"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "ramulix-cli: outline needs a syntax file (-s FILE.sss) (see --help)\n");
  TRun help = RunCliLine({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Usage:"), std::string::npos);
}

// Line ends of both kinds separate lines and are dropped from the text. "{" ends its piece and
// opens a level, while "}" starts a piece of its own and closes one, so "a {", "b", "}" become a
// node, its child and a node beside the first.
const char kLineRules[] =
    "\"\\r\\n\" scan dropText eventAfter\n"
    "\"\\n\"   scan dropText eventAfter\n"
    "\"{\"    scan eventAfter carry=open\n"
    "\"}\"    scan eventBefore carry=close\n";

// Gives its tests a compiled syntax file made from kLineRules, so that each can pass syntax_ to -s
// at once.
class CliSourceTest : public TempDirTest {
 protected:
  void SetUp() override {
    // The base class goes first because WriteFile and Path work in the folder it sets up.
    TempDirTest::SetUp();
    WriteFile("lines.rules", kLineRules);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an empty
    // syntax_.
    ASSERT_EQ(RunCliLine({"syntax", "compile", Path("lines.rules"), "-o", Path("lines.sss")}).code,
              0);
    syntax_ = Path("lines.sss");
  }
  // Path of the compiled kLineRules.
  std::string syntax_;
};

// The file name is the root of its tree and levels are shown by two spaces each. Depth comes from
// the braces, not from the blanks in the source: "  b" is printed at level two because it follows
// "a {". The last line "y" counts although no line break follows it.
TEST_F(CliSourceTest, OutlinePrintsEveryFileAsTheWindowLoadsIt) {
  std::string a = WriteFile("a.txt", "a {\n  b\n\n}\nc\n");
  std::string b = WriteFile("b.txt", "x\r\ny");
  TRun r = RunCliLine({"outline", "-s", syntax_, a, b});
  ASSERT_EQ(r.code, 0) << r.err;
  // the blank line is kept; the empty pieces after "{" and before "}" are not lines of the file
  EXPECT_EQ(r.out, a + "\n  a {\n    b\n    \n  }\n  c\n" + b + "\n  x\n  y\n");
  EXPECT_EQ(r.err, "");
  TRun tsv =
      RunCliLine({"outline", "--tsv", a, "-s", syntax_, "--set", "RemoveEmptyLinesOnLoad=1"});
  ASSERT_EQ(tsv.code, 0) << tsv.err;
  // With --tsv a number gives the level, 0 for the file, followed by a tab and the text.
  // RemoveEmptyLinesOnLoad=1 takes out the blank line that the plain outline above still shows.
  EXPECT_EQ(tsv.out, "0\t" + a + "\n1\ta {\n2\tb\n1\t}\n1\tc\n");
  // a file that cannot be read fails the whole run before anything is printed
  TRun missing = RunCliLine({"outline", "-s", syntax_, a, Path("none.txt")});
  // The readable file a.txt comes first on the command line, so the empty output shows that
  // printing waits until both sources have been handled.
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("none.txt': No such file or directory"), std::string::npos);
  TRun folder = RunCliLine({"outline", "-s", syntax_, dir_.string()});
  EXPECT_EQ(folder.code, 1);
  EXPECT_EQ(folder.err,
            "ramulix-cli: cannot read source '" + dir_.string() + "': Is a directory\n");
  TRun noSyntax = RunCliLine({"outline", "-s", Path("none.sss"), a});
  EXPECT_EQ(noSyntax.code, 1);
  EXPECT_NE(noSyntax.err.find("cannot load syntax file"), std::string::npos);
}

// A line break in a file name must not start a rule of the dump or a line of the outline; the
// dump still compiles to the same syntax file.
TEST_F(CliSourceTest, FileNamesAreEscapedInDumpAndOutline) {
  // Printed raw, the part of this name after the line break would stand on a line of its own and
  // look like a rule for "y".
  std::string name = WriteFile("x\n\"y\" scan\\.sss", ReadFile(syntax_));
  TRun dump = RunCliLine({"syntax", "dump", name});
  ASSERT_EQ(dump.code, 0) << dump.err;
  // The line break turns into \x0A and the backslash is doubled, so an escape cannot be mistaken
  // for characters of the name; quotes stay as they are. The count is that of kLineRules.
  EXPECT_EQ(dump.out.substr(0, dump.out.find('\n')),
            "# " + Path("x\\x0A\"y\" scan\\\\.sss") + ": 4 rules");
  WriteFile("d.rules", dump.out);
  ASSERT_EQ(RunCliLine({"syntax", "compile", Path("d.rules"), "-o", Path("d.sss")}).code, 0);
  // Equal bytes show that nothing from the file name was compiled as a rule.
  EXPECT_EQ(ReadFile(Path("d.sss")), ReadFile(syntax_));
  std::string src = WriteFile("a\nb\\.txt", "a\n");
  TRun r = RunCliLine({"outline", "-s", syntax_, src});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, Path("a\\x0Ab\\\\.txt") + "\n  a\n");
}

TEST_F(CliSourceTest, ReindentWritesAsTheWindowSaves) {
  // By default each file keeps its line break and its left edge, and no overflow mark goes in;
  // --set still decides.
  const struct {
    // The rows in turn: a tab becomes two spaces and a missing last line break is added; CRLF is
    // kept; closing braces without an opening one stay at the left edge; --set turns CRLF into LF;
    // ZeroIndentChars=20 puts a space before a line at level zero, so "a" becomes " a" followed by
    // the CRLF that was asked for.
    std::string source;
    // NAME=VALUE texts, each passed behind a --set of its own.
    std::vector<std::string> sets;
    std::string out;
  } cases[] = {
      {"a {\n\tb\n}\nc", {}, "a {\n  b\n}\nc\n"},
      {"a {\r\n\tb\r\n}\r\n", {}, "a {\r\n  b\r\n}\r\n"},
      {"}\n}\nx", {}, "}\n}\nx\n"},
      {"a {\r\n\tb\r\n}\r\n", {"LineBreakChars=0A"}, "a {\n  b\n}\n"},
      {"a\n", {"ZeroIndentChars=20", "LineBreakChars=0D0A"}, " a\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"reindent", "-s", syntax_, WriteFile("a.txt", c.source)};
    for (const std::string& set : c.sets) args.insert(args.end(), {"--set", set});
    TRun r = RunCliLine(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.source;
  }
  std::string src = WriteFile("a.txt", "a {\n\tb\n}\nc");
  // "ZeroIndentChars=" has nothing after the '=' and is still a valid value. IndentChars=09
  // indents with a tab, so this output equals the source but for the added last line break.
  TRun set =
      RunCliLine({"reindent", "-s", syntax_, "--set", "IndentChars=09", "--set",
                  "ZeroIndentChars=", "--set", "LineBreakChars=0A", src, "-o", Path("out.txt")});
  ASSERT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(set.out, "");
  EXPECT_EQ(ReadFile(Path("out.txt")), "a {\n\tb\n}\nc\n");
  // a source without lines gives empty output, as from any text tool; blank lines are lines
  // unless they are removed
  const struct {
    // In "\n \n" the second line holds a single space. It counts as blank: removal leaves nothing,
    // and without removal both lines are written with the space trimmed, which gives "\n\n".
    const char* text;
    const char* removeEmpty;
    std::string out;
  } empties[] = {{"", "0", ""}, {"\n \n", "1", ""}, {"\n \n", "0", "\n\n"}};
  for (const auto& c : empties) {
    // Old content in the target shows that an empty result really replaces the file and is not
    // taken for nothing to write.
    WriteFile("out.txt", "old");
    std::string e = WriteFile("e.txt", c.text);
    std::string set = std::string("RemoveEmptyLinesOnLoad=") + c.removeEmpty;
    TRun toFile = RunCliLine({"reindent", "-s", syntax_, "--set", set, e, "-o", Path("out.txt")});
    EXPECT_EQ(toFile.code, 0) << toFile.err;
    EXPECT_EQ(toFile.err, "");
    EXPECT_EQ(ReadFile(Path("out.txt")), c.out);
    TRun toOut = RunCliLine({"reindent", "-s", syntax_, "--set", set, e});
    EXPECT_EQ(toOut.code, 0) << toOut.err;
    // Joined, so that a message on standard error breaks the match too, also where the expected
    // text is empty.
    EXPECT_EQ(toOut.out + toOut.err, c.out);
  }
}

TEST_F(CliSourceTest, ImageHoldsWhatOutlinePrintsAndDumpShowsIt) {
  std::string a = WriteFile("a.txt", "a {\n  b\n}\nc\n");
  std::string b = WriteFile("b.txt", "x\r\ny");
  std::string out = Path("ab.sve");
  TRun r = RunCliLine({"image", "-s", syntax_, a, b, "-o", out});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  TRun outline = RunCliLine({"outline", "-s", syntax_, a, b});
  TRun dump = RunCliLine({"image-dump", out});
  ASSERT_EQ(dump.code, 0) << dump.err;
  // The dump lists the tree view's properties before the nodes. They do not come from the sources,
  // so the whole block is fixed text.
  const std::string props =
      "Left = 0\nTop = 0\nWidth = 365\nHeight = 232\nAlign = alClient\n"
      "DragMode = dmAutomatic\nFont.Charset = RUSSIAN_CHARSET\nFont.Color = clWindowText\n"
      "Font.Height = -19\nFont.Name = 'Courier New'\nFont.Pitch = fpFixed\n"
      "Font.Style = [fsBold]\nHideSelection = False\nIndent = 29\nParentFont = False\n"
      "PopupMenu = Ramulixcn.PopupMenu1\nTabOrder = 1\n";
  // five nodes of a.txt, three of b.txt; the six lines hold eight bytes
  std::string items = "Items.Data = (8 nodes, " +
                      std::to_string(4 + 8 * 29 + a.size() + b.size() + 8) + " bytes)\n";
  // The byte count is 4 + 8 * 29 = 236 plus the node texts: the two roots hold the file paths, and
  // "a {", "b", "}", "c", "x" and "y" add 3 + 1 + 1 + 1 + 1 + 1 = 8. After the properties and this
  // line, the dump must match the outline byte for byte.
  EXPECT_EQ(dump.out, props + items + outline.out);
  TRun tsv = RunCliLine({"image-dump", "--tsv", out});
  EXPECT_EQ(tsv.out.substr(0, 15), "Left\t0\nTop\t0\nWi");
  // The second source starts again at level 0, so both files are roots in the one image.
  EXPECT_NE(tsv.out.find("\n0\t" + b + "\n1\tx\n1\ty\n"), std::string::npos) << tsv.out;
}

// The recovery image is written straight from nodes built here, since the test needs a text longer
// than the 255 bytes an image node keeps.
TEST_F(CliSourceTest, RecoveryDumpPrintsEveryTextWhole) {
  std::string src = WriteFile("long.txt", std::string(300, 'x') + "\nshort\n");
  TTreeNodes nodes;
  TMenuEntryList sources, marks;
  BuildTree(nodes, "root{a b}");
  nodes.SetText(nodes.Root(0), src);
  nodes.SetText(nodes.At(1), std::string(300, 'x'));
  // Ties the root to its entry in the source list, which is handed over with the nodes below.
  nodes.Root(0)->SetData(sources.Append(src));
  // The parts are plain pointers to the locals above, which must stay alive until the image has
  // been written. The bookmark list is empty on purpose of the call: it still has to be passed as
  // a list.
  TRecoveryParts parts;
  parts.Nodes = &nodes;
  parts.Sources = &sources;
  parts.Bookmarks = &marks;
  const std::string file = Path("r.sve");
  ASSERT_TRUE(WriteRecoveryImage(parts, file).ok());

  TRun dump = RunCliLine({"recovery-dump", file});
  ASSERT_EQ(dump.code, 0) << dump.err;
  EXPECT_NE(dump.out.find("Items.Data = (3 nodes, "), std::string::npos) << dump.out;
  // The line break after the 300 characters shows that the text ends there and was neither cut nor
  // lengthened.
  EXPECT_NE(dump.out.find("\n" + src + "\n  " + std::string(300, 'x') + "\n  b\n"),
            std::string::npos)
      << dump.out;
  // The image part alone, as image-dump reads it, holds the cut text.
  EXPECT_NE(RunCliLine({"image-dump", file}).out.find("\n  " + std::string(255, 'x') + "\n"),
            std::string::npos);
  WriteFile("cut.sve", ReadFile(file).substr(0, 100));
  TRun cut = RunCliLine({"recovery-dump", Path("cut.sve")});
  EXPECT_EQ(cut.code, 1);
  // Position 0 means that the message begins with this text. The reason after the colon is left
  // open.
  EXPECT_EQ(cut.err.find("ramulix-cli: cannot read recovery image '" + Path("cut.sve") + "': "), 0u)
      << cut.err;
}

TEST_F(CliSourceTest, ImageCutsLongTextsWithAWarningAndFailsCleanly) {
  std::string src = WriteFile("long.txt", std::string(300, 'x') + "\nshort\n");
  std::string out = Path("long.sve");
  TRun r = RunCliLine({"image", "-s", syntax_, src, "-o", out});
  ASSERT_EQ(r.code, 0) << r.err;
  // A cut text is a warning and not a failure: the exit code stays 0 and the image is written. Of
  // the two lines in the source just the one with 300 characters is counted.
  EXPECT_EQ(r.err,
            "ramulix-cli: warning: 1 node text longer than 255 bytes was cut to 255 bytes "
            "in '" +
                out + "'\n");
  TRun dump = RunCliLine({"image-dump", out});
  EXPECT_NE(dump.out.find("\n  " + std::string(255, 'x') + "\n  short\n"), std::string::npos);

  // A source that cannot be read leaves an existing image alone.
  TRun missing = RunCliLine({"image", "-s", syntax_, src, Path("none.txt"), "-o", out});
  EXPECT_EQ(missing.code, 1);
  // The dump taken before the failed run serves as the reference, so a changed image would show up
  // as a different text.
  EXPECT_EQ(RunCliLine({"image-dump", out}).out, dump.out);
  TRun noDir = RunCliLine({"image", "-s", syntax_, src, "-o", Path("no/x.sve")});
  EXPECT_EQ(noDir.code, 1);
  EXPECT_EQ(noDir.err.find("ramulix-cli: cannot create '" + Path("no/x.sve") + "': "), 0u)
      << noDir.err;
  // Three ways for an image to be unreadable: it does not exist, it is a text file whose start
  // does not fit the format, or it is a real image that starts well and ends after 100 bytes. The
  // last one is cut from the image made above, which must therefore still be whole here.
  struct {
    std::string file, why;
  } bad[] = {
      {Path("none.sve"), "No such file or directory"},
      {src, "Invalid stream format"},
      {WriteFile("cut.sve", ReadFile(out).substr(0, 100)), "Stream read error"},
  };
  for (const auto& c : bad) {
    TRun d = RunCliLine({"image-dump", c.file});
    EXPECT_EQ(d.code, 1);
    EXPECT_EQ(d.out, "");
    EXPECT_EQ(d.err, "ramulix-cli: cannot read image '" + c.file + "': " + c.why + "\n");
  }
}

// The built program, run through the shell.
class CliProgramTest : public TempDirTest {
 protected:
  // The program's path is quoted here; callers quote the paths inside args themselves.
  TRun Exec(const std::string& args) { return Shell(std::string("'") + RAMULIX_CLI + "' " + args); }
  // A shell command line, its streams caught in stdout and stderr.
  TRun Shell(const std::string& command) {
    // The redirections bind to the last command of the line. In "cat f | tool" they catch the
    // tool's streams, in "tool | cat" those of cat, and in "ulimit ...; tool" those of the tool.
    std::string cmd = command + " >'" + Path("stdout") + "' 2>'" + Path("stderr") + "'";
    int status = std::system(cmd.c_str());
    // system() returns a wait status, not an exit code, so it has to be unpacked; of a pipeline
    // the shell reports the last command.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(Path("stdout")),
            ReadFile(Path("stderr"))};
  }
};

// Checks that the exit codes and streams seen in-process also come out of the real program. The
// dump is parsed here by the library and compared rule by rule.
TEST_F(CliProgramTest, VersionUsageAndSyntaxRoundTrip) {
  TRun v = Exec("--version");
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out.rfind("ramulix-cli ", 0), 0u);
  EXPECT_EQ(Exec("syntax").code, 2);
  WriteFile("c.rules", kRules);
  TRun c = Exec("syntax compile '" + Path("c.rules") + "' -o '" + Path("c.sss") + "'");
  ASSERT_EQ(c.code, 0) << c.err;
  TRun d = Exec("syntax dump '" + Path("c.sss") + "'");
  ASSERT_EQ(d.code, 0) << d.err;
  TSyntaxTextResult fromDump = ParseSyntaxText(d.out, "dump");
  ASSERT_TRUE(fromDump.Ok) << FormatSyntaxTextError(fromDump.Error);
  EXPECT_TRUE(SameRules(fromDump.Rules, ParseSyntaxText(kRules, "").Rules));
}

TEST_F(CliProgramTest, OutlineAndReindentOfASource) {
  WriteFile("lines.rules", kLineRules);
  ASSERT_EQ(Exec("syntax compile '" + Path("lines.rules") + "' -o '" + Path("l.sss") + "'").code,
            0);
  std::string src = WriteFile("s.txt", "f {\ng\n}\n");
  TRun o = Exec("outline -s '" + Path("l.sss") + "' '" + src + "'");
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, src + "\n  f {\n    g\n  }\n");
  TRun w = Exec("reindent --set LineBreakChars=0a -s '" + Path("l.sss") + "' '" + src + "'");
  ASSERT_EQ(w.code, 0) << w.err;
  EXPECT_EQ(w.out, "f {\n  g\n}\n");
  TRun bad =
      Exec("reindent -s '" + Path("l.sss") + "' '" + Path("none") + "' -o '" + Path("out") + "'");
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err.find("ramulix-cli: cannot read source"), 0u) << bad.err;
  // A run that fails to read its source must not leave an output file behind, not even an empty
  // one.
  EXPECT_FALSE(std::filesystem::exists(Path("out")));
  TRun image = Exec("image -s '" + Path("l.sss") + "' '" + src + "' -o '" + Path("s.sve") + "'");
  ASSERT_EQ(image.code, 0) << image.err;
  TRun dump = Exec("image-dump --tsv '" + Path("s.sve") + "'");
  ASSERT_EQ(dump.code, 0) << dump.err;
  EXPECT_NE(dump.out.find("\nTabOrder\t1\n"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("\n0\t" + src + "\n1\tf {\n2\tg\n1\t}\n"), std::string::npos);
}

// -o to every kind of target, through the built program: the file system afterwards and the
// reason given.
TEST_F(CliProgramTest, OutputTargetsOfEveryKind) {
  WriteFile("lines.rules", kLineRules);
  ASSERT_EQ(Exec("syntax compile '" + Path("lines.rules") + "' -o '" + Path("l.sss") + "'").code,
            0);
  std::string src = WriteFile("s.txt", "f {\ng\n}\n");
  const std::string kText = "f {\n  g\n}\n";
  // The prefix is shell text placed before the program, such as a switch of user or a limit. src
  // is captured by reference, so the lambda uses the value that the loop sets again for each row.
  auto reindent = [&](const std::string& target, const std::string& prefix = "") {
    return Shell(prefix + "'" + RAMULIX_CLI + "' reindent -s '" + Path("l.sss") + "' '" + src +
                 "' -o '" + target + "'");
  };
  // Permission bits do not stop root, so some rows have to run as another user to mean anything.
  const bool root = ::geteuid() == 0;
  // As root the program runs as "nobody" where a check needs a user whom permissions bind.
  const std::string asNobody = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // One kind of target. The expected messages that contain Path() are built here, before the loop
  // sets up the folder anew, so they match as long as SetUp gives the folder the same path again.
  struct {
    const char* name;
    bool needsRoot;  // a user whom permissions bind is needed; root makes one
    // Makes the target inside the fresh folder and returns the name to pass to -o.
    std::function<std::string()> setUp;
    std::string prefix;
    int code;
    std::string err;  // the line's end; empty: nothing on standard error
    // Looks at the target after the run; it receives the name that setUp returned.
    std::function<void(const std::string&)> check;
  } cases[] = {
      {"link", false,
       [&] {
         // The text has to arrive in the file behind the link. Replacing the name itself would
         // turn the link into a regular file and leave "real" with its old content.
         WriteFile("real", "old");
         std::filesystem::create_symlink("real", Path("link"));
         return Path("link");
       },
       "", 0, "",
       [&](const std::string& t) {
         EXPECT_TRUE(std::filesystem::is_symlink(t));
         EXPECT_EQ(ReadFile(Path("real")), kText);
       }},
      {"dangling link", false,
       [&] {
         // The link points to a file that does not exist yet; writing through it has to create
         // "made" and keep the link.
         std::filesystem::create_symlink("made", Path("dangling"));
         return Path("dangling");
       },
       "", 0, "",
       [&](const std::string& t) {
         EXPECT_TRUE(std::filesystem::is_symlink(t));
         EXPECT_EQ(ReadFile(Path("made")), kText);
       }},
      {"FIFO without a reader", false,
       [&] {
         ::mkfifo(Path("fifo").c_str(), 0600);
         // Opening a FIFO for writing normally waits for a reader and would hang the test. The
         // expected reason is what a non-blocking open reports when there is none.
         return Path("fifo");
       },
       "", 1, "': No such device or address\n",
       [&](const std::string& t) { EXPECT_TRUE(std::filesystem::is_fifo(t)); }},
      {"character device", false, [&] { return std::string("/dev/null"); }, "", 0, "",
       [&](const std::string& t) { EXPECT_TRUE(std::filesystem::is_character_file(t)); }},
      {"standard output", false, [&] { return std::string("/dev/stdout"); }, "", 0, "",
       [&](const std::string&) { EXPECT_EQ(ReadFile(Path("stdout")), kText); }},
      {"read-only file", false,
       [&] {
         // This row has no prefix, so the refusal is expected under root too, whom the mode bits
         // alone would not stop.
         std::string p = WriteFile("ro", "old");
         ::chmod(p.c_str(), 0444);
         return p;
       },
       "", 1, "cannot create '" + Path("ro") + "': Permission denied\n",
       [&](const std::string& t) { EXPECT_EQ(ReadFile(t), "old"); }},
      {"file of another owner", true,
       [&] {
         // The folder is open to everyone, so "nobody" could put a new file in place of this one.
         // The run must still fail, because the file itself does not grant write access.
         std::string p = WriteFile("theirs", "old");
         ::chmod(p.c_str(), 0644);
         ::chmod(dir_.c_str(), 0777);
         return p;
       },
       asNobody, 1, "': Permission denied\n",
       [&](const std::string& t) { EXPECT_EQ(ReadFile(t), "old"); }},
      {"unwritable folder", false,
       [&] {
         // The reverse case: the file may be written but nothing can be created in its folder, so
         // the text has to go into the existing file.
         std::string p = WriteFile("mine", "old");
         ::chmod(p.c_str(), 0666);
         if (root && ::chown(p.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
         ::chmod(dir_.c_str(), 0755);
         // The compile run in the loop has already created stdout and stderr here, so the shell
         // can still open them in a closed folder. The check opens the folder again, without which
         // its files could not be removed.
         if (!root) ::chmod(dir_.c_str(), 0555);
         return p;
       },
       asNobody, 0, "",
       [&](const std::string& t) {
         ::chmod(dir_.c_str(), 0755);
         EXPECT_EQ(ReadFile(t), kText);
       }},
      {"250-byte name", false, [&] { return Path(std::string(250, 'n')); }, "", 0, "",
       [&](const std::string& t) { EXPECT_EQ(ReadFile(t), kText); }},
      {"full disk", false,
       [&] {
         // 1000 lines of 5 bytes make 5000 bytes, more than "ulimit -f 4" allows whether the shell
         // counts in blocks of 512 or 1024 bytes. Passing the limit also raises SIGXFSZ, which
         // ends a process by default, so exit code 1 with a message requires that the program
         // outlives that signal.
         std::string many;
         for (int i = 0; i < 1000; ++i) many += "line\n";
         WriteFile("s.txt", many);
         return WriteFile("full", "old");
       },
       "ulimit -f 4; ", 1, "cannot write '" + Path("full") + "': File too large\n",
       [&](const std::string& t) { EXPECT_EQ(ReadFile(t), "old"); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !root) {
      std::printf("skipped \"%s\": needs root to make a file of another owner\n", c.name);
      continue;
    }
    // A new folder for each row keeps links, modes and files of one row away from the next.
    TearDown();
    SetUp();
    ::chmod(dir_.c_str(), 0777);  // "nobody" writes stdout and stderr here
    WriteFile("lines.rules", kLineRules);
    ASSERT_EQ(Exec("syntax compile '" + Path("lines.rules") + "' -o '" + Path("l.sss") + "'").code,
              0);
    src = WriteFile("s.txt", "f {\ng\n}\n");
    // This comes after the compile run and the source, because a row may close the folder or write
    // a longer s.txt over the one just made.
    std::string target = c.setUp();
    TRun r = reindent(target, c.prefix);
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err.rfind("ramulix-cli: ", 0), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      // Without this check the subtraction below would wrap around for a short message and substr
      // would throw.
      ASSERT_GE(r.err.size(), c.err.size());
      EXPECT_EQ(r.err.substr(r.err.size() - c.err.size()), c.err);
    }
    c.check(target);
    // Names starting with ".ramulix-" would be remains of an unfinished write; none may stay,
    // whether the run succeeded or failed.
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().rfind(".ramulix-", 0), std::string::npos)
          << "left over: " << e.path();
  }
  // Standard output that is a pipe: the bytes go down the pipe.
  TRun piped = Shell("'" + std::string(RAMULIX_CLI) + "' reindent -s '" + Path("l.sss") + "' '" +
                     WriteFile("s.txt", "f {\ng\n}\n") + "' -o /dev/stdout | cat");
  // This exit code belongs to cat, the last command of the pipe, so the text compared next is what
  // shows that the tool did its work.
  EXPECT_EQ(piped.code, 0) << piped.err;
  EXPECT_EQ(piped.out, kText);
}

// Pipes, FIFOs and standard input are read to their end and give the tree a file of the same
// bytes gives; a syntax file must be a regular file, and a FIFO there is refused at once.
TEST_F(CliProgramTest, StreamsAreReadToTheirEnd) {
  WriteFile("lines.rules", kLineRules);
  const std::string syntax = Path("l.sss");
  ASSERT_EQ(Exec("syntax compile '" + Path("lines.rules") + "' -o '" + syntax + "'").code, 0);
  const std::string src = WriteFile("s.txt", "f {\ng\n}\n");
  const std::string cli = std::string("'") + RAMULIX_CLI + "'";
  const std::string tree = "  f {\n    g\n  }\n";
  struct {
    // The first line expected in the outline, which is the source's name as given. It is empty for
    // the bash row, whose <( ) passes a /dev/fd name with a number not known beforehand. That row
    // calls bash by name because a plain sh need not know the syntax.
    std::string command, root;
  } cases[] = {
      {"cat '" + src + "' | " + cli + " outline -s '" + syntax + "' -", "-"},
      {"cat '" + src + "' | " + cli + " outline -s '" + syntax + "' /dev/stdin", "/dev/stdin"},
      {"bash -c \"" + cli + " outline --tsv -s '" + syntax + "' <(cat '" + src + "')\"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TRun r = Shell(c.command);
    ASSERT_EQ(r.code, 0) << r.err;
    if (c.root.empty())  // a /dev/fd name
      EXPECT_EQ(r.out.substr(r.out.find('\n')), "\n1\tf {\n2\tg\n1\t}\n");
    else
      EXPECT_EQ(r.out, c.root + "\n" + tree);
  }
  TRun reindent = Shell("cat '" + src + "' | " + cli + " reindent -s '" + syntax + "' -");
  // The output for the file itself is the reference, so the way the bytes arrive must make no
  // difference.
  EXPECT_EQ(reindent.out, Exec("reindent -s '" + syntax + "' '" + src + "'").out);
  // Nobody writes to this FIFO, so an ordinary open for reading would wait without end. The test
  // finishing at all is part of what it checks.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  for (const std::string& args :
       {"syntax dump '" + Path("fifo") + "'", "outline -s '" + Path("fifo") + "' '" + src + "'"}) {
    TRun r = Exec(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "ramulix-cli: cannot load syntax file '" + Path("fifo") + "': not a regular file\n");
  }
}

// An endless stream ends at the memory bound with one line and nothing printed.
TEST_F(CliSourceTest, EndlessStreamStopsAtTheBound) {
  std::ostringstream out, err;
  TCliIo io{out, err};
  // 3 << 20 is 3 * 1048576 = 3145728, the number in the message below. The test calls CliMain
  // itself because RunCliLine leaves the limit at its default, which depends on the memory of the
  // machine.
  io.StreamLimit = 3 << 20;
  EXPECT_EQ(CliMain({"outline", "-s", syntax_, "/dev/zero"}, io), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "ramulix-cli: cannot load source '/dev/zero': the stream is longer than 3145728 "
            "bytes, the most that can be held in memory\n");
}

// An image is outside input: control bytes of its node texts and of its property values (a font
// name with a line break and an escape sequence) are printed escaped, so that every node and
// every property stays one line and nothing reaches the terminal raw.
TEST_F(CliSourceTest, ImageDumpEscapesControlBytes) {
  // The nodes are put together by hand: a source loaded with the line rules would have been split
  // at the line break and could not give such a text.
  TTreeNodes nodes;
  TTreeNode* root = nodes.AddChild(nullptr, "r.c");
  nodes.AddChild(root, "a\nb\x1B[31m");
  TTreeViewProps props;
  // Printed raw, this name would add a line that reads like the property Top, followed by a
  // terminal control sequence.
  props.Font.Name = "Mono\nTop = 9\x1B]0;x\x07";
  const std::string image = Path("raw.sve");
  ASSERT_TRUE(SaveTreeImage(nodes, props, image).ok());
  // Both output forms are checked, as the escaping has to hold in each.
  for (bool tsv : {false, true}) {
    TRun dump = RunCliLine(tsv ? std::vector<std::string>{"image-dump", "--tsv", image}
                               : std::vector<std::string>{"image-dump", image});
    ASSERT_EQ(dump.code, 0) << dump.err;
    // Line breaks and tabs are allowed because the dump uses them itself. The cast matters where
    // char is signed: bytes from 0x80 up would be negative there and count as control bytes.
    EXPECT_EQ(std::count_if(dump.out.begin(), dump.out.end(),
                            [](char c) { return uint8_t(c) < 0x20 && c != '\n' && c != '\t'; }),
              0);
    EXPECT_NE(dump.out.find("Mono\\x0ATop = 9\\x1B]0;x\\x07"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("a\\x0Ab\\x1B[31m\n"), std::string::npos) << dump.out;
    EXPECT_EQ(dump.out.find("\nTop = 9"), std::string::npos) << "no forged line";
  }
}

// Memory running out in the middle of a load: one line, exit 1, the -o target as it was.
TEST_F(CliProgramTest, OutOfMemoryEndsWithOneLine) {
  if (kAddressSanitizer) GTEST_SKIP() << "an address-space limit cannot hold a sanitizer build";
  WriteFile("lines.rules", kLineRules);
  ASSERT_EQ(Exec("syntax compile '" + Path("lines.rules") + "' -o '" + Path("l.sss") + "'").code,
            0);
  std::string many;
  // Two million lines of 3 bytes make a source of 6000000 bytes. The limit below, 50000 units of
  // 1024 bytes, is 51200000 bytes, about 25 for each line with the program itself included, so the
  // memory runs out while the tree is being built.
  for (int i = 0; i < 2000000; ++i) many += "ab\n";
  std::string src = WriteFile("big.txt", many);
  WriteFile("out", "old");
  TRun r = Shell("ulimit -v 50000; '" + std::string(RAMULIX_CLI) + "' reindent -s '" +
                 Path("l.sss") + "' '" + src + "' -o '" + Path("out") + "'");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "ramulix-cli: out of memory loading '" + src + "'\n");
  // The target still holds its old text, so running out of memory during the load did not touch
  // the output.
  EXPECT_EQ(ReadFile(Path("out")), "old");
}

}  // namespace
