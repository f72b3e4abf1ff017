// The shipped syntaxes over samples written for them: the tree a load gives (with LF and CR LF
// line ends), what must not nest, which words are painted, and that re-indenting keeps the tree.
#include <gtest/gtest.h>

#include "analysis/source_writer.h"
#include "analysis/tree_builder.h"
#include "tests/syntax_fixture.h"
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

  // The branch below root, one node a line, two blanks a level below the first.
  std::string Outline(TTreeNode* root) {
    std::string out;
    uint32_t end =
        root->GetNextSibling() ? root->GetNextSibling()->AbsoluteIndex() : nodes_.Count();
    for (uint32_t i = root->AbsoluteIndex() + 1; i < end; ++i) {
      TTreeNode* n = nodes_.At(i);
      out.append(2 * (n->Level() - 1), ' ');
      (out += n->Text()) += '\n';
    }
    return out;
  }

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

  // Loads the sample with both line ends; both give the tree of its .outline file.
  TTreeNode* LoadSample(const std::string& name) {
    std::string lf = Sample(name);
    TTreeNode* crlfRoot = Load(ToCrLf(lf));
    TTreeNode* root = Load(lf);
    EXPECT_TRUE(root && crlfRoot);
    if (!root || !crlfRoot) return nullptr;
    std::string expected = Sample(name + ".outline");
    EXPECT_EQ(Outline(root), expected);
    EXPECT_EQ(Outline(crlfRoot), expected);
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

struct TPaintCase {
  std::string text, word;
  TColor color;  // 0: not painted
};

struct TShippedCase {
  std::string syntax, sample;
  // Nodes that show what must (not) nest: {node text, parent text}; an empty parent is the
  // source root.
  std::vector<std::pair<std::string, std::string>> parents;
  std::vector<TPaintCase> paints;
};

const TShippedCase kCases[] = {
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
         {"{ Inventory: a small stock list. A begin in a comment opens nothing. }", ""},
         {"Kind: TItemKind;", "TItem = record"},
         {"FItems: array of TItem;", "TStock = class(TObject)"},
         {"TStockClass = class of TStock;", ""},
         {"(* try to find the item first; end of story *)", "begin"},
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
         {"#| A block comment: (define (broken ) stays a comment", ""},
         {"across lines. |#", ""},
         {"define open-paren #\\\\(", "("},
         {"spanning two lines\"", "("},
         {"string-append \"(\" (", "("},
     },
     {
         {"define (", "define", kKeyword},
         {"if (", "if", kKeyword},
         {"define-record x", "define", 0},
         {";; note", ";", kComment},
     }},
};

TEST_F(ShippedSyntaxTest, SamplesLoadPaintAndReindent) {
  for (const TShippedCase& c : kCases) {
    SCOPED_TRACE(c.sample);
    UseSyntax(c.syntax);
    TTreeNode* root = LoadSample(c.sample);
    ASSERT_TRUE(root);
    for (const auto& [text, parent] : c.parents)
      EXPECT_EQ(ParentOf(root, text), parent.empty() ? std::string(root->Text()) : parent) << text;
    for (const TPaintCase& p : c.paints) EXPECT_EQ(PaintOf(p.text, p.word), p.color) << p.text;
    ExpectReindentKeepsTree(root);
  }
}

}  // namespace
