// Test helpers: build a node tree from a compact text and print it back.
// "r{a{b c} d} s" is two roots r and s; r has children a and d; a has b and c.
#pragma once

#include <string>
#include <string_view>

#include "platform/tree_nodes.h"

inline void BuildTree(TTreeNodes& nodes, std::string_view text) {
  TTreeNode* parent = nullptr;
  TTreeNode* last = nullptr;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) last = nodes.AddChild(parent, word);
    word.clear();
  };
  for (char c : text) {
    if (c == '{') {
      flush();
      parent = last;
    } else if (c == '}') {
      flush();
      last = parent;
      parent = parent->Parent();
    } else if (c == ' ') {
      flush();
    } else {
      word += c;
    }
  }
  flush();
}

// What a print shows besides the texts: "_" for an empty text, and after each text "+" when
// expanded, "*" when selected, "^" when it is the top item.
enum : unsigned { tdEmptyAsUnderscore = 0x1, tdState = 0x2 };

inline void DumpBranch(const TTreeNodes& nodes, const TTreeNode* n, std::string& out,
                       unsigned marks = 0) {
  if ((marks & tdEmptyAsUnderscore) && n->Text().empty())
    out += '_';
  else
    out += n->Text();
  if (marks & tdState) {
    if (n->Expanded()) out += '+';
    if (n == nodes.Selected()) out += '*';
    if (n == nodes.TopItem()) out += '^';
  }
  if (n->HasChildren()) {
    out += '{';
    for (uint32_t i = 0; i < n->Count(); ++i) {
      if (i) out += ' ';
      DumpBranch(nodes, n->Item(i), out, marks);
    }
    out += '}';
  }
}

// One branch in the notation of BuildTree.
inline std::string BranchText(const TTreeNodes& nodes, const TTreeNode* n, unsigned marks = 0) {
  std::string out;
  DumpBranch(nodes, n, out, marks);
  return out;
}

// The tree in the notation of BuildTree.
inline std::string DumpTree(const TTreeNodes& nodes, unsigned marks = 0) {
  std::string out;
  for (uint32_t i = 0; i < nodes.RootCount(); ++i) {
    if (i) out += ' ';
    DumpBranch(nodes, nodes.Root(i), out, marks);
  }
  return out;
}

// The branch below root in display order, one node a line: "level:text" with levelNumbers, else
// the text after two blanks a level below the first.
inline std::string OutlineOf(TTreeNodes& nodes, const TTreeNode* root, bool levelNumbers) {
  std::string out;
  for (uint32_t i = root->AbsoluteIndex() + 1; i < nodes.Count(); ++i) {
    const TTreeNode* n = nodes.At(i);
    if (n->Level() <= root->Level()) break;
    if (levelNumbers)
      (out += std::to_string(n->Level())) += ':';
    else
      out.append(2 * (n->Level() - root->Level() - 1), ' ');
    (out += n->Text()) += '\n';
  }
  return out;
}

// The whole visible state in one line: the tree as in BuildTree, an empty text as "_", then
// "+" expanded, "*" selected, "^" top item.
inline std::string DumpState(const TTreeNodes& nodes) {
  return DumpTree(nodes, tdEmptyAsUnderscore | tdState);
}

// The node with the given text (first in pre-order), or null.
inline TTreeNode* Find(TTreeNodes& nodes, std::string_view text) {
  for (uint32_t i = 0; i < nodes.Count(); ++i)
    if (nodes.At(i)->Text() == text) return nodes.At(i);
  return nullptr;
}

// DumpTree with `mark(node)` appended to each node's text, for state beyond the texts
// (selection, data slots, expanded flags).
template <typename Mark>
void DumpBranchMarked(const TTreeNode* n, Mark& mark, std::string& out) {
  out += n->Text();
  out += mark(n);
  if (!n->HasChildren()) return;
  out += '{';
  for (uint32_t i = 0; i < n->Count(); ++i) {
    if (i) out += ' ';
    DumpBranchMarked(n->Item(i), mark, out);
  }
  out += '}';
}

template <typename Mark>
std::string DumpTreeMarked(const TTreeNodes& nodes, Mark mark) {
  std::string out;
  for (uint32_t i = 0; i < nodes.RootCount(); ++i) {
    if (i) out += ' ';
    DumpBranchMarked(nodes.Root(i), mark, out);
  }
  return out;
}
