#include "editing/edit_history.h"

#include <algorithm>
#include <new>

TEditHistory::TEditHistory(TTreeNodes& nodes, std::vector<TMenuEntryList*> lists)
    : nodes_(nodes), lists_(std::move(lists)) {
  marks_.reserve(4);  // steps nest a level or two: opening one then takes no memory
  nodes_.SetJournal(this);
  for (TMenuEntryList* l : lists_) l->SetJournal(this);
}

TEditHistory::~TEditHistory() {
  Changed = nullptr;
  if (depth_ > 0) nodes_.StopRecording();
  open_.reset();
  Clear();
  nodes_.SetJournal(nullptr);
  for (TMenuEntryList* l : lists_) l->SetJournal(nullptr);
}

std::string_view TEditHistory::UndoCaption() const {
  return CanUndo() ? std::string_view(steps_[done_ - 1]->Caption) : std::string_view();
}

std::string_view TEditHistory::RedoCaption() const {
  return CanRedo() ? std::string_view(steps_[done_]->Caption) : std::string_view();
}

void TEditHistory::BeginStep(std::string_view caption) {
  if (depth_ > 0) {
    marks_.emplace_back(open_->Edits.size(), open_->ListEdits.size());
    ++depth_;
    return;
  }
  ++depth_;
  open_ = std::make_unique<TStep>();
  open_->Caption = caption;
  open_->SelectedBefore = nodes_.Selected();
  open_->TopBefore = nodes_.TopItem();
  nodes_.StartRecording();
}

bool TEditHistory::EndStep() {
  if (depth_ == 0) return false;
  if (--depth_ > 0) {
    marks_.pop_back();
    return false;
  }
  nodes_.StopRecording();
  std::unique_ptr<TStep> step = std::move(open_);
  if (step->Broken) return false;
  // Only selecting or expanding: not a change of the tree.
  bool changed = !step->ListEdits.empty();
  for (const TTreeEdit& e : step->Edits) changed = changed || e.Kind != TTreeEdit::teExpanded;
  if (!changed) return false;
  step->SelectedAfter = nodes_.Selected();
  step->TopAfter = nodes_.TopItem();
  DropRedo();
  try {
    steps_.push_back(std::move(step));
  } catch (const std::bad_alloc&) {
    // The change stays made; it just cannot be taken back, nor can anything before it.
    Free(*step);
    Clear();
    return false;
  }
  ++done_;
  Bound();
  Tell();
  return true;
}

void TEditHistory::EndStepUnchanged() {
  if (depth_ == 0) return;
  if (--depth_ > 0) {
    // A change cleared from the open step (memory ran out, storage released) leaves the mark
    // past the end.
    const size_t edits = std::min(marks_.back().first, open_->Edits.size());
    const size_t listEdits = std::min(marks_.back().second, open_->ListEdits.size());
    marks_.pop_back();
    for (size_t i = edits; i < open_->Edits.size(); ++i) nodes_.FreeHeld(open_->Edits[i]);
    open_->Edits.resize(edits);
    open_->ListEdits.resize(listEdits);
    return;
  }
  nodes_.StopRecording();
  std::unique_ptr<TStep> step = std::move(open_);
  Free(*step);
}

void TEditHistory::Record(const TTreeEdit& edit) {
  if (!open_) return;
  if (open_->Broken) {
    TTreeEdit unrecorded = edit;
    nodes_.FreeHeld(unrecorded);
    return;
  }
  try {
    open_->Edits.push_back(edit);
  } catch (const std::bad_alloc&) {
    // A change the step cannot hold: this step and all before it can no longer be taken back
    // exactly. Forget them; the step is dropped when it ends.
    TTreeEdit unrecorded = edit;
    nodes_.FreeHeld(unrecorded);
    Free(*open_);
    open_->Edits.clear();
    open_->ListEdits.clear();
    open_->Broken = true;
    Clear();
  }
}

void TEditHistory::EntryAdded(TMenuEntryList* list, size_t index) {
  if (!open_ || open_->Broken) return;
  TListEdit e;
  e.List = list;
  e.Index = index;
  e.Added = true;
  e.At = open_->Edits.size();
  open_->ListEdits.push_back(std::move(e));
}

void TEditHistory::EntryLeft(TMenuEntryList* list, size_t index,
                             std::unique_ptr<TMenuEntry> entry) {
  if (!open_ || open_->Broken) return;  // the entry is simply destroyed
  TListEdit e;
  e.List = list;
  e.Index = index;
  e.Held = std::move(entry);
  e.At = open_->Edits.size();
  open_->ListEdits.push_back(std::move(e));
}

void TEditHistory::StorageReleased() {
  // Every node is gone already: nothing to free, only to forget.
  bool any = !steps_.empty();
  steps_.clear();
  done_ = 0;
  if (any) Tell();
  if (open_) {
    open_->Edits.clear();
    open_->ListEdits.clear();
    open_->SelectedBefore = open_->TopBefore = nullptr;
  }
}

void TEditHistory::Free(TStep& step) {
  for (TTreeEdit& e : step.Edits) nodes_.FreeHeld(e);
}

void TEditHistory::DropRedo() {
  while (steps_.size() > done_) {
    Free(*steps_.back());
    steps_.pop_back();
  }
}

// The newest step always stays, so that the last change, however large, can be taken back.
void TEditHistory::Bound() {
  auto dropOldest = [this] {
    Free(*steps_.front());
    steps_.pop_front();
    --done_;
  };
  while (steps_.size() > maxSteps_) dropOldest();
  while (steps_.size() > 1 && nodes_.HeldCount() > nodes_.Count()) dropOldest();
}

bool TEditHistory::Clear() {
  bool any = !steps_.empty();
  DropRedo();
  while (!steps_.empty()) {
    Free(*steps_.front());
    steps_.pop_front();
  }
  done_ = 0;
  if (any) Tell();
  return any;
}

// Tree edits and list edits go back in the reverse of the order they were made in.
void TEditHistory::TakeBack(TStep& s) {
  size_t i = s.Edits.size(), j = s.ListEdits.size();
  while (i > 0 || j > 0) {
    if (j > 0 && s.ListEdits[j - 1].At >= i) {
      TListEdit& e = s.ListEdits[--j];
      if (e.Added)
        e.Held = e.List->Take(e.Index);
      else
        e.List->Insert(e.Index, std::move(e.Held));
    } else {
      nodes_.Revert(s.Edits[--i]);
    }
  }
  nodes_.RestoreSelection(s.SelectedBefore, s.TopBefore);
}

void TEditHistory::MakeAgain(TStep& s) {
  size_t i = 0, j = 0;
  while (i < s.Edits.size() || j < s.ListEdits.size()) {
    if (j < s.ListEdits.size() && s.ListEdits[j].At <= i) {
      TListEdit& e = s.ListEdits[j++];
      if (e.Added)
        e.List->Insert(e.Index, std::move(e.Held));
      else
        e.Held = e.List->Take(e.Index);
    } else {
      nodes_.Replay(s.Edits[i++]);
    }
  }
  nodes_.RestoreSelection(s.SelectedAfter, s.TopAfter);
}

bool TEditHistory::Undo() {
  return CanUndo() && Turn(true);
}

bool TEditHistory::Redo() {
  return CanRedo() && Turn(false);
}

bool TEditHistory::Turn(bool back) {
  nodes_.BeginUpdate();
  bool ok = true;
  try {
    if (back) {
      TakeBack(*steps_[done_ - 1]);
      --done_;
    } else {
      MakeAgain(*steps_[done_]);
      ++done_;
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) Clear();
  nodes_.EndUpdate();
  Tell();
  return ok;
}
