// Run-time menu entries: the source list under "&Окна" and the bookmarks under "&Закладки".
// The core keeps each as an ordered list of entries; the main window mirrors a list into its
// menu. A node's data slot points at one entry (not owning it).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shown_text.h"

class TMenuEntryList;
class TTreeNode;

struct TMenuEntry {
  std::string Caption;  // bytes; a "&" marks the accelerator
  std::string Name = "MItem";
  TMenuEntryList* List = nullptr;  // the list that holds the entry
  // A source's entry: the line break its file was loaded with (CR LF, LF or CR; LF for a file
  // without any), which a save writes unless the user chose one. Empty when the source was not
  // loaded from a file (a tree image's, a new one).
  std::string LineBreak;
  // A source's entry: the mode its texts are shown and typed in (source_encoding.h).
  TTextMode Mode = TTextMode::Cp1251;
};

class TMenuEntryObserver {
 public:
  virtual ~TMenuEntryObserver() = default;
  virtual void EntryAdded(TMenuEntryList* list, size_t index) {}
  // Called before the entry is destroyed.
  virtual void EntryRemoved(TMenuEntryList* list, size_t index) {}
};

// Told of every entry that comes into or leaves a list while set: what an undo history needs.
class TMenuEntryJournal {
 public:
  virtual ~TMenuEntryJournal() = default;
  virtual void EntryAdded(TMenuEntryList* list, size_t index) = 0;
  // The entry that was at index has left the list; the journal may keep it (for Insert later)
  // or let it go.
  virtual void EntryLeft(TMenuEntryList* list, size_t index, std::unique_ptr<TMenuEntry> entry) = 0;
};

// An ordered list that owns its entries.
class TMenuEntryList {
 public:
  TMenuEntryList() = default;
  TMenuEntryList(const TMenuEntryList&) = delete;
  TMenuEntryList& operator=(const TMenuEntryList&) = delete;

  TMenuEntry* Append(std::string_view caption);
  // Appends an entry made beforehand; after Reserve it allocates nothing.
  TMenuEntry* Append(std::unique_ptr<TMenuEntry> entry);
  // Takes the entry out of this list and destroys it; false when the list does not hold it.
  bool Release(TMenuEntry* entry);
  // Takes every entry of `entries` that this list holds out of it, in one pass over the list
  // (observers hear of them last to first, so each index is still right when told); returns how
  // many went. Sorts `entries`; allocates nothing beyond what the journal keeps.
  size_t ReleaseMany(std::span<TMenuEntry*> entries);
  void Clear();
  // -1 when the list does not hold the entry.
  int IndexOf(const TMenuEntry* entry) const;
  size_t Count() const { return entries_.size(); }
  TMenuEntry* At(size_t i) const { return i < entries_.size() ? entries_[i].get() : nullptr; }

  void SetObserver(TMenuEntryObserver* o) { observer_ = o; }
  void SetJournal(TMenuEntryJournal* j) { journal_ = j; }

  // Undo support, not told to the journal: puts an entry that left back at index (<= Count()),
  // and takes the entry at index out, handing it over. Observers hear of both.
  void Insert(size_t index, std::unique_ptr<TMenuEntry> entry);
  // Room for `more` entries, so that as many Inserts allocate nothing in the list.
  void Reserve(size_t more) { entries_.reserve(entries_.size() + more); }
  std::unique_ptr<TMenuEntry> Take(size_t index);

 private:
  void Gone(size_t index, std::unique_ptr<TMenuEntry> entry);

  std::vector<std::unique_ptr<TMenuEntry>> entries_;
  TMenuEntryObserver* observer_ = nullptr;
  TMenuEntryJournal* journal_ = nullptr;
};

// Releases an entry from whichever list holds it; null is ignored.
void ReleaseEntry(TMenuEntry* entry);
// The same for many entries at once, one pass over each list concerned; nulls are ignored.
// Allocates nothing beyond what a journal keeps.
void ReleaseEntries(std::vector<TMenuEntry*> entries);

// Gives a source root its source-list entry: caption = the root's text, appended at the end of
// the list and stored in the root's data slot.
TMenuEntry* AddSourceListEntry(TMenuEntryList& sourceList, TTreeNode* root);
