/*
 * Keeps each bookmark in two places at once, as an entry of the list and as a pointer in one
 * node's data slot. Adding, deleting and moving check their refusals first and only then change
 * both places, so a refused call leaves them matching.
 */
#include "editing/bookmarks.h"

#include <algorithm>

#include "editing/entry_holder.h"
#include "editing/node_commands.h"
#include "platform/source_encoding.h"

std::string RemoveAccelerators(std::string_view caption) {
  std::string out(caption);
  // Doubled ones go too: "a&&b" gives "ab".
  std::erase(out, '&');
  return out;
}

std::vector<std::string> BookmarkNames(const TMenuEntryList& bookmarks) {
  std::vector<std::string> names;
  names.reserve(bookmarks.Count());
  for (size_t i = 0; i < bookmarks.Count(); ++i)
    names.push_back(RemoveAccelerators(bookmarks.At(i)->Caption));
  return names;
}

namespace {
// The selected node when a bookmark may go onto it: not a source root, slot empty.
TTreeNode* FreeSelectedNode(TTreeNodes& nodes) {
  // Must come before the slot check, since with nothing selected there is no node to ask.
  if (!InnerNodeSelected(nodes)) return nullptr;
  TTreeNode* sel = nodes.Selected();
  return sel->Data() ? nullptr : sel;
}

TMenuEntry* ChosenEntry(const TMenuEntryList& bookmarks, int chosen) {
  return chosen < 0 ? nullptr : bookmarks.At(static_cast<size_t>(chosen));
}
}  // namespace

TMenuEntry* AddBookmark(TTreeNodes& nodes, TMenuEntryList& bookmarks, std::string_view name) {
  if (name.empty()) return nullptr;
  TTreeNode* target = FreeSelectedNode(nodes);
  if (!target) return nullptr;
  TMenuEntry* entry = bookmarks.Append(name);
  entry->Mode = SourceTextMode(target);  // the mode the name was typed in
  target->SetData(entry);
  return entry;
}

bool DeleteBookmark(TTreeNodes& nodes, TMenuEntryList& bookmarks, int chosen) {
  TMenuEntry* entry = ChosenEntry(bookmarks, chosen);
  // With no line chosen the entry is null, and the refusal rests on no holder being found.
  TTreeNode* holder = FindEntryHolder(nodes, entry);
  if (!holder) return false;
  holder->SetData(nullptr);  // the slot is empty before its entry is destroyed
  bookmarks.Release(entry);
  return true;
}

bool ReplaceBookmark(TTreeNodes& nodes, TMenuEntryList& bookmarks, int chosen) {
  TMenuEntry* entry = ChosenEntry(bookmarks, chosen);
  if (!entry) return false;
  TTreeNode* target = FreeSelectedNode(nodes);
  if (!target) return false;
  TTreeNode* holder = FindEntryHolder(nodes, entry);
  if (!holder) return false;
  // Target and holder are different nodes: the target's slot was just found empty, the holder's
  // contains the entry. So emptying the holder cannot undo this.
  target->SetData(entry);
  holder->SetData(nullptr);
  return true;
}
