#include "editing/find_replace.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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

// True when `text` holds `what` (not empty). A start is a candidate where both the first and
// the last byte of `what` match (a pair is far rarer than a common first letter); only there are
// the bytes between compared. With SSE2, 16 starts are tested a step, reading only within text.
bool Contains(std::string_view text, std::string_view what) {
  if (text.size() < what.size()) return false;
  const char* s = text.data();
  const size_t starts = text.size() - what.size() + 1;
  const size_t back = what.size() - 1;
  const char first = what[0], lastByte = what[back];
  auto rest = [&](size_t i) { return std::memcmp(s + i + 1, what.data() + 1, back) == 0; };
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i f = _mm_set1_epi8(first), l = _mm_set1_epi8(lastByte);
  for (; i + 16 <= starts; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + back));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, f), _mm_cmpeq_epi8(b, l))));
    for (; mask; mask &= mask - 1)
      if (rest(i + static_cast<size_t>(__builtin_ctz(mask)))) return true;
  }
#endif
  // The starts left (all of them in a short text): memchr finds first-byte candidates.
  while (i < starts) {
    auto* p = static_cast<const char*>(std::memchr(s + i, first, starts - i));
    if (!p) return false;
    i = static_cast<size_t>(p - s);
    if (s[i + back] == lastByte && rest(i)) return true;
    ++i;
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

bool ReplaceInSelected(TTreeNodes& nodes, std::string_view what, std::string_view with,
                       TStatus* status) {
  if (status) *status = TStatus::Ok();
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
    // A text too long to copy stays as it was.
    if (status) *status = TStatus(TStatusKind::skOutOfMemory, "out of memory");
    return false;
  }
  return true;
}
