#include "analysis/source_writer.h"

#include <cstring>
#include <memory>
#include <vector>

#include "analysis/node_codec.h"
#include "platform/file_writer.h"
#include "platform/menu_entries.h"

namespace {

// The lines of root's branch, each as its indent's length and its text, in order.
template <typename Line>
void WalkLines(TTreeNodes& nodes, TTreeNode* root, const TSettings& settings,
               const std::function<void(double percent)>& progress, Line line) {
  uint32_t first = root->GetFirstChild()->AbsoluteIndex();
  TTreeNode* n = root;
  while (n->GetLastChild()->HasChildren()) n = n->GetLastChild();
  uint32_t last = n->GetLastChild()->AbsoluteIndex();
  uint32_t count = last - first + 1;

  // childrenShown[L]: whether the children of the latest node at depth L (root = 0) are
  // visible, so that visibility costs O(1) per node in pre-order.
  std::vector<char> childrenShown{static_cast<char>(root->Expanded())};
  uint32_t rootLevel = root->Level();
  std::string scratch;
  const size_t indentSize = settings.IndentChars.size();
  uint32_t counter = 0;
  for (uint32_t idx = first; idx <= last; ++idx) {
    if (counter % 64 == 0 && progress) progress(100.0 * (idx - first) / count);
    ++counter;
    TTreeNode* node = nodes.At(idx);
    uint32_t depth = node->Level() - rootLevel;
    bool visible = childrenShown[depth - 1];
    if (childrenShown.size() <= depth) childrenShown.resize(depth + 1);
    childrenShown[depth] = visible && node->Expanded();
    if (!settings.FullSave && !visible) continue;
    if (nodes.Omitted(node)) continue;  // an overflow mark: no byte of the source
    std::string_view text =
        TrimmedView(UnescapedView(node->Text(), scratch), settings.SaveTrimChars);
    if (settings.RemoveEmptyLinesOnSave && text.empty()) continue;
    line(settings.ZeroIndentChars.size() + (depth - 1) * indentSize, text);
  }
}

}  // namespace

std::string_view SaveLineBreak(const TTreeNode* root, const TSettings& settings) {
  const TMenuEntry* entry = root ? root->Data() : nullptr;
  if (settings.LineBreakChosen || !entry || entry->LineBreak.empty())
    return settings.LineBreakChars;
  return entry->LineBreak;
}

bool RenderSource(TTreeNodes& nodes, TTreeNode* root, const TSettings& settings,
                  const std::function<void(std::string_view)>& out,
                  const std::function<void(double percent)>& progress) {
  if (!root || !root->HasChildren()) return false;
  // Lines are gathered into a block, so out is called once per block, not per piece of a line.
  // indents holds the zero-level indent and then as many level indents as any line needed.
  constexpr size_t kBlock = size_t{64} << 10;
  auto block = std::make_unique<char[]>(kBlock);
  size_t used = 0;
  auto put = [&](std::string_view piece) {
    if (piece.empty()) return;  // its data may be null, which memcpy may not be given
    if (piece.size() > kBlock - used) {
      out({block.get(), used});
      used = 0;
      if (piece.size() > kBlock) return out(piece);
    }
    std::memcpy(block.get() + used, piece.data(), piece.size());
    used += piece.size();
  };
  std::string indents = settings.ZeroIndentChars;
  const std::string_view lineBreak = SaveLineBreak(root, settings);
  WalkLines(nodes, root, settings, progress, [&](size_t indent, std::string_view text) {
    while (indents.size() < indent) indents += settings.IndentChars;
    put({indents.data(), indent});
    put(text);
    put(lineBreak);
  });
  if (used) out({block.get(), used});
  return true;
}

uint64_t SourceSize(TTreeNodes& nodes, TTreeNode* root, const TSettings& settings) {
  if (!root || !root->HasChildren()) return 0;
  uint64_t size = 0;
  const size_t lineBreak = SaveLineBreak(root, settings).size();
  WalkLines(nodes, root, settings, {}, [&](size_t indent, std::string_view text) {
    size += indent + text.size() + lineBreak;
  });
  return size;
}

TStatus WriteSource(TTreeNodes& nodes, TTreeNode* root, const TSettings& settings,
                    const std::string& fileName,
                    const std::function<void(double percent)>& progress) {
  if (!root || !root->HasChildren()) return TStatus::Ok();
  TSafeFileWriter file;
  // The size first: a save that cannot fit is refused before anything is written.
  if (TStatus s = file.Open(fileName, SourceSize(nodes, root, settings)); !s) return s;
  RenderSource(
      nodes, root, settings, [&](std::string_view s) { file.Write(s); }, progress);
  return file.Commit();
}
