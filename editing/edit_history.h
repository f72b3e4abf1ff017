// Undo and redo of the changes to the tree and its two entry lists (source list, bookmarks).
// A step is whatever changed between the outermost BeginStep and its EndStep: the tree records
// each change as it happens (platform/tree_nodes.h TTreeEdit), the lists each entry that comes
// or goes. Nothing is copied: a deleted branch stays allocated in the tree, detached and held by
// its step, and an entry that leaves its list is held the same way, until the step falls out of
// the history. Undo takes the newest step back, restoring texts, shape, expanded flags, data
// slots, entries in their places, the selection and the top item; redo makes it again. No Qt.
//
// Every change to the tree's shape, texts or data slots must happen inside a step (or be
// followed by Clear): steps are taken back over the tree exactly as they left it. Expanding,
// collapsing and selecting outside steps are fine: a step sets the flags it changed to their
// recorded values, whatever happened to them meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu_entries.h"
#include "platform/tree_nodes.h"

// What the status bar says when a load has cleared the history.
inline constexpr std::string_view kHistoryClearedText = "История отмен очищена";

// Names of the steps, as "&Отменить: …" shows them.
inline constexpr std::string_view kStepAddBefore = "добавление перед";
inline constexpr std::string_view kStepAddInside = "добавление внутрь";
inline constexpr std::string_view kStepAddAfter = "добавление после";
inline constexpr std::string_view kStepNewSource = "создание источника";
inline constexpr std::string_view kStepDeleteLeaves = "удаление листьев";
inline constexpr std::string_view kStepDeleteNode = "удаление узла";
inline constexpr std::string_view kStepEditText = "изменение текста";
inline constexpr std::string_view kStepMove = "перемещение";
inline constexpr std::string_view kStepDuplicate = "дублирование";
inline constexpr std::string_view kStepReplace = "замена";
inline constexpr std::string_view kStepLoadSource = "загрузка источника";
inline constexpr std::string_view kStepAddBookmark = "добавление закладки";
inline constexpr std::string_view kStepDeleteBookmark = "удаление закладки";
inline constexpr std::string_view kStepMoveBookmark = "перенос закладки";

class TEditHistory : private TTreeJournal, private TMenuEntryJournal {
 public:
  // At most this many steps are kept; the oldest go first.
  static constexpr size_t kMaxSteps = 100;

  // Becomes the journal of nodes and of each list; all of them outlive the history.
  TEditHistory(TTreeNodes& nodes, std::vector<TMenuEntryList*> lists);
  ~TEditHistory() override;
  TEditHistory(const TEditHistory&) = delete;
  TEditHistory& operator=(const TEditHistory&) = delete;

  // Opens a step called `caption`. Opens nest: the changes up to the EndStep that matches the
  // outermost BeginStep form one step, named by the outermost caption. A step that changed
  // nothing is forgotten; one that changed something drops every step that could be redone and
  // then the oldest steps beyond the bounds (never the new one).
  void BeginStep(std::string_view caption);
  // True when this ended the outermost step and the step was kept.
  bool EndStep();
  // Ends a step as one that left the tree as it found it (a load cut short and removed again):
  // its changes are forgotten and what they hold is freed at once. Inside an outer step only
  // the changes made since this one began are forgotten, so that an outer step with nothing
  // else in it is forgotten too.
  void EndStepUnchanged();
  bool StepOpen() const { return depth_ > 0; }

  // Not while a step is open.
  bool CanUndo() const { return depth_ == 0 && done_ > 0; }
  bool CanRedo() const { return depth_ == 0 && done_ < steps_.size(); }
  // The name of the step Undo / Redo would take; empty when there is none.
  std::string_view UndoCaption() const;
  std::string_view RedoCaption() const;
  // Take the newest step back / make the next undone step again, in one bulk update of the
  // tree. False, with nothing changed (tree, entry lists and history), when there is nothing to
  // do or memory runs out: everything a turn needs is taken before anything changes.
  bool Undo();
  bool Redo();

  // Forgets every step, freeing what they hold. True when there was one.
  bool Clear();

  size_t UndoCount() const { return done_; }
  size_t RedoCount() const { return steps_.size() - done_; }
  // Called after every change of what Undo and Redo would do (their captions included).
  std::function<void()> Changed;

  // Bound on the number of steps (kMaxSteps unless set, at least 1).
  void SetMaxSteps(size_t n) { maxSteps_ = n ? n : 1; }
  // What the steps hold together (held nodes with their texts, replaced texts, the records
  // themselves) is kept within max(kMinBytes, 2 × the bytes of the tree itself); the newest
  // step stays whatever its size.
  static constexpr size_t kMinBytes = size_t{256} << 20;
  void SetMinBytes(size_t bytes) { minBytes_ = bytes; }
  // Bytes the steps hold, as the bound counts them.
  size_t Bytes() const;

