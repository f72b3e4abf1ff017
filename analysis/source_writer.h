// The source writer: one source root's branch back to text, a line per node, indented by level,
// each ended by SaveLineBreak. Omitted nodes (overflow marks) are left out.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "analysis/settings.h"
#include "platform/status.h"
#include "platform/tree_nodes.h"

// Writes the branch of `root` (a source root) to fileName through the safe file writer.
// progress is called every 64 nodes with the percentage done. A root without children writes
// nothing (no file is created or changed) and is ok. Failures: skCreateFailed (the file could
// not be created or may not be written; an existing one is untouched), skTooLarge (the text
// cannot fit in the free space: nothing is written) or skWriteFailed.
TStatus WriteSource(TTreeNodes& nodes, TTreeNode* root, const TSettings& settings,
                    const std::string& fileName,
                    const std::function<void(double percent)>& progress = {});

// The line break a save of root's source writes: the one its file was loaded with (kept in its
// source-list entry), or LineBreakChars when the user has chosen one or the source's own is not
// known (a tree image's source, a new one).
std::string_view SaveLineBreak(const TTreeNode* root, const TSettings& settings);

// The bytes RenderSource gives for the branch of root (0 when it has no children).
uint64_t SourceSize(TTreeNodes& nodes, TTreeNode* root, const TSettings& settings);

// The same lines appended to out, for callers that write elsewhere (standard output).
// False when the root has no children.
bool RenderSource(TTreeNodes& nodes, TTreeNode* root, const TSettings& settings,
                  const std::function<void(std::string_view)>& out,
                  const std::function<void(double percent)>& progress = {});
