// The source writer: one source root's branch back to text, a line per node, indented by level.
#pragma once

#include <functional>
#include <string>

#include "analysis/settings.h"
#include "platform/tree_nodes.h"

enum class TWriteResult {
  Written,
  NoLines,       // the root has no children: no file is created or changed
  CannotCreate,  // the file could not be created; an existing one is untouched
  WriteFailed,   // writing failed; an existing file is untouched
};

struct TWriteOutcome {
  TWriteResult Result = TWriteResult::Written;
  std::string Reason;  // the system's reason for a failure
};

// Writes the branch of `root` (a source root) to fileName. progress is called every 64 nodes
// with the percentage done.
TWriteOutcome WriteSource(TTreeNodes& nodes, TTreeNode* root, const TSettings& settings,
                          const std::string& fileName,
                          const std::function<void(double percent)>& progress = {});

// The same lines appended to out, for callers that write elsewhere (standard output).
// False when the root has no children.
bool RenderSource(TTreeNodes& nodes, TTreeNode* root, const TSettings& settings,
                  const std::function<void(std::string_view)>& out,
                  const std::function<void(double percent)>& progress = {});
