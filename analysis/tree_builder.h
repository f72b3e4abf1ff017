// The tree builder: scans a source file with the loaded rules and adds it to the tree as a new
// source root with one node per line, nested by the rules' open and close events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "analysis/settings.h"
#include "platform/menu_entries.h"
#include "platform/tree_nodes.h"
#include "syntax/parse.h"

struct TBuildHooks {
  // Called at the first step and every 512 steps with the fraction of the file read.
  std::function<void(double fraction)> Progress;
  // Called when deferred opens and closes are both pending as a non-empty line arrives.
  std::function<void()> BothPending;
};

// Loads fileName as a new source root (last top-level node, with its source-list entry,
// selected). Returns the root, or null when the file cannot be opened (nothing is added then).
// The tree is filled in one bulk update.
TTreeNode* LoadSourceTree(TParse& parse, const TSettings& settings, TTreeNodes& nodes,
                          TMenuEntryList& sourceList, const std::string& fileName,
                          const TBuildHooks& hooks = {});
