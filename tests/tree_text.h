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

inline void DumpBranch(const TTreeNode* n, std::string& out) {
  out += n->Text();
  if (n->HasChildren()) {
    out += '{';
    for (uint32_t i = 0; i < n->Count(); ++i) {
      if (i) out += ' ';
      DumpBranch(n->Item(i), out);
    }
    out += '}';
  }
}

inline std::string DumpTree(const TTreeNodes& nodes) {
  std::string out;
  for (uint32_t i = 0; i < nodes.RootCount(); ++i) {
    if (i) out += ' ';
    DumpBranch(nodes.Root(i), out);
  }
  return out;
}

// The whole visible state in one line: the tree as in BuildTree, an empty text as "_", then
// "+" expanded, "*" selected, "^" top item.
inline void DumpNodeState(const TTreeNodes& nodes, const TTreeNode* n, std::string& out) {
  out += n->Text().empty() ? std::string_view("_") : n->Text();
  if (n->Expanded()) out += '+';
  if (n == nodes.Selected()) out += '*';
  if (n == nodes.TopItem()) out += '^';
  if (!n->HasChildren()) return;
  out += '{';
  for (uint32_t i = 0; i < n->Count(); ++i) {
    if (i) out += ' ';
    DumpNodeState(nodes, n->Item(i), out);
  }
  out += '}';
}

inline std::string DumpState(const TTreeNodes& nodes) {
  std::string out;
  for (uint32_t i = 0; i < nodes.RootCount(); ++i) {
    if (i) out += ' ';
    DumpNodeState(nodes, nodes.Root(i), out);
  }
  return out;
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
