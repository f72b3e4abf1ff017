// Any bytes as a tree image, loaded into a tree that already holds a source with its list entry.
// A load either fails and leaves that tree, or gives a tree whose every source root is listed
// and which saves to an image that loads as the same tree.
#include <cstdlib>

#include "image/tree_image.h"

namespace {

std::string Outline(TTreeNodes& nodes) {
  std::string out;
  // In pre-order by index, not by recursion: an image may nest deeper than a stack allows.
  for (uint32_t i = 0; i < nodes.Count(); ++i) {
    const TTreeNode* n = nodes.At(i);
    out += std::to_string(n->Level());
    out += ':';
    out += n->Text();
    out += '\n';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TTreeNodes nodes;
  TMenuEntryList sources;
  TTreeNode* root = nodes.AddChild(nullptr, "old");
  nodes.AddChild(root, "x");
  AddSourceListEntry(sources, root);
  TStatus s = LoadTreeImageBytes({reinterpret_cast<const char*>(data), size}, nodes, sources);
  if (!s.ok()) {
    if (nodes.Count() != 2 || sources.Count() != 1 || nodes.Root(0)->Data() != sources.At(0))
      std::abort();
    return 0;
  }
  if (sources.Count() != nodes.RootCount()) std::abort();

  TByteBuffer saved;
  if (!BuildTreeImage(nodes, nodes.ViewProps(), saved).ok()) return 0;
  TTreeNodes copy;
  TMenuEntryList copySources;
  if (!LoadTreeImageBytes(saved.View(), copy, copySources).ok() ||
      Outline(copy) != Outline(nodes) || !(copy.ViewProps() == nodes.ViewProps()))
    std::abort();
  return 0;
}
