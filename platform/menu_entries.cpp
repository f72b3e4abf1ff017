#include "platform/menu_entries.h"

#include "platform/tree_nodes.h"

TMenuEntry* TMenuEntryList::Append(std::string_view caption) {
  auto e = std::make_unique<TMenuEntry>();
  e->Caption = caption;
  e->List = this;
  entries_.push_back(std::move(e));
  if (observer_) observer_->EntryAdded(this, entries_.size() - 1);
  return entries_.back().get();
}

int TMenuEntryList::IndexOf(const TMenuEntry* entry) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].get() == entry) return static_cast<int>(i);
  return -1;
}

bool TMenuEntryList::Release(TMenuEntry* entry) {
  int i = IndexOf(entry);
  if (i < 0) return false;
  if (observer_) observer_->EntryRemoved(this, static_cast<size_t>(i));
  entries_.erase(entries_.begin() + i);
  return true;
}

void TMenuEntryList::Clear() {
  while (!entries_.empty()) Release(entries_.back().get());
}

void ReleaseEntry(TMenuEntry* entry) {
  if (entry && entry->List) entry->List->Release(entry);
}

TMenuEntry* AddSourceListEntry(TMenuEntryList& sourceList, TTreeNode* root) {
  if (!root) return nullptr;
  TMenuEntry* e = sourceList.Append(root->Text());
  root->SetData(e);
  return e;
}
