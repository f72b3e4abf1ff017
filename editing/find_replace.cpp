#include "editing/find_replace.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// Absolute index one past the last node of root's branch. The last node in pre-order is reached
// by following last children; a root without children ends right after itself.
uint32_t BranchEnd(TTreeNodes& nodes, TTreeNode* root) {
  TTreeNode* last = root;
  while (TTreeNode* child = last->GetLastChild()) last = child;
  return nodes.AbsoluteIndexOf(last) + 1;
}

// True when `text` holds `what` (not empty). Looks for the first byte with memchr, which scans
// many bytes a step, and compares the rest only there.
bool Contains(std::string_view text, std::string_view what) {
  if (text.size() < what.size()) return false;
  const char* p = text.data();
  const char* const last = text.data() + (text.size() - what.size());  // last possible start
  const char first = what[0];
  const size_t rest = what.size() - 1;
  while (p <= last) {
    p = static_cast<const char*>(std::memchr(p, first, static_cast<size_t>(last - p) + 1));
    if (!p) return false;
    if (std::memcmp(p + 1, what.data() + 1, rest) == 0) return true;
    ++p;
  }
  return false;
}

}  // namespace

TTreeNode* FindNextNode(TTreeNodes& nodes, std::string_view what) {
  TTreeNode* root = nodes.SelectedSourceRoot();
  if (!root || !root->HasChildren() || what.empty()) return nullptr;
  uint32_t end = BranchEnd(nodes, root);
  for (uint32_t i = nodes.AbsoluteIndexOf(nodes.Selected()) + 1; i < end; ++i) {
    TTreeNode* n = nodes.At(i);
    if (Contains(n->Text(), what)) return n;
  }
  return nullptr;
}

TTreeNode* FindNext(TTreeNodes& nodes, std::string_view what) {
  TTreeNode* found = FindNextNode(nodes, what);
  if (found) nodes.Select(found);
  return found;
}

bool ReplaceInSelected(TTreeNodes& nodes, std::string_view what, std::string_view with) {
  TTreeNode* node = nodes.Selected();
  if (!node || !node->Parent() || what.empty()) return false;
  std::string_view text = node->Text();
  size_t at = text.find(what);
  if (at == std::string_view::npos) return false;
  try {
    std::string changed;
    changed.reserve(text.size() - what.size() + with.size());
    changed.append(text.substr(0, at)).append(with).append(text.substr(at + what.size()));
    nodes.SetText(node, changed);
  } catch (const std::bad_alloc&) {
    return false;  // a text too long to copy stays as it was
  }
  return true;
}
