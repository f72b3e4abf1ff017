// The node that holds a run-time menu entry (a source-list or a bookmark entry) in its data slot,
// and what choosing such an entry does. No Qt.
#pragma once

#include "platform/menu_entries.h"
#include "platform/tree_nodes.h"

// The first node in absolute-index order whose data slot holds `entry`, or null (also for a null
// entry). One walk of the indices that stops at the holder.
TTreeNode* FindEntryHolder(TTreeNodes& nodes, const TMenuEntry* entry);

// Choosing an entry in its menu: the holder is selected (its collapsed ancestors open) and made
// the top row. False, with nothing changed, when no node holds the entry.
bool SelectEntryHolder(TTreeNodes& nodes, const TMenuEntry* entry);
