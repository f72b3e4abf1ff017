// Test helper: trees built from outlines have no source list; these give their sources entries
// and a text mode.
#pragma once

#include "platform/menu_entries.h"
#include "platform/source_encoding.h"
#include "platform/tree_nodes.h"

// Gives every source root of nodes that has no entry one in list, and every source mode.
inline void SetSourcesMode(TTreeNodes& nodes, TMenuEntryList& list, TTextMode mode) {
  for (uint32_t i = 0; i < nodes.RootCount(); ++i) {
    if (!nodes.Root(i)->Data()) AddSourceListEntry(list, nodes.Root(i));
    SetSourceTextMode(nodes, nodes.Root(i), mode);
  }
}
