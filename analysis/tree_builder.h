// The tree builder: scans a source file with the loaded rules and adds it to the tree as a new
// source root with one node per line, nested by the rules' open and close events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "analysis/settings.h"
#include "platform/menu_entries.h"
#include "platform/status.h"
#include "platform/tree_nodes.h"
#include "syntax/parse.h"

struct TBuildHooks {
  // Called at the first step and every 512 steps with the fraction of the file read.
  std::function<void(double fraction)> Progress;
  // Called when deferred opens and closes are both pending as a non-empty line arrives.
  std::function<void()> BothPending;
};

// Loads fileName as a new source root (last top-level node, with its source-list entry,
// selected); root is set to it. The entry keeps the file's first line break (TMenuEntry). The tree is filled in one bulk update. Failures:
// - the file cannot be opened: the open's status; nothing is added, root is null;
// - a read error part way: skReadFailed with Done() the bytes read; the lines read so far stay
//   and root is set, as when the file ends there;
// - nesting deeper than nodes.MaxLevel(): skTooLarge, the load removed as below;
// - anything else that cuts the load short (skOutOfMemory, or skOther with the reason of an
//   exception from a hook): the new root and its entry are removed again, the selection and
//   top item are restored, root is null.
// Never throws.
TStatus LoadSourceTree(TParse& parse, const TSettings& settings, TTreeNodes& nodes,
                       TMenuEntryList& sourceList, const std::string& fileName, TTreeNode*& root,
                       const TBuildHooks& hooks = {});
// The same over a source already read into memory (a stream read to its end, kept by the
// caller until this returns), named name; refused with skTooLarge beyond 4 GiB - 1 bytes.
TStatus LoadSourceBytes(TParse& parse, const TSettings& settings, TTreeNodes& nodes,
                        TMenuEntryList& sourceList, const std::string& name, std::string_view bytes,
                        TTreeNode*& root, const TBuildHooks& hooks = {});
// LoadSourceTree giving the root, or null when none was added.
TTreeNode* LoadSourceTree(TParse& parse, const TSettings& settings, TTreeNodes& nodes,
                          TMenuEntryList& sourceList, const std::string& fileName,
                          const TBuildHooks& hooks = {});
