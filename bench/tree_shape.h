// A realistic tree shape for benchmarks: one source root holding a few hundred thousand
// top-level lines, nesting up to depth 20, texts of typical source-line length.
#pragma once

#include <cstdint>
#include <string>

#include "platform/tree_nodes.h"

// Adds `count` nodes below `top` in that shape.
inline void BuildRealisticBranch(TTreeNodes& nodes, TTreeNode* top, uint32_t count,
                                 uint32_t seed = 1) {
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  static const char kText[] =
      "if (x->count > limit) { return handle_overflow(x, limit); } /* tail */";
  TTreeNode* parent = top;
  TTreeNode* last = top;
  uint32_t depth = 1;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t r = next();
    size_t len = 8 + r % 40;
    last = nodes.AddChild(parent, std::string_view(kText, len));
    uint32_t step = (r >> 8) % 16;
    if (step < 3 && depth < 20) {  // open a level under this line
      parent = last;
      ++depth;
    } else if (step < 7 && depth > 1) {  // close one
      parent = parent->Parent();
      --depth;
    } else if (step == 7 && depth > 2) {  // back to the top level, as after a function
      while (depth > 1) {
        parent = parent->Parent();
        --depth;
      }
    }
  }
}

// A source root "corpus.c" with count - 1 nodes below it.
inline void BuildRealisticTree(TTreeNodes& nodes, uint32_t count, uint32_t seed = 1) {
  TTreeNode* root = nodes.AddChild(nullptr, "corpus.c");
  if (count > 1) BuildRealisticBranch(nodes, root, count - 1, seed);
}
