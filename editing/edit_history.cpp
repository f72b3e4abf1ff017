#include "editing/edit_history.h"

#include <algorithm>
#include <new>
#include <utility>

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
  // Every node went during the step: the history was forgotten and the tree changed, whether
  // or not anything of the step is left to keep.
  if (std::exchange(releasedInStep_, false)) Tell();
  if (step->Broken) return false;
  // Only selecting or expanding: not a change of the tree.
  bool changed = !step->ListEdits.empty();
  for (const TTreeEdit& e : step->Edits) changed = changed || e.Kind != TTreeEdit::teExpanded;
  if (!changed) return false;
  step->SelectedAfter = nodes_.Selected();
  step->TopAfter = nodes_.TopItem();
  DropRedo();
  Measure(*step);
  step->Serial = ++serial_;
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
  Reclaim();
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
  Reclaim();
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
    return;
  }
  NoteTouched(edit);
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

void TEditHistory::TextHandles(std::vector<uint32_t*>& out) {
  auto add = [&](TStep& step) {
    for (TTreeEdit& e : step.Edits)
      if (e.Kind == TTreeEdit::teText && e.Text) out.push_back(&e.Text);
  };
  for (auto& step : steps_) add(*step);
  if (open_) add(*open_);
}

void TEditHistory::StorageReleased() {
  // Every node is gone already: nothing to free, only to forget.
  bool any = !steps_.empty();
  steps_.clear();
  done_ = 0;
  NewBase();
  if (any) Tell();
  if (open_) {
    open_->Edits.clear();
    open_->ListEdits.clear();
    open_->SelectedBefore = open_->TopBefore = nullptr;
    releasedInStep_ = true;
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

void TEditHistory::Measure(TStep& s) const {
  s.TextBytes = 0;
  s.Bytes = sizeof(TStep) + s.Caption.capacity() + s.Edits.capacity() * sizeof(TTreeEdit) +
            s.ListEdits.capacity() * sizeof(TListEdit);
  for (const TTreeEdit& e : s.Edits) {
    size_t texts = 0;
    s.Bytes += nodes_.EditBytes(e, &texts);
    s.TextBytes += texts;
  }
  for (const TListEdit& e : s.ListEdits)
    if (e.Held)
      s.Bytes += sizeof(TMenuEntry) + e.Held->Caption.capacity() + e.Held->Name.capacity();
}

size_t TEditHistory::Bytes() const {
  size_t bytes = 0;
  for (const auto& step : steps_) bytes += step->Bytes;
  return bytes;
}

// The oldest steps go first, and only steps that are done (an undone one is needed by every redo
// after it). The newest step always stays, so that the last change, however large, can be taken
// back.
void TEditHistory::Bound(bool afterTurn) {
  auto dropOldest = [this] {
    baseSerial_ = steps_.front()->Serial;
    Free(*steps_.front());
    steps_.pop_front();
    --done_;
  };
  auto droppable = [this] { return steps_.size() > 1 && done_ > 0; };
  while (droppable() && steps_.size() > maxSteps_) dropOldest();
  // Undoing a load holds the whole source: that alone is no reason to forget older steps.
  while (!afterTurn && droppable() && nodes_.HeldCount() > nodes_.Count()) dropOldest();
  size_t bytes = 0, texts = 0;
  for (const auto& step : steps_) bytes += step->Bytes, texts += step->TextBytes;
  // The tree's own bytes: its nodes with their list slots, and the texts no step holds.
  const size_t treeTexts = nodes_.TextBytes() > texts ? nodes_.TextBytes() - texts : 0;
  const size_t own = size_t{nodes_.Count()} * (sizeof(TTreeNode) + sizeof(uint32_t)) + treeTexts;
  const size_t limit = std::max(minBytes_, 2 * own);
  while (droppable() && bytes > limit) {
    bytes -= steps_.front()->Bytes;
    dropOldest();
  }
}

bool TEditHistory::Clear() {
  bool any = !steps_.empty();
  DropRedo();
  while (!steps_.empty()) {
    Free(*steps_.front());
    steps_.pop_front();
  }
  done_ = 0;
  NewBase();
  Reclaim();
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
  TStep& step = back ? *steps_[done_ - 1] : *steps_[done_];
  try {
    // Everything the turn allocates is taken first: should that fail, nothing has changed.
    nodes_.PrepareTurn(step.Edits.data(), step.Edits.size(), back);
    for (TMenuEntryList* list : lists_) {
      size_t entering = 0;
      for (const TListEdit& e : step.ListEdits) entering += e.List == list && e.Added != back;
      list->Reserve(entering);
    }
  } catch (const std::bad_alloc&) {
    nodes_.FinishTurn();
    return false;
  }
  nodes_.BeginUpdate();
  bool ok = true;
  try {
    if (back) {
      TakeBack(step);
      --done_;
    } else {
      MakeAgain(step);
      ++done_;
    }
  } catch (const std::bad_alloc&) {
    ok = false;  // not expected after the preparation; the history can no longer be trusted
  }
  nodes_.FinishTurn();
  if (ok) {
    Measure(step);
    Bound(true);
  } else {
    Clear();
  }
  nodes_.EndUpdate();
  Reclaim();
  Tell();
  return ok;
}

// --- What saves have written ---

void TEditHistory::NoteTouched(const TTreeEdit& e) {
  TStep& step = *open_;
  if (step.Whole) return;
  auto rootOf = [this](uint32_t id) {
    const TTreeNode* n = nodes_.EditNode(id);
    while (n && n->Parent()) n = n->Parent();
    return n;
  };
  const TTreeNode* touched[2] = {};
  switch (e.Kind) {
    case TTreeEdit::teInsert:
      touched[0] = e.Parent ? rootOf(e.Parent) : nodes_.EditNode(e.Node);
      break;
    case TTreeEdit::teDetach:
      if (!e.Parent) return void(step.Whole = true);
      touched[0] = rootOf(e.Parent);
      break;
    case TTreeEdit::teDetachChildren:
      touched[0] = rootOf(e.Parent);
      break;
    case TTreeEdit::teMove:
      if (!e.Parent || !e.NewParent) return void(step.Whole = true);
      touched[0] = rootOf(e.Parent);
      touched[1] = rootOf(e.NewParent);
      break;
    case TTreeEdit::teText:
      touched[0] = rootOf(e.Node);
      break;
    case TTreeEdit::teData: {
      // A root's slot holds its source-list entry; any other slot a bookmark.
      const TTreeNode* n = nodes_.EditNode(e.Node);
      if (n && n->Parent()) return void(step.Whole = true);
      touched[0] = n;
      break;
    }
    case TTreeEdit::teExpanded:
    case TTreeEdit::teCollapse:
      return;
  }
  // A step over many sources is rare: past a few it is simply one that only an image save
  // covers, so that the check stays short.
  constexpr size_t kMaxRoots = 16;
  for (const TTreeNode* root : touched) {
    if (!root || std::find(step.Roots.begin(), step.Roots.end(), root) != step.Roots.end())
      continue;
    if (step.Roots.size() == kMaxRoots) return void(step.Whole = true);
    try {
      step.Roots.push_back(root);
    } catch (const std::bad_alloc&) {
      return void(step.Whole = true);  // too little memory to name it: cover it the safe way
    }
  }
}

size_t TEditHistory::Position(uint64_t serial) const {
  if (serial == baseSerial_) return 0;
  auto at = std::lower_bound(steps_.begin(), steps_.end(), serial,
                             [](const auto& step, uint64_t s) { return step->Serial < s; });
  return at != steps_.end() && (*at)->Serial == serial ? size_t(at - steps_.begin()) + 1 : kNowhere;
}

bool TEditHistory::TouchedSince(size_t from, const TTreeNode* root) const {
  for (size_t i = std::min(from, done_), end = std::max(from, done_); i < end; ++i) {
    const std::vector<const TTreeNode*>& roots = steps_[i]->Roots;
    if (std::find(roots.begin(), roots.end(), root) != roots.end()) return true;
  }
  return false;
}

bool TEditHistory::Unwritten() const {
  const size_t image = Position(imageMark_);
  if (image == done_) return false;
  if (image == kNowhere) return true;
  for (size_t i = std::min(image, done_), end = std::max(image, done_); i < end; ++i) {
    const TStep& step = *steps_[i];
    if (step.Whole) return true;
    for (const TTreeNode* root : step.Roots) {
      auto mark = std::find_if(sourceMarks_.begin(), sourceMarks_.end(),
                               [root](const auto& m) { return m.first == root; });
      if (mark == sourceMarks_.end()) return true;
      const size_t at = Position(mark->second);
      if (at == kNowhere || TouchedSince(at, root)) return true;
    }
  }
  return false;
}

void TEditHistory::MarkAllWritten() {
  imageMark_ = StateSerial();
  Tell();
}

void TEditHistory::MarkSourceWritten(const TTreeNode* root) {
  if (!root) return;
  std::erase_if(sourceMarks_, [this, root](auto& m) {
    return m.first == root || Position(m.second) == kNowhere;
  });
  sourceMarks_.emplace_back(root, StateSerial());
  Tell();
}

void TEditHistory::MarkUnwritten() {
  imageMark_ = kNever;
  sourceMarks_.clear();
  Tell();
}
