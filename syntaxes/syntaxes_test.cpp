// The shipped syntaxes over samples written for them: the tree a load gives (with LF and CR LF
// line ends), what must not nest, which words are painted, and that re-indenting keeps the tree.
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/source_writer.h"
#include "analysis/tree_builder.h"
#include "platform/help_file.h"
#include "syntax/syntax_text.h"
#include "tests/syntax_fixture.h"
#include "tests/tree_text.h"
#include "view/highlight.h"

namespace {

std::string ToCrLf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class ShippedSyntaxTest : public TempDirTest {
 protected:
  // The expected outlines leave blank lines out, so that they show the structure alone.
  void SetUp() override {
    TempDirTest::SetUp();
    settings_.RemoveEmptyLinesOnLoad = true;
  }

  void UseSyntax(const std::string& name) {
    ASSERT_TRUE(parse_.LoadSyntax((std::string(RAMULIX_SYNTAX_DIR) + "/" + name).c_str()));
    highlighter_.SetRules(parse_.Rules);
  }

  std::string Sample(const std::string& name) {
    return ReadFile(std::string(RAMULIX_SAMPLE_DIR) + "/" + name);
  }

  // Loads bytes as a source the way the window does; the root is the last top-level node.
  TTreeNode* Load(const std::string& bytes) {
    std::string path = WriteFile("source" + std::to_string(nodes_.RootCount()), bytes);
    return LoadSourceTree(parse_, settings_, nodes_, sources_, path);
  }

  // The branch below root as the sample outlines hold it.
  std::string Outline(TTreeNode* root) { return OutlineOf(nodes_, root, false); }

  TTreeNode* Find(TTreeNode* root, std::string_view text) {
    uint32_t end =
        root->GetNextSibling() ? root->GetNextSibling()->AbsoluteIndex() : nodes_.Count();
    for (uint32_t i = root->AbsoluteIndex() + 1; i < end; ++i)
      if (nodes_.At(i)->Text() == text) return nodes_.At(i);
    ADD_FAILURE() << "no node " << text;
    return root;
  }

  std::string ParentOf(TTreeNode* root, std::string_view text) {
    return std::string(Find(root, text)->Parent()->Text());
  }

  // The colour each occurrence of word is painted in within text (0 when it is not painted).
  TColor PaintOf(std::string_view text, std::string_view word) {
    std::vector<THighlightPiece> pieces;
    highlighter_.Split(text, pieces);
    size_t at = text.find(word);
    for (const THighlightPiece& p : pieces)
      if (p.Offset == at && p.Length == word.size()) return p.Painted ? p.Color : 0;
    return 0;
  }

  // Loads the sample with both line ends; both give the tree of its .outline file, where a
  // line break kept inside a node (a long string) keeps its CR in the CR LF load.
  TTreeNode* LoadSample(const std::string& name) {
    std::string lf = Sample(name);
    TTreeNode* crlfRoot = Load(ToCrLf(lf));
    TTreeNode* root = Load(lf);
    EXPECT_TRUE(root && crlfRoot);
    if (!root || !crlfRoot) return nullptr;
    std::string expected = Sample(name + ".outline");
    EXPECT_EQ(Outline(root), expected);
    // a line break kept inside a node (a raw string, a block comment) is the file's own
    std::string crlfExpected;
    for (size_t at = 0; at < expected.size(); ++at) {
      if (expected.compare(at, 4, "\\x0A") == 0)
        crlfExpected += "\\x0D";
      else if (expected.compare(at, 2, "\\\\") == 0)
        crlfExpected += expected[at++];
      crlfExpected += expected[at];
    }
    EXPECT_EQ(Outline(crlfRoot), crlfExpected);
    return root;
  }

  // Writing root back and loading the result gives the same tree.
  void ExpectReindentKeepsTree(TTreeNode* root) {
    std::string text;
    ASSERT_TRUE(RenderSource(nodes_, root, settings_, [&](std::string_view s) { text += s; }));
    TTreeNode* again = Load(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(Outline(again), Outline(root));
  }

  TParse parse_;
  TSettings settings_;
  TTreeNodes nodes_;
  TMenuEntryList sources_;
  THighlighter highlighter_;
};

constexpr TColor kKeyword = 0x00800000;  // #000080
constexpr TColor kComment = 0x00008000;  // #008000

struct PaintCase {
  std::string text, word;
  TColor color;  // 0: not painted
};

struct ShippedCase {
  std::string syntax, sample;
  // Nodes that show what must (not) nest: {node text, parent text}; an empty parent is the
  // source root.
  std::vector<std::pair<std::string, std::string>> parents;
  std::vector<PaintCase> paints;
};

const ShippedCase kCases[] = {
    {"c.sss",
     "sample.c",
     {
         // braces in comments, strings and character literals do not nest
         {"A brace in a comment { does not open a level. */", ""},
         {"#include <ctype.h>", ""},
         {"// Finds a word or adds it; the brace in this comment } closes nothing.", ""},
         {"return NULL;", "if (used == MAX_WORDS) {"},
         {"case '\"': return '\"';", "switch (open) {"},
         {"static int used = 0;", ""},
         // a block on one line is taken apart; an Allman brace holds the body
         {"printf(\"%s %d\\\\n\", table[i].word, table[i].count);",
          "for (int i = 0; i < used; ++i) {"},
         {"int length = 0, c;", "{"},
         // a macro's braces neither nest nor cut it
         {"#define SWAP(a, b) do {\\x09\\x09\\\\", ""},
         {"struct entry t = (a);\\x09\\x09\\\\", ""},
         {"} while (0)", ""},
     },
     {
         {"while ((c = getchar()) != EOF) {", "while", kKeyword},
         {"printf(\"x\"); int y;", "int", 0},  // its first occurrence is inside printf
         {"f(x); return y;", "return", kKeyword},
         {"x = sizeof(int);", "sizeof", kKeyword},
         {"double d;", "double", kKeyword},
         {"// note", "//", kComment},
     }},
    {"pascal.sss",
     "sample.pas",
     {
         // a comment over several lines is one node, its blank line kept
         {"{ Inventory: a small stock list. A begin in a comment opens nothing.\\x0A\\x0A  A "
          "comment over several lines is one node: its blank line and its\\x0A  indentation "
          "come back as they were. }",
          ""},
         {"Kind: TItemKind;", "TItem = record"},
         {"FItems: array of TItem;", "TStock = class(TObject)"},
         {"TStockClass = class of TStock;", ""},
         {"EStock = class(Exception);", ""},
         {"Total: Integer;", "TCounter=class"},
         {"X, Y: Integer;", "TPoint = object"},
         {"(* try to find the item first; end of story; a } here ends nothing *)", "begin"},
         {"Exit;", "begin"},
         {"FItems[High(FItems)].Name := AName; // begin here would not count", "begin"},
         {"Result := 'it''s other: begin';", "case Item.Kind of"},
         {"ikTool: Result := 'tool of the trade';", "case Item.Kind of"},
         {"Inc(N);", "repeat"},
         {"until N >= 3;", "try"},
         {"end.", ""},
     },
     {
         {"if A then begin", "begin", kKeyword},
         {"procedure TStock.Add;", "procedure", kKeyword},
         {"x := beginning;", "begin", 0},
         {"{ comment }", "{", kComment},
     }},
    {"pascal.sss",
     "sample_unit.pas",
     {
         // the sections of a unit hold what follows them
         {"procedure Add(Count: Integer);", "interface"},
         {"Sum: Integer;", "implementation"},
         {"Sum := Sum + Count;", "begin"},
         {"Sum := 0;", "initialization"},
         {"Sum := -1;", "finalization"},
         {"end.", ""},
     },
     {}},
    {"json.sss",
     "sample.json",
     {
         {"\"description\": \"A brace in a string { or [ does not nest\",", "{"},
         {"\"brace } inside\"", "\"tags\": ["},
         {"\"escaped\": \"quote \\\\\" and backslash \\\\\\\\ then {\",", "{"},
         {"\"flags\": null,", "\"build\": {"},
         {"\"nodes\": 1000000", "\"limits\": {"},
     },
     {
         {"\"tests\": true", "true", 0x00FF0000},
         {"\"trueish\": 1", "true", 0},
     }},
    {"lisp.sss",
     "sample.scm",
     {
         {";; Tree utilities. A parenthesis in a comment ( opens nothing.", ""},
         // a block comment and a string over two lines stay one node each
         {"#| A block comment: (define (broken ) stays a comment\\x0A   across lines. |#", ""},
         {"define open-paren #\\\\(", "("},
         {"define greeting \"a string with ) and ; inside\\x0Aspanning two lines\"", "("},
         {"string-append \"(\" (", "("},
     },
     {
         {"define (", "define", kKeyword},
         {"if (", "if", kKeyword},
         {"define-record x", "define", 0},
         {";; note", ";", kComment},
     }},
    {"go.sss",
     "sample.go",
     {
         // a raw string and a block comment are one node each: their lines come back as they were
         {"const usage = `usage: stock [add|remove] NAME\\x0A  a raw string spans lines { and "
          "keeps "
          "\"quotes\" and \\\\ as they are\\x0A`",
          ""},
         {"/* Kinds of items. A block comment with a brace }\\x0A   spans two lines and closes "
          "nothing. */",
          ""},
         // a composite literal on one line is not cut; a one-line body is cut after its "{" only
         {"return &Stock{items: make(map[string]*Item)}", "func NewStock() *Stock {"},
         {"return map[string][]int{\"bolt\": {4, 6}, \"nut\": {}}",
          "func (s *Stock) Sizes() map[string][]int {"},
         {"return len(s.items) }", ""},
         {"Name  string `json:\"name\"`", "type Item struct {"},
         {"var ErrMissing = errors.New(\"missing item: no { here\")", ""},
         {"return \"part \\\\\"}\\\\\" of a whole\"", "switch k {"},
         {"return r == '{' || r == '}' || r == '\"' || r == '`'", "func isBrace(r rune) bool {"},
     },
     {
         {"for name := range s.items {", "range", kKeyword},
         {"goto done", "goto", kKeyword},
         {"go f()", "go", kKeyword},
         {"x := gopher", "go", 0},
         {"// note", "//", kComment},
     }},
    {"rust.sss",
     "sample.rs",
     {
         {"const USAGE: &str = r#\"usage: stock [add|remove] NAME\\x0A  a raw string spans lines { "
          "and keeps \"quotes\" as they are\"#;",
          ""},
         {"/// Code in a doc comment: fn f() { /* ... */ }", ""},
         {"const REPLACEMENT: char = '\\\\u{FFFD}';", ""},
         {"const ATTRIBUTE: &str = \"#[derive(Debug)] {\";", ""},
         {"const DRIVE: &str = r\"C:\\\\\";", ""},
         {"items: BTreeMap<&'a str, Item<'a>>,", "pub struct Stock<'a> {"},
         {"const PATTERN: &str = r##\"a \"# inside\" stays { raw\"##;", ""},
         {"pub name: &'a str,", "pub struct Item<'a> {"},
         {"Kind::Part => \"part \\\\\"}\\\\\" of a whole\",", "match kind {"},
         {"c == '{' || c == '}' || c == '\"' || c == '\\\\\\\\'", "fn is_brace(c: char) -> bool {"},
         {"None => Err(format!(\"missing item {name}: no {{ here\")),",
          "match self.items.get_mut(name) {"},
     },
     {
         {"impl<'a> Stock<'a> {", "impl", kKeyword},
         {"async fn f()", "async", kKeyword},
         {"let implied = 1;", "impl", 0},
         {"// note", "//", kComment},
     }},
    {"lua.sss",
     "sample.lua",
     {
         // long comments and long strings stay one node each, their lines as they are
         {"--[[ A long comment spans lines:\\x0A     function broken() do\\x0A   and nothing in "
          "it nests. ]]",
          ""},
         {"local USAGE = [[\\x0Ausage: stock [add|remove] NAME\\x0A  a long string: if x then "
          "end does not nest\\x0A]]",
          ""},
         {"local PATTERN = [=[ a \"]]\" inside stays long ]=]", ""},
         {"local RAW = [==[ ]] and ]=] stay inside ]==]", ""},
         {"local HINT = \"two lines \\\\\\x0A  kept as they are\"", ""},
         // a parameter list over two lines still opens the body; a one-line if nests both arms
         {"if value < low then", "local function clamp(value,\\x0A                     low, high)"},
         {"return low", "if value < low then"},
         {"return math.min(value, high)", "else"},
         {"return \"part 'end' of a whole\"", "elseif kind == \"part\" then"},
         {"item.count = item.count - 1", "elseif item.count > 1 then"},
         {"return a < b", "table.sort(names, function(a, b)"},
         {"print(n)", "repeat"},
         {"until n == 0", "local function countdown(n)"},
         {"n = n + 1", "while n < 3 do"},
     },
     {
         {"local x = 1", "local", kKeyword},
         {"localize()", "local", 0},
         {"if x then", "then", kKeyword},
         {"-- note", "--", kComment},
     }},
    {"sh.sss",
     "sample.sh",
     {
         {"awk -v name=\"$1\" '$1 == name { print $2; found = 1 } END { if (!found) print 0 }' "
          "\"$STOCK\"",
          "count_of() {"},
         {"# prints the count of item $1, or 0; \"$#\" is not a comment", "count_of() {"},
         {"die \"count must be positive\"", "elif [ \"$count\" -le 0 ]; then"},
         {"die \"missing item: $1 (no fi here)\"", "case $old in"},
         // a here-document and a string over two lines stay one node each, their lines as they are
         {"cat <<EOF\\x0A$usage\\x0A  add NAME [COUNT]   adds COUNT items (if none, one)\\x0A  "
          "remove NAME        takes one away; then the line goes when none are left\\x0AEOF",
          "help() {"},
         {"echo 'add remove\\x0A    report help'", "words() {"},
         {"echo \"$w\" | tr -d '\"'", "for w in ${1//,/ }; do"},
         {"cd \"$(dirname \"$STOCK\")\"", "("},
         {"printf '%-10s %3d\\\\n' \"$name\" \"$count\"",
          "sort \"$STOCK\" | while read -r name count; do"},
         {"-h|--help) help; exit 0 ;;", "case \"$arg\" in"},
     },
     {
         {"if [ -z x ]; then", "then", kKeyword},
         {"echo thence", "then", 0},
         {"done", "done", kKeyword},
         {"# note", "#", kComment},
     }},
    {"sql.sss",
     "sample.sql",
     {
         // a block comment and a string over two lines stay one node each; a psql command
         // reaches its line end, so the quotes in it open no string
         {"/* Tables. A block comment with an END\\x0A   spans two lines and closes nothing. */",
          ""},
         {"COMMENT ON TABLE item IS 'One row an item;\\x0A  a string over two lines stays one "
          "node.';",
          ""},
         {"\\\\echo Loading the tables of \"the 'stock' sample\"", ""},
         {"at      TIMESTAMP DEFAULT now()", "CREATE TABLE \"stock log\" ("},
         {"count   INTEGER NOT NULL CHECK (count >= 0)", "CREATE TABLE item ("},
         {"(3, 'it''s a begin; not a block', 'other', 1);", ""},
         {"values ((select coalesce(max(id), 0) + 1 from item), p_name, p_count);", "begin"},
         {"Exit When i = 0;", "Loop"},
         {"End Loop;", "Begin"},
         {"Raise Notice 'a long countdown';", "Case"},
         {"UPDATE item SET count = count - 1 WHERE name = 'bolt';", ""},
     },
     {
         {"SELECT name FROM item", "SELECT", kKeyword},
         {"select name from item", "from", kKeyword},
         {"sElEcT x", "sElEcT", kKeyword},
         {"selected = 1", "select", 0},
         {"-- note", "--", kComment},
     }},
    {"html.sss",
     "sample.html",
     {
         {"<!-- Inventory: a small stock list. A <div> in a comment opens nothing. -->", ""},
         // script, style and pre come back byte for byte: one node, line breaks escaped
         {"<style>\\x0A    td > span { color: gray; }\\x0A  </style>", "<head>"},
         {"<script>\\x0A    if (count < 3 && name !== \"</div>\") { warn(); }\\x0A  </script>",
          "<head>"},
         {"<script type=\"module\">\\x0A    for (let i = 0; i < rows.length; i++) "
          "mark(rows[i]);\\x0A  </script>",
          "<head>"},
         {"<pre class=\"listing\">\\x0Acount  name\\x0A    2  hammer\\x0A\\x0A   40  "
          "bolt\\x0A</pre>",
          "<body>"},
         {"<meta charset=\"utf-8\">", "<head>"},
         // block elements begin lines; p, li and td nest nothing, since HTML lets their end
         // tag out; other tags stay in their line of text
         {"<br>", "<body>"},
         {"all counts are checked daily.</p>", "<body>"},
         {"<li><a href=\"/\">Home</a></li>", "<ul>"},
         {"<td><span>2</span></td>", "<table id=\"stock\" class=\"list\">"},
         {"<dd>Something you use: a <strong>hammer</strong>, a saw.</dd>", "<dl>"},
         {"<img src=\"logo.png\" alt=\"logo\"/>", "<body>"},
         {"<input type=\"number\" name=\"count\" value=\"1\" />",
          "<form action=\"/add\" method=\"post\">"},
         {"Upper-case names <B>count</B> as well.", "<DIV class=\"old\">"},
         {"<![CDATA[ raw <text> that stays as it is ]]>", "<body>"},
     },
     {
         {"<br>", "<br", kKeyword},
         {"<BR>", "<BR", kKeyword},
         {"<brief>", "<br", 0},
         {"<!-- note -->", "<!--", kComment},
     }},
    {"xml.sss",
     "sample.xml",
     {
         // a comment, a CDATA section and an attribute value keep their lines in one node
         {"<!-- Inventory as XML. A <item> in a comment opens nothing.\\x0A\\x0A     A blank "
          "line in a comment stays. -->",
          ""},
         {"<note><![CDATA[sold by weight: <kg> not pieces]]></note>",
          "<item id=\"2\" kind=\"part\">"},
         {"<source>kept</source>",
          "<filter test=\"count > 2 and\\x0A                kind = 'part'\">"},
         // an element on one line, or in a line of text, opens nothing; HTML's empty
         // elements are none here
         {"<empty/>", "<stock updated=\"2026-12-16\">"},
         {"<name>it's a &lt;tag&gt;</name>", "kind=\"other\">"},
         {"ask for <i>more</i>.</note>", "kind=\"other\">"},
         {"<param>a param or a source is no empty element here</param>", "kind=\"other\">"},
         {"<code xml:space=\"preserve\">  two  blanks  </code>", "<stock updated=\"2026-12-16\">"},
         // a blank line in a text stays in it
         {"Counted every morning.\\x0A\\x0A    Sold by the piece.", "<description>"},
     },
     {
         {"<!-- note -->", "<!--", kComment},
         {"<a href=\"x\">", "=", 0x00000080},
     }},
};

TEST_F(ShippedSyntaxTest, SamplesLoadPaintAndReindent) {
  for (const ShippedCase& c : kCases) {
    SCOPED_TRACE(c.sample);
    UseSyntax(c.syntax);
    TTreeNode* root = LoadSample(c.sample);
    ASSERT_TRUE(root);
    for (const auto& [text, parent] : c.parents)
      EXPECT_EQ(ParentOf(root, text), parent.empty() ? std::string(root->Text()) : parent) << text;
    for (const PaintCase& p : c.paints) EXPECT_EQ(PaintOf(p.text, p.word), p.color) << p.text;
    ExpectReindentKeepsTree(root);
  }
}

// With the start-up settings a blank line of the sample is an empty node and nothing else is:
// the empty pieces that braces cut out of lines are left out, so a save gives back the blank
// lines that Go's doc comments and build tags, and C macros, depend on.
TEST_F(ShippedSyntaxTest, StartUpSettingsKeepBlankLinesOnly) {
  settings_ = TSettings();
  for (const auto& [syntax, sample] :
       {std::pair{"c.sss", "sample.c"}, {"go.sss", "sample.go"}, {"rust.sss", "sample.rs"}}) {
    SCOPED_TRACE(sample);
    UseSyntax(syntax);
    std::string source = Sample(sample);
    size_t blank = 0;
    for (size_t at = source.find("\n\n"); at != std::string::npos; at = source.find("\n\n", at + 1))
      ++blank;
    for (const std::string& bytes : {source, ToCrLf(source)}) {
      TTreeNode* root = Load(bytes);
      ASSERT_TRUE(root);
      size_t empty = 0;
      uint32_t end = nodes_.Count();
      for (uint32_t i = root->AbsoluteIndex() + 1; i < end; ++i)
        empty += nodes_.At(i)->Text().empty();
      EXPECT_EQ(empty, blank);
      // written back, as many lines hold nothing but their indent
      std::string text;
      ASSERT_TRUE(RenderSource(nodes_, root, settings_, [&](std::string_view s) { text += s; }));
      size_t blankWritten = 0;
      for (size_t begin = 0, end; begin < text.size(); begin = end + 1) {
        end = text.find('\n', begin);
        blankWritten += text.find_first_not_of(" \r", begin) == end;
      }
      EXPECT_EQ(blankWritten, blank);
    }
  }
}

// Written back, a markup sample loses or gains nothing but white space; an XML line is cut only
// where the source breaks it, and what HTML shows as it is comes back byte for byte.
TEST_F(ShippedSyntaxTest, MarkupWriteBackChangesOnlyWhiteSpace) {
  auto without = [](std::string text, const char* set) {
    std::erase_if(text, [&](char c) { return std::strchr(set, c) != nullptr; });
    return text;
  };
  // The lines without their indentation, blank lines left out.
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
      size_t end = std::min(text.find('\n', at), text.size());
      size_t first = text.find_first_not_of(" \t", at);
      if (first < end) out.push_back(text.substr(first, end - first));
      at = end + 1;
    }
    return out;
  };
  struct MarkupCase {
    std::string syntax, sample;
    std::vector<std::string> exact;  // pieces of the sample that come back as they are
  };
  const MarkupCase kMarkup[] = {
      {"xml.sss",
       "sample.xml",
       {"\n\n     A blank line", "and\n                kind", "morning.\n\n    Sold"}},
      {"html.sss",
       "sample.html",
       {"\ncount  name\n    2  hammer\n\n   40  bolt\n</pre>",
        "<script type=\"module\">\n    for"}},
  };
  for (const MarkupCase& c : kMarkup) {
    SCOPED_TRACE(c.sample);
    UseSyntax(c.syntax);
    std::string source = Sample(c.sample);
    TTreeNode* root = Load(source);
    ASSERT_TRUE(root);
    std::string text;
    ASSERT_TRUE(RenderSource(nodes_, root, settings_, [&](std::string_view s) { text += s; }));
    EXPECT_EQ(without(text, " \t\n"), without(source, " \t\n"));
    if (c.syntax == "xml.sss") {
      EXPECT_EQ(lines(text), lines(source));
    }
    for (const std::string& piece : c.exact)
      EXPECT_NE(text.find(piece), std::string::npos) << piece;
  }
}

// The worked example of the help topic on writing syntax files compiles as it stands.
TEST_F(ShippedSyntaxTest, HelpTopicExampleCompiles) {
  std::vector<THelpTopic> topics = ParseHelpFile(ReadFile(RAMULIX_HELP_FILE));
  const THelpTopic* topic = FindHelpTopic(topics, "Синтаксис");
  ASSERT_TRUE(topic);
  std::string rules;
  size_t example = topic->Text.find("Пример");
  ASSERT_NE(example, std::string::npos);
  for (size_t at = topic->Text.find('\n', example) + 1; at < topic->Text.size();) {
    size_t end = topic->Text.find('\n', at);
    std::string line = topic->Text.substr(at, end - at);
    if (line.rfind("  ", 0) == 0)
      rules += line.substr(2) + "\n";
    else if (!line.empty())
      break;
    at = end == std::string::npos ? topic->Text.size() : end + 1;
  }
  TSyntaxTextResult parsed = ParseSyntaxText(rules, "help");
  ASSERT_TRUE(parsed.Ok) << FormatSyntaxTextError(parsed.Error);
  EXPECT_EQ(parsed.Rules.size(), 7u);
}

}  // namespace
