/*
 * Keeps menu entries in ordered lists that own them and passes on what enters and leaves. On a
 * release the observer is told while the entry is still in its slot; the journal is told
 * afterwards and receives ownership. Insert and Take tell only the observer, so putting a change
 * back does not record it again. An entry's List is set on the way in, which lets the free
 * functions find the holder from a bare entry pointer.
 */
#include "platform/menu_entries.h"

#include <algorithm>
#include <functional>

#include "platform/tree_nodes.h"

TMenuEntry* TMenuEntryList::Append(std::string_view caption) {
  auto e = std::make_unique<TMenuEntry>();
  e->Caption = caption;
  return Append(std::move(e));
}

TMenuEntry* TMenuEntryList::Append(std::unique_ptr<TMenuEntry> entry) {
  entry->List = this;
  entries_.push_back(std::move(entry));
  if (observer_) observer_->EntryAdded(this, entries_.size() - 1);
  if (journal_) journal_->EntryAdded(this, entries_.size() - 1);
  return entries_.back().get();
}

// Last stop of a released entry: it passes to the journal or, with none set, is destroyed with
// this parameter.
void TMenuEntryList::Gone(size_t index, std::unique_ptr<TMenuEntry> entry) {
  if (journal_) journal_->EntryLeft(this, index, std::move(entry));
}

void TMenuEntryList::Insert(size_t index, std::unique_ptr<TMenuEntry> entry) {
  // An index past the end is clamped: 9 in a list of 3 becomes 3 and appends.
  index = std::min(index, entries_.size());
  entry->List = this;
  entries_.insert(entries_.begin() + static_cast<ptrdiff_t>(index), std::move(entry));
  if (observer_) observer_->EntryAdded(this, index);
}

std::unique_ptr<TMenuEntry> TMenuEntryList::Take(size_t index) {
  if (index >= entries_.size()) return nullptr;
  if (observer_) observer_->EntryRemoved(this, index);
  std::unique_ptr<TMenuEntry> e = std::move(entries_[index]);
  entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(index));
  return e;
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
  std::unique_ptr<TMenuEntry> e = std::move(entries_[i]);
  entries_.erase(entries_.begin() + i);
  Gone(static_cast<size_t>(i), std::move(e));
  return true;
}

size_t TMenuEntryList::ReleaseMany(std::span<TMenuEntry*> entries) {
  // Sorted pointers let the single backward pass look each entry up by binary search; std::less
  // orders even unrelated pointers.
  std::sort(entries.begin(), entries.end(), std::less<>());
  auto going = [&](const TMenuEntry* e) {
    return std::binary_search(entries.begin(), entries.end(), e, std::less<>());
  };
  size_t n = 0;
  for (size_t i = entries_.size(); i-- > 0;) {
    if (!going(entries_[i].get())) continue;
    if (observer_) observer_->EntryRemoved(this, i);
    // Told as it goes, last to first: each index is the entry's place at that moment.
    Gone(i, std::move(entries_[i]));
    ++n;
  }
  // Moved-out slots stay null until here, so Count() does not shrink while observer and journal
  // are being told.
  if (n) entries_.erase(std::remove(entries_.begin(), entries_.end(), nullptr), entries_.end());
  return n;
}

// Releasing from the back tells observer and journal of each entry without shifting the others.
void TMenuEntryList::Clear() {
  while (!entries_.empty()) Release(entries_.back().get());
}

void ReleaseEntry(TMenuEntry* entry) {
  if (entry && entry->List) entry->List->Release(entry);
}

void ReleaseEntries(std::vector<TMenuEntry*> entries) {
  // Must come before the sort, which reads List through each pointer.
  std::erase_if(entries, [](TMenuEntry* e) { return !e || !e->List; });
  // Group by list; a list's entries are released together.
  std::sort(entries.begin(), entries.end(),
            [](TMenuEntry* a, TMenuEntry* b) { return std::less<>()(a->List, b->List); });
  for (size_t i = 0; i < entries.size();) {
    TMenuEntryList* list = entries[i]->List;
    size_t j = i;
    while (j < entries.size() && entries[j]->List == list) ++j;
    // Entries i to j - 1 may be destroyed by this call; nothing reads them afterwards, because i
    // moves on to j.
    list->ReleaseMany(std::span(entries).subspan(i, j - i));
    i = j;
  }
}

TMenuEntry* AddSourceListEntry(TMenuEntryList& sourceList, TTreeNode* root) {
  if (!root) return nullptr;
  TMenuEntry* e = sourceList.Append(root->Text());
  root->SetData(e);
  return e;
}
