#include "platform/source_encoding.h"

#include <cstdint>
#include <cstring>

#include "platform/menu_entries.h"
#include "platform/tree_nodes.h"

void TTextModeGuess::FeedText(std::string_view text) {
  if (!seenText_) {
    seenText_ = true;
    if (text.starts_with("\xEF\xBB\xBF")) {
      bom_ = decided_ = true;
      return;
    }
  }
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    for (uint64_t word; i + 8 <= n; i += 8) {
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080u) break;
    }
    while (i < n && static_cast<uint8_t>(p[i]) < 0x80) ++i;
    if (i == n) break;
    char32_t code;
    const size_t length = Utf8SequenceAt(text, i, code);
    if (length == 0) {
      valid_ = false;
      decided_ = true;
      return;
    }
    multiByte_ = true;
    i += length;
  }
}

TTextMode GuessTextMode(std::string_view text) {
  TTextModeGuess guess;
  guess.Feed(text);
  return guess.Mode();
}

namespace {
// Asked for every row painted: a short walk up at the usual depths, and deep in a tree (a level
// may be millions deep) a search among the roots by place in display order.
const TTreeNode* SourceRootOf(const TTreeNode* node) {
  if (node->Level() < 64) {
    while (const TTreeNode* parent = node->Parent()) node = parent;
    return node;
  }
  TTreeNodes& nodes = *node->Owner();
  const uint32_t at = nodes.AbsoluteIndexOf(node);
  uint32_t low = 0, high = nodes.RootCount();  // the first root past the node is in [low, high]
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    if (nodes.AbsoluteIndexOf(nodes.Root(mid)) <= at)
      low = mid + 1;
    else
      high = mid;
  }
  return nodes.Root(low - 1);
}
}  // namespace

TTextMode SourceTextMode(const TTreeNode* node) {
  if (!node) return TTextMode::Cp1251;
  const TMenuEntry* entry = SourceRootOf(node)->Data();
  return entry ? entry->Mode : TTextMode::Cp1251;
}

TTextMode NodeTextMode(const TTreeNode* node) {
  if (node && !node->Parent()) return TTextMode::Utf8;
  return SourceTextMode(node);
}

bool SetSourceTextMode(TTreeNodes& nodes, TTreeNode* root, TTextMode mode) {
  if (!root || root->Parent() || !root->Data()) return false;
  root->Data()->Mode = mode;
  const TTreeNode* next = root->GetNextSibling();
  const uint32_t end = next ? nodes.AbsoluteIndexOf(next) : nodes.Count();
  for (uint32_t i = nodes.AbsoluteIndexOf(root) + 1; i < end; ++i)
    if (TMenuEntry* mark = nodes.At(i)->Data()) mark->Mode = mode;
  return true;
}