  // --- What saves have written ---
  // Whether the tree holds changes that no save has written: the tree is not as the last image
  // save left it, and some step between that state and this one is not covered by a later
  // source save of every source it touched. A step that removes or moves a source root, or
  // changes a bookmark, is covered only by an image save (a source save writes neither). A state
  // the history can no longer reach (dropped, cleared) counts as written by nobody.
  bool Unwritten() const;
  // An image save (or an image load) has written the whole tree as it is now.
  void MarkAllWritten();
  // A source save has written root's source as it is now.
  void MarkSourceWritten(const TTreeNode* root);
  // The tree as it is now is written nowhere (a tree put in from a recovery image).
  void MarkUnwritten();

 private:
  struct TListEdit {
    TMenuEntryList* List = nullptr;
    size_t Index = 0;
    bool Added = false;
    std::unique_ptr<TMenuEntry> Held;  // the entry while it is out of its list
    size_t At = 0;                     // tree edits recorded before this one
  };
  struct TStep {
    std::string Caption;
    std::vector<TTreeEdit> Edits;
    std::vector<TListEdit> ListEdits;
    TTreeNode *SelectedBefore = nullptr, *TopBefore = nullptr;
    TTreeNode *SelectedAfter = nullptr, *TopAfter = nullptr;
    bool Broken = false;  // memory ran out while recording: the step cannot be kept
    uint64_t Serial = 0;  // names the state the step leaves behind
    // The source roots the step changed, and whether it changed what no source save writes
    // (a root removed or moved, a bookmark); Whole also when the roots could not be kept.
    std::vector<const TTreeNode*> Roots;
    bool Whole = false;
    size_t Bytes = 0, TextBytes = 0;  // what it holds as things stand (Measure)
  };

  void Record(const TTreeEdit& edit) override;
  void StorageReleased() override;
  void EntryAdded(TMenuEntryList* list, size_t index) override;
  void EntryLeft(TMenuEntryList* list, size_t index, std::unique_ptr<TMenuEntry> entry) override;
  void TextHandles(std::vector<uint32_t*>& out) override;

  void Free(TStep& step);
  void DropRedo();
  void Measure(TStep& step) const;
  void Bound(bool afterTurn = false);
  // The space of texts nobody holds any more goes back, now that no step is open.
  void Reclaim() {
    if (depth_ == 0) nodes_.ReclaimTexts();
  }
  void TakeBack(TStep& step);
  void MakeAgain(TStep& step);
  // Undo (back) or redo of the step next in line.
  bool Turn(bool back);
  void Tell() {
    if (Changed) Changed();
  }
  // Notes on the open step which source root (or the whole tree) an edit changes.
  void NoteTouched(const TTreeEdit& edit);
  // The state the history stands at: the serial of the last step done, or of the state before
  // the first kept step.
  uint64_t StateSerial() const { return done_ ? steps_[done_ - 1]->Serial : baseSerial_; }
  // Steps done from the base to reach the state named serial; npos when out of reach.
  size_t Position(uint64_t serial) const;
  // Whether a step between the state at position `from` and the present touches root.
  bool TouchedSince(size_t from, const TTreeNode* root) const;
  void NewBase() {
    baseSerial_ = ++serial_;
    std::erase_if(sourceMarks_, [this](auto& m) { return Position(m.second) == kNowhere; });
  }

  TTreeNodes& nodes_;
  std::vector<TMenuEntryList*> lists_;
  std::deque<std::unique_ptr<TStep>> steps_;  // oldest first
  size_t done_ = 0;                           // steps_[0, done_) can be undone
  std::unique_ptr<TStep> open_;
  int depth_ = 0;
  // For each open step from the second on: how many tree and list edits the open step held when
  // it began.
  std::vector<std::pair<size_t, size_t>> marks_;
  size_t maxSteps_ = kMaxSteps;
  size_t minBytes_ = kMinBytes;
  static constexpr size_t kNowhere = SIZE_MAX;
  static constexpr uint64_t kNever = UINT64_MAX;  // a serial no state has
  bool releasedInStep_ = false;                   // every node went while a step was open
  uint64_t serial_ = 0;                           // the last serial given
  uint64_t baseSerial_ = 0;                       // the state before the first kept step
  uint64_t imageMark_ = 0;  // the state the last image save wrote (the empty start counts)
  // The state each source root was last written in by a source save.
  std::vector<std::pair<const TTreeNode*, uint64_t>> sourceMarks_;
};

// Opens a step for its lifetime; an empty caption opens none.
class TStepGuard {
 public:
  TStepGuard(TEditHistory* history, std::string_view caption)
      : history_(caption.empty() ? nullptr : history) {
    if (history_) history_->BeginStep(caption);
  }
  ~TStepGuard() {
    if (history_ && unchanged_)
      history_->EndStepUnchanged();
    else if (history_)
      history_->EndStep();
  }
  // The step's work was undone whole (it failed part way): nothing of it is kept.
  void SetUnchanged() { unchanged_ = true; }
  TStepGuard(const TStepGuard&) = delete;
  TStepGuard& operator=(const TStepGuard&) = delete;

 private:
  TEditHistory* history_;
  bool unchanged_ = false;
};
