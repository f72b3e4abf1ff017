#include "platform/tree_nodes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/big_block.h"
#include "platform/vector_room.h"

static_assert(sizeof(TTreeNode) == 16, "nodes are meant to stay small");

struct TTreeNodes::Chunk {
  static_assert(kChunkAlign == kBigBlockAlign, "chunks are big blocks");
  TTreeNodes* owner;  // first: OwnerOf reads it
  uint32_t index;
  TTreeNode* nodes() {
    return reinterpret_cast<TTreeNode*>(reinterpret_cast<char*>(this) + kChunkHeader);
  }
};

// Texts one after another in one reserved range, each behind its length, named by its offset in
// kTextUnit: a handle of 32 bits where a pointer would take 64. A new text always goes at the
// end, which keeps a load free of per-line allocations; the space of replaced or deleted texts is
// reclaimed by moving the live ones together (ReclaimTexts). Memory is made usable in 2 MiB steps
// as the texts grow, in a range of address space that is reserved small and moved to one twice
// the size when it fills (handles are offsets: they stay valid), so that a small tree does not
// take gigabytes of address space that a limit on it (ulimit -v) would refuse.
struct TTreeNodes::Arena {
  static constexpr size_t kMaxRange = (size_t{UINT32_MAX} + 1) * kTextUnit;
  static constexpr size_t kFirstRange = size_t{64} << 20;
  char* base = nullptr;
  size_t range = 0;
  size_t used = kTextUnit;  // handle 0 is the empty text
  size_t committed = 0;
  size_t live = 0;      // bytes of the texts somebody holds
  size_t released = 0;  // bytes of pages of dead texts given back before compaction

  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() { FreeBigBlock(base, range); }

  // Out of line: inlined into Store, the rare path costs every stored text a longer entry and
  // exit. s, when it lies in the range, is moved along with it.
  [[gnu::noinline]] void Grow(size_t end, std::string_view& s) {
    if (end > kMaxRange) throw std::bad_alloc();
    const size_t to = (end + kBigBlockAlign - 1) / kBigBlockAlign * kBigBlockAlign;
    if (to > range) {
      size_t grown = range ? range : kFirstRange;
      while (grown < to) grown *= 2;
      grown = std::min(grown, kMaxRange);
      const bool inside = base && s.data() >= base && s.data() < base + range;
      const size_t offset = inside ? size_t(s.data() - base) : 0;
      base = static_cast<char*>(base ? GrowBigRange(base, committed, range, grown)
                                     : ReserveBigRange(grown));
      range = grown;
      if (inside) s = std::string_view(base + offset, s.size());
    }
    CommitBigRange(base + committed, to - committed);
    committed = to;
  }

  // Copies s behind its length; 0 for an empty s. s may be a text of this store.
  uint32_t Store(std::string_view s) {
    if (s.empty()) return 0;
    size_t headLen = 1;
    for (size_t n = s.size() >> 7; n; n >>= 7) ++headLen;
    const size_t at = used, end = at + headLen + s.size();
    if (end > committed) Grow(end, s);
    char* q = base + at;
    for (size_t n = s.size(); n >= 0x80; n >>= 7) *q++ = char(0x80 | (n & 0x7F));
    *q++ = char(s.size() >> (7 * (headLen - 1)));
    std::memcpy(q, s.data(), s.size());
    used = (end + kTextUnit - 1) / kTextUnit * kTextUnit;
    live += used - at;
    return static_cast<uint32_t>(at / kTextUnit);
  }

  // Bytes the text stored at `at` takes: its length, its bytes, up to the next unit.
  static size_t StoredBytes(const char* at) {
    size_t len = 0, head = 0;
    for (unsigned shift = 0;; shift += 7) {
      auto b = static_cast<uint8_t>(at[head++]);
      len |= size_t{b & 0x7Fu} << shift;
      if (b < 0x80) break;
    }
    return (head + len + kTextUnit - 1) / kTextUnit * kTextUnit;
  }

  // Forgets the texts stored since `mark` bytes were used and gives their memory back.
  void Rewind(size_t mark) {
    used = mark;
    released = 0;  // what was dropped below the mark is counted as held again, to be safe
    const size_t keep = (mark + kBigBlockAlign - 1) / kBigBlockAlign * kBigBlockAlign;
    if (keep < committed) DecommitBigRange(base + keep, committed - keep);
    committed = std::min(committed, keep);
  }
};

// --- TTreeNode ---------------------------------------------------------------------------------

uint32_t TTreeNodes::IdOf(const TTreeNode* n) {
  auto addr = reinterpret_cast<uintptr_t>(n);
  auto base = addr & ~(uintptr_t{kChunkAlign} - 1);
  auto* c = reinterpret_cast<Chunk*>(base);
  return c->index * kPerChunk +
         static_cast<uint32_t>((addr - base - kChunkHeader) / sizeof(TTreeNode));
}

TTreeNodes* TTreeNode::Owner() const {
  return TTreeNodes::OwnerOf(this);
}

std::string_view TTreeNode::LongText(const char* stored) {
  size_t len = 0;
  const char* p = stored;
  for (unsigned shift = 0;; shift += 7) {
    auto b = static_cast<uint8_t>(*p++);
    len |= size_t{b & 0x7Fu} << shift;
    if (b < 0x80) break;
  }
  return {p, len};
}

TMenuEntry* TTreeNode::FilledData() const {
  return Owner()->data_.at(TTreeNodes::IdOf(this));
}

void TTreeNode::SetData(TMenuEntry* entry) {
  TTreeNodes* o = Owner();
  if (o->recording_ && entry != Data()) {
    TTreeEdit e;
    e.Kind = TTreeEdit::teData;
    e.Node = TTreeNodes::IdOf(this);
    e.Data = Data();
    o->Record(e);
  }
  auto& slots = o->data_;
  if (entry) {
    slots[TTreeNodes::IdOf(this)] = entry;
    flags_ |= kHasData;
  } else if (flags_ & kHasData) {
    slots.erase(TTreeNodes::IdOf(this));
    flags_ &= ~kHasData;
  }
}
TTreeNode* TTreeNode::Parent() const {
  return Owner()->node(parent_);
}

uint32_t TTreeNode::Count() const {
  return Owner()->lists_.Size(kids_);
}

TTreeNode* TTreeNode::Item(uint32_t i) const {
  const TTreeNodes* o = Owner();
  return i < o->lists_.Size(kids_) ? o->node(o->lists_.Data(kids_)[i]) : nullptr;
}

TTreeNode* TTreeNode::GetLastChild() const {
  const TTreeNodes* o = Owner();
  return kids_ ? o->node(o->lists_.Data(kids_)[o->lists_.Size(kids_) - 1]) : nullptr;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const TTreeNodes* o = Owner();
  TIdLists::Handle list = o->Siblings(parent_);
  return Index() + 1 < o->lists_.Size(list) ? o->node(o->lists_.Data(list)[Index() + 1]) : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const TTreeNodes* o = Owner();
  return row_ > 0 ? o->node(o->lists_.Data(o->Siblings(parent_))[row_ - 1]) : nullptr;
}

uint32_t TTreeNode::AbsoluteIndex() const {
  return Owner()->AbsoluteIndexOf(this);
}

bool TTreeNode::IsVisible() const {
  for (TTreeNode* p = Parent(); p; p = p->Parent())
    if (!p->Expanded()) return false;
  return true;
}

bool TTreeNode::IsAncestorOf(const TTreeNode* other) const {
  for (const TTreeNode* p = other; p; p = p->Parent())
    if (p == this) return true;
  return false;
}

// --- TTreeNodes: storage -----------------------------------------------------------------------

template <typename F>
void TTreeNodes::Notify(F f) {
  if (updating_ > 0) return;
  for (TTreeObserver* o : observers_) f(o);
}

TTreeNodes::TTreeNodes() : arena_(std::make_unique<Arena>()) {}

TTreeNodes::~TTreeNodes() {
  // Observers may outlive the tree (a view destroyed after its window's tree): they let go now.
  std::vector<TTreeObserver*> observers;
  observers.swap(observers_);
  for (TTreeObserver* o : observers) o->TreeDestroyed();
  for (Chunk* c : chunks_) FreeBigBlock(c, kChunkAlign);
}

uint32_t TTreeNodes::StoreText(std::string_view text) {
  const uint32_t handle = arena_->Store(text);
  textBase_ = arena_->base;
  return handle;
}

void TTreeNodes::FreeText(uint32_t h) {
  if (!h) return;
  Arena& a = *arena_;
  char* at = a.base + size_t{h} * kTextUnit;
  const size_t bytes = Arena::StoredBytes(at);
  a.live -= bytes;
  // A big text's pages go back at once; small ones wait for the next compaction.
  if (bytes >= kDropTextPagesFrom) a.released += DropPages(at, bytes);
}

size_t TTreeNodes::TextBytes() const {
  return arena_->live;
}

size_t TTreeNodes::TextStoreBytes() const {
  return arena_->committed - arena_->released;
}

void TTreeNodes::ReclaimTexts() {
  const Arena& a = *arena_;
  const size_t dead = a.used - kTextUnit - a.live;
  // Dead texts still in memory are bounded by half the live ones; those given back already
  // only by the address space they take.
  if (dead - a.released <= a.live / 2 + kTextSlack && dead <= 4 * a.live + 64 * kTextSlack) return;
  try {
    CompactTexts();
  } catch (const std::bad_alloc&) {
    // The texts stay where they are; the next call tries again.
  }
}

// Every holder of a text is found (node slots in use, held ones included, and the journal's
// edits), sorted by place, and each text slides down to the end of the one before it.
void TTreeNodes::CompactTexts() {
  std::vector<uint32_t*> refs;
  refs.reserve(size_t{count_} + held_);
  for (uint32_t id = 1; id < nextId_; ++id) {
    TTreeNode* n = node(id);
    if ((n->flags_ & TTreeNode::kUsed) && n->text_) refs.push_back(&n->text_);
  }
  if (journal_) journal_->TextHandles(refs);
  std::sort(refs.begin(), refs.end(), [](uint32_t* a, uint32_t* b) { return *a < *b; });
  char* base = arena_->base;
  size_t to = kTextUnit;
  uint32_t lastFrom = 0, lastTo = 0;
  for (uint32_t* ref : refs) {
    if (*ref == lastFrom) {  // one text, two holders: never made, but harmless
      *ref = lastTo;
      continue;
    }
    const size_t from = size_t{*ref} * kTextUnit, bytes = Arena::StoredBytes(base + from);
    std::memmove(base + to, base + from, bytes);
    lastFrom = *ref;
    lastTo = *ref = static_cast<uint32_t>(to / kTextUnit);
    to += bytes;
  }
  arena_->Rewind(to);  // everything below `to` is live and in memory now
  arena_->live = to - kTextUnit;
  ++compactions_;
}

void TTreeNodes::AddChunk() {
  ReserveMore(chunks_);  // so that the block cannot leak below
  auto* c = static_cast<Chunk*>(AllocBigBlock(kChunkAlign));
  c->owner = this;
  c->index = static_cast<uint32_t>(chunks_.size());
  chunks_.push_back(c);
}

TTreeNode* TTreeNodes::NewNode(std::string_view text, uint32_t* idOut) {
  // What can fail comes first: a refused allocation leaves the tree as it was (a stored text
  // that is not used is space like that of a replaced one).
  const uint32_t stored = StoreText(text);
  try {
    if (recording_) ReserveMore(reusedFresh_);
    if (!freeHead_ && nextId_ / kPerChunk >= chunks_.size()) AddChunk();
  } catch (...) {
    FreeText(stored);
    throw;
  }
  uint32_t id;
  if (freeHead_) {
    id = freeHead_;
    freeHead_ = node(id)->parent_;
  } else {
    id = nextId_++;
  }
  TTreeNode* n = new (node(id)) TTreeNode();
  n->flags_ = TTreeNode::kUsed;
  if (recording_ && id < freshFrom_) {
    n->flags_ |= TTreeNode::kFresh;
    reusedFresh_.push_back(id);  // room made above
  }
  n->text_ = stored;
  ++count_;
  *idOut = id;
  return n;
}

TIdLists::Handle& TTreeNodes::Siblings(uint32_t parentId) {
  return parentId == 0 ? roots_ : node(parentId)->kids_;
}

void TTreeNodes::Renumber(TIdLists::Handle list, uint32_t from, uint32_t to) {
  const uint32_t* ids = lists_.Data(list);
  for (uint32_t i = from; i < to; ++i) node(ids[i])->row_ = i;
}

template <typename F>
void TTreeNodes::ForEachChild(const TTreeNode* n, F f) const {
  const uint32_t* ids = n->kids_ ? lists_.Data(n->kids_) : nullptr;
  for (uint32_t i = 0, size = lists_.Size(n->kids_); i < size; ++i) f(ids[i]);
}

// Puts a detached node (with its branch) at row of parentId's children.
void TTreeNodes::Attach(TTreeNode* n, uint32_t parentId, uint32_t row) {
  TIdLists::Handle& list = Siblings(parentId);
  n->parent_ = parentId;
  lists_.Insert(list, row, IdOf(n));
  lists_.SetTag(list, parentId ? LevelOf(node(parentId)) + 1 : 0);
  Renumber(list, row, lists_.Size(list));
}

// Takes a node (with its branch) out of its parent's children; a parent left without children
// gives its child list back (the caller collapses it once observers know of the removal).
void TTreeNodes::Detach(TTreeNode* n) {
  TIdLists::Handle& list = Siblings(n->parent_);
  lists_.Erase(list, n->row_);
  if (list) Renumber(list, n->row_, lists_.Size(list));
  n->parent_ = 0;
}

void TTreeNodes::RebuildSpine() {
  spine_.clear();
  for (TIdLists::Handle list = roots_; list;) {
    uint32_t id = lists_.Data(list)[lists_.Size(list) - 1];
    spine_.push_back(id);
    list = node(id)->kids_;
  }
  spineValid_ = true;
}

TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, uint32_t row, std::string_view text) {
  uint32_t parentId = parent ? IdOf(parent) : 0;
  TIdLists::Handle& list = parent ? parent->kids_ : roots_;
  // A list at hand already knows the level of what goes in it.
  const uint32_t level = list ? lists_.Tag(list) : parent ? LevelOf(parent) + 1 : 0;
  // Every allocation before the observers hear of the insertion: should one be refused, the
  // new node goes again and the tree is as it was.
  uint32_t id;
  TTreeNode* n = NewNode(text, &id);
  const bool append = row == lists_.Size(list);
  bool atEnd = false;
  // An empty list has no block, and a handle with a block is never empty: a first child's list
  // is made aside and put in place with the child.
  TIdLists::Handle fresh = 0;
  try {
    lists_.MakeRoom(list ? list : fresh);
    if (append) {
      if (!spineValid_) RebuildSpine();
      atEnd = level == 0 || (level <= spine_.size() && spine_[level - 1] == parentId);
      if (atEnd && level == spine_.size()) ReserveMore(spine_);
    }
  } catch (...) {
    lists_.Free(fresh);
    if (n->flags_ & TTreeNode::kFresh) reusedFresh_.pop_back();
    FreeBranch(id, count_);
    throw;
  }
  Notify([&](TTreeObserver* o) { o->NodeAboutToInsert(parent, row); });
  if (!list) {
    list = fresh;
    lists_.SetTag(list, level);
  }
  n->parent_ = parentId;
  n->row_ = row;
  if (append) {
    // The last child of a right spine node lands at the very end of the pre-order: the order
    // stays valid. That is the case for every node a source load adds.
    lists_.AppendInRoom(list, id);
    if (atEnd) {
      if (level < spine_.size())
        spine_.resize(level + 1);
      else
        spine_.push_back(0);
      spine_[level] = id;
      // Fresh ids at the end keep ids in pre-order: nothing to record.
      if (orderValid_ && !(orderIsIds_ && id == count_)) {
        try {
          AppendToOrder(id);
        } catch (const std::bad_alloc&) {
          orderValid_ = false;  // the order is a cache: built again when next asked for
        }
      }
    } else {
      orderValid_ = false;
    }
  } else {
    lists_.Insert(list, row, id);
    Renumber(list, row, lists_.Size(list));
    orderValid_ = false;
  }
  if (recording_ && !(skipFresh_ && parentId && IsFresh(parentId))) {
    TTreeEdit e;
    e.Kind = TTreeEdit::teInsert;
    e.Node = id;
    e.Parent = parentId;
    e.Row = row;
    Record(e);
  }
  Notify([&](TTreeObserver* o) { o->NodeInserted(n); });
  return n;
}

TTreeNode* TTreeNodes::Root(uint32_t i) const {
  return i < lists_.Size(roots_) ? node(lists_.Data(roots_)[i]) : nullptr;
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, std::string_view text) {
  if (TTreeNode* n = parent ? AppendLoaded(parent, text) : nullptr) return n;
  return InsertAt(parent, lists_.Size(parent ? parent->kids_ : roots_), text);
}

// InsertAt cut down to what a source load needs for all but the first child of a node: a last
// child of a node on the right spine (so it lands at the very end of the pre-order, and a fresh
// id at the end keeps ids in pre-order), with room in the list, nothing to record and nobody to
// tell. A load adds millions of nodes this way.
TTreeNode* TTreeNodes::AppendLoaded(TTreeNode* parent, std::string_view text) {
  const TIdLists::Handle list = parent->kids_;
  if (!list || recording_ || freeHead_ || nextId_ != count_ + 1 || !spineValid_ || !orderValid_ ||
      !orderIsIds_ || (updating_ == 0 && !observers_.empty()) || !lists_.HasRoom(list))
    return nullptr;
  const uint32_t level = lists_.Tag(list), parentId = IdOf(parent);
  if (level > spine_.size() || spine_[level - 1] != parentId) return nullptr;
  // What can fail comes first, as in InsertAt.
  if (level == spine_.size()) ReserveMore(spine_);
  if (nextId_ / kPerChunk >= chunks_.size()) AddChunk();
  const uint32_t stored = StoreText(text);
  const uint32_t id = nextId_++;
  TTreeNode* n = new (node(id)) TTreeNode();
  n->flags_ = TTreeNode::kUsed;
  n->text_ = stored;
  n->parent_ = parentId;
  n->row_ = lists_.Size(list);
  lists_.AppendInRoom(list, id);
  ++count_;
  if (level < spine_.size())
    spine_.resize(level + 1);
  else
    spine_.push_back(0);
  spine_[level] = id;
  return n;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, std::string_view text) {
  return AddChild(sibling ? sibling->Parent() : nullptr, text);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* before, std::string_view text) {
  if (!before) return AddChild(nullptr, text);
  return InsertAt(before->Parent(), before->row_, text);
}

// --- order ---------------------------------------------------------------------------------------

// Called with the order valid and id just placed at its end.
void TTreeNodes::AppendToOrder(uint32_t id) {
  if (orderIsIds_) {
    // A reused id breaks the pattern: spell the order out.
    order_.resize(count_ - 1);
    pos_.assign(nextId_, 0);
    for (uint32_t i = 0; i + 1 < count_; ++i) order_[i] = i + 1, pos_[i + 1] = i;
    orderIsIds_ = false;
  }
  if (pos_.size() < nextId_) pos_.resize(nextId_);
  pos_[id] = static_cast<uint32_t>(order_.size());
  order_.push_back(id);
}

void TTreeNodes::EnsureOrder() {
  if (orderValid_) return;
  pathSteps_ = 0;
  order_.clear();
  order_.reserve(count_);
  pos_.assign(nextId_, 0);
  bool isIds = count_ + 1 == nextId_;
  // Iterative pre-order: a stack of child lists, each with its unvisited part.
  struct TRest {
    const uint32_t* next;
    const uint32_t* end;
  };
  std::vector<TRest> stack;
  auto push = [&](TIdLists::Handle list) {
    const uint32_t* ids = lists_.Data(list);
    stack.push_back({ids, ids + lists_.Size(list)});
  };
  if (roots_) push(roots_);
  while (!stack.empty()) {
    TRest& rest = stack.back();
    if (rest.next == rest.end) {
      stack.pop_back();
      continue;
    }
    uint32_t id = *rest.next++;
    TTreeNode* n = node(id);
    uint32_t at = static_cast<uint32_t>(order_.size());
    isIds = isIds && id == at + 1;
    pos_[id] = at;
    order_.push_back(id);
    if (n->kids_) push(n->kids_);
  }
  orderValid_ = true;
  orderIsIds_ = isIds;
  if (isIds) {  // as after a load: the ids say it all
    std::vector<uint32_t>().swap(order_);
    std::vector<uint32_t>().swap(pos_);
  }
}

TTreeNode* TTreeNodes::At(uint32_t absoluteIndex) {
  if (absoluteIndex >= count_) return nullptr;
  EnsureOrder();
  return node(orderIsIds_ ? absoluteIndex + 1 : order_[absoluteIndex]);
}

uint32_t TTreeNodes::AbsoluteIndexOf(const TTreeNode* n) {
  EnsureOrder();
  uint32_t id = IdOf(n);
  return orderIsIds_ ? id - 1 : pos_[id];
}

bool TTreeNodes::Precedes(const TTreeNode* a, const TTreeNode* b) {
  if (a == b) return false;
  uint32_t la = LevelOf(a), lb = LevelOf(b);
  if (orderValid_ || la > kPathLevels || lb > kPathLevels || pathSteps_ > count_)
    return AbsoluteIndexOf(a) < AbsoluteIndexOf(b);
  pathSteps_ += la + lb + 1;
  // Up to the same level: an ancestor comes before its branch.
  const TTreeNode* x = a;
  const TTreeNode* y = b;
  for (; la > lb; --la) x = node(x->parent_);
  if (x == b) return false;
  for (; lb > la; --lb) y = node(y->parent_);
  if (y == a) return true;
  // Then up to the children of one parent (the roots have none), ordered by their rows.
  while (x->parent_ != y->parent_) {
    x = node(x->parent_);
    y = node(y->parent_);
  }
  return x->row_ < y->row_;
}

// --- deleting ------------------------------------------------------------------------------------

// Frees the branch of id (its own link from its parent is left to the caller). Children go
// before their parent, found through the links themselves: nothing is allocated, which matters
// when a branch of a million nodes goes.
void TTreeNodes::FreeBranch(uint32_t id, uint32_t& counter) {
  TTreeNode* n = node(id);
  for (;;) {
    while (n->kids_) n = node(lists_.Data(n->kids_)[0]);
    // n has no children left: free it, then go on with its next sibling or its parent.
    for (;;) {
      uint32_t cur = IdOf(n), parentId = n->parent_, row = n->row_;
      if (cur == selected_) selected_ = 0;
      if (cur == topItem_) topItem_ = 0;
      if (n->flags_ & TTreeNode::kHasData) data_.erase(cur);
      if (!omitted_.empty()) omitted_.erase(cur);
      FreeText(n->text_);
      n->flags_ = 0;
      n->parent_ = freeHead_;  // a free slot links to the next one
      freeHead_ = cur;
      --counter;
      if (cur == id) return;
      TTreeNode* p = node(parentId);
      if (row + 1 < lists_.Size(p->kids_)) {
        n = node(lists_.Data(p->kids_)[row + 1]);
        break;
      }
      lists_.Free(p->kids_);
      n = p;
    }
  }
}

uint32_t TTreeNodes::Neighbour(TTreeNode* n) const {
  if (TTreeNode* s = n->GetNextSibling()) return IdOf(s);
  if (TTreeNode* s = n->GetPrevSibling()) return IdOf(s);
  return n->parent_;
}

void TTreeNodes::Delete(TTreeNode* n) {
  if (!n) return;
  uint32_t id = IdOf(n);
  uint32_t oldSelected = selected_, oldTop = topItem_;
  uint32_t next = Neighbour(n);
  TTreeNode* parent = n->Parent();
  uint32_t row = n->row_;
  Notify([&](TTreeObserver* o) { o->NodesAboutToRemove(parent, row, row); });
  if (recording_) {
    TTreeEdit e;
    e.Kind = TTreeEdit::teDetach;
    e.Node = id;
    e.Parent = n->parent_;
    e.Row = row;
    e.Held = Unhook(n);
    skipFresh_ = false;
    Record(e);
  } else {
    Detach(n);
    FreeBranch(id, count_);
  }
  orderValid_ = spineValid_ = false;
  if (count_ == 0 && held_ == 0) ReleaseStorage();
  Notify([&](TTreeObserver* o) { o->NodesRemoved(parent); });
  if (parent && !parent->kids_) SetExpanded(parent, false);
  if (oldSelected && !selected_ && count_ > 0)
    Select(node(next));
  else if (oldSelected != selected_)
    Notify([&](TTreeObserver* o) { o->SelectionChanged(); });
  if (oldTop && !topItem_ && count_ > 0)
    SetTopItem(node(next));
  else if (oldTop != topItem_)
    Notify([&](TTreeObserver* o) { o->TopItemChanged(); });
}

void TTreeNodes::DeleteChildren(TTreeNode* n) {
  if (!n) return;
  if (n->kids_) {
    uint32_t oldSelected = selected_, oldTop = topItem_;
    uint32_t last = n->Count() - 1;
    Notify([&](TTreeObserver* o) { o->NodesAboutToRemove(n, 0, last); });
    if (recording_) {
      TTreeEdit e;
      e.Kind = TTreeEdit::teDetachChildren;
      e.Parent = IdOf(n);
      UnhookChildren(e);
      skipFresh_ = false;
      Record(e);
    } else {
      ForEachChild(n, [&](uint32_t k) { FreeBranch(k, count_); });
      lists_.Free(n->kids_);
    }
    orderValid_ = spineValid_ = false;
    Notify([&](TTreeObserver* o) { o->NodesRemoved(n); });
    if (oldSelected && !selected_) Select(n);
    if (oldTop && !topItem_) SetTopItem(n);
  }
  SetExpanded(n, false);
}

void TTreeNodes::Clear() {
  bool any = count_ > 0;
  if (any) Notify([](TTreeObserver* o) { o->BeginReset(); });
  ReleaseStorage();
  if (any) Notify([](TTreeObserver* o) { o->EndReset(); });
}

void TTreeNodes::SwapTrees(TTreeNodes& other) noexcept {
  Notify([](TTreeObserver* o) { o->BeginReset(); });
  if (journal_) journal_->StorageReleased();
  chunks_.swap(other.chunks_);
  for (Chunk* c : chunks_) c->owner = this;
  for (Chunk* c : other.chunks_) c->owner = &other;
  std::swap(freeHead_, other.freeHead_);
  std::swap(nextId_, other.nextId_);
  std::swap(count_, other.count_);
  lists_.Swap(other.lists_);
  std::swap(roots_, other.roots_);
  order_.swap(other.order_);
  pos_.swap(other.pos_);
  std::swap(orderValid_, other.orderValid_);
  std::swap(pathSteps_, other.pathSteps_);
  std::swap(orderIsIds_, other.orderIsIds_);
  spine_.swap(other.spine_);
  std::swap(spineValid_, other.spineValid_);
  std::swap(selected_, other.selected_);
  std::swap(topItem_, other.topItem_);
  arena_.swap(other.arena_);
  std::swap(textBase_, other.textBase_);
  data_.swap(other.data_);
  omitted_.swap(other.omitted_);
  omittedTexts_.swap(other.omittedTexts_);
  std::swap(freshFrom_, other.freshFrom_);
  reusedFresh_.swap(other.reusedFresh_);
  std::swap(held_, other.held_);
  std::swap(compactions_, other.compactions_);
  Notify([](TTreeObserver* o) { o->EndReset(); });
}

void TTreeNodes::ReleaseStorage(bool tellJournal) {
  // The journal forgets first: its edits name nodes that are about to go.
  if (tellJournal && journal_) journal_->StorageReleased();
  held_ = 0;
  reusedFresh_.clear();
  for (Chunk* c : chunks_) FreeBigBlock(c, kChunkAlign);
  chunks_.clear();
  freeHead_ = 0;
  nextId_ = 1;
  count_ = 0;
  lists_.Clear();
  roots_ = 0;
  std::vector<uint32_t>().swap(order_);
  std::vector<uint32_t>().swap(pos_);
  orderValid_ = orderIsIds_ = true;
  spine_.clear();
  spineValid_ = true;
  selected_ = topItem_ = 0;
  arena_ = std::make_unique<Arena>();
  textBase_ = nullptr;
  data_.clear();
  omitted_.clear();
  omittedTexts_.clear();
  freshFrom_ = nextId_;
}

// --- moving --------------------------------------------------------------------------------------

template <typename F>
void TTreeNodes::WalkBranch(uint32_t id, F f) const {
  const TTreeNode* n = node(id);
  for (;;) {
    f(n);
    if (n->kids_) {
      n = node(lists_.Data(n->kids_)[0]);
      continue;
    }
    // Up to the nearest node with a next sibling, but never past the branch's top.
    for (;;) {
      if (IdOf(n) == id) return;
      const TTreeNode* p = node(n->parent_);
      if (n->Index() + 1 < lists_.Size(p->kids_)) {
        n = node(lists_.Data(p->kids_)[n->Index() + 1]);
        break;
      }
      n = p;
    }
  }
}

void TTreeNodes::SetLevels(TTreeNode* n, uint32_t level) {
  // n's own level is its list's (set already); those of its branch are the lists' below it, and
  // a parent comes before its children in the walk.
  const uint32_t top = IdOf(n);
  WalkBranch(top, [&](const TTreeNode* c) {
    if (c->kids_) lists_.SetTag(c->kids_, IdOf(c) == top ? level + 1 : LevelOf(c) + 1);
  });
}

uint32_t TTreeNodes::DeepestLevel(const TTreeNode* n) const {
  uint32_t deepest = LevelOf(n);
  WalkBranch(IdOf(n), [&](const TTreeNode* c) {
    if (c->kids_) deepest = std::max(deepest, lists_.Tag(c->kids_));
  });
  return deepest;
}

TIdLists::Handle TTreeNodes::OpenNodes(const TTreeNode* n) {
  TIdLists::Handle opened = 0;
  if (!recording_ || !journal_) return opened;  // nothing to record: closing walks the branch
  try {
    WalkBranch(IdOf(n), [&](const TTreeNode* c) {
      if (c->Expanded()) lists_.Append(opened, IdOf(c));
    });
  } catch (...) {
    lists_.Free(opened);
    throw;
  }
  return opened;
}

void TTreeNodes::CollapseBranch(TTreeNode* n, TIdLists::Handle opened) {
  const bool wasOpen = n->Expanded();
  if (recording_ && journal_) {
    if (!opened) return;
    for (uint32_t i = 0, size = lists_.Size(opened); i < size; ++i)
      node(lists_.Data(opened)[i])->flags_ &= ~TTreeNode::kExpanded;
    TTreeEdit e;
    e.Kind = TTreeEdit::teCollapse;
    e.Node = IdOf(n);
    e.List = opened;
    Record(e);
  } else {
    WalkBranch(IdOf(n),
               [&](const TTreeNode* c) { node(IdOf(c))->flags_ &= ~TTreeNode::kExpanded; });
  }
  // Whatever lies below n is out of sight once n is closed: a view needs to hear of n alone.
  if (wasOpen) Notify([&](TTreeObserver* o) { o->ExpandedChanged(n); });
}

void TTreeNodes::CloseIfChildless(uint32_t id) {
  if (TTreeNode* n = node(id); n && !n->kids_) n->flags_ &= ~TTreeNode::kExpanded;
}

bool TTreeNodes::MoveTo(TTreeNode* n, TTreeNode* target) {
  if (!n || !target || n->IsAncestorOf(target)) return false;
  // Already in place: nothing changes, expanded states included.
  if (target->GetPrevSibling() == n) return true;
  TTreeNode* newParent = target->Parent();
  // A branch moved deeper must still fit the stored levels.
  const uint32_t level = LevelOf(n), targetLevel = LevelOf(target);
  if (targetLevel > level && DeepestLevel(n) - level > maxLevel_ - targetLevel) return false;
  TTreeNode* oldParent = n->Parent();
  uint32_t oldRow = n->row_;
  // What the branch's closing needs is taken before anything changes.
  TIdLists::Handle opened = OpenNodes(n);
  if (n->parent_ != target->parent_) {
    try {
      lists_.MakeRoom(Siblings(target->parent_));
    } catch (...) {
      lists_.Free(opened);
      throw;
    }
  }
  // Closed first, so that a view drops the branch's rows once instead of moving them.
  CollapseBranch(n, opened);
  Notify([&](TTreeObserver* o) { o->NodeAboutToMove(n, newParent, target->row_); });
  if (n->parent_ == target->parent_) {
    // Same parent: rotate just the rows in between instead of renumbering every sibling.
    TIdLists::Handle list = Siblings(n->parent_);
    uint32_t* ids = lists_.Data(list);
    uint32_t from = n->row_, to = target->row_;
    if (from < to) {
      std::rotate(ids + from, ids + from + 1, ids + to);
      Renumber(list, from, to);
    } else {
      std::rotate(ids + to, ids + from, ids + from + 1);
      Renumber(list, to, from + 1);
    }
  } else {
    Detach(n);
    Attach(n, target->parent_, target->row_);
    // A branch that lands at its old depth keeps its levels: no walk of it.
    if (targetLevel != level) SetLevels(n, targetLevel);
  }
  orderValid_ = spineValid_ = false;
  if (recording_) {
    TTreeEdit e;
    e.Kind = TTreeEdit::teMove;
    e.Node = IdOf(n);
    e.Parent = oldParent ? IdOf(oldParent) : 0;
    e.Row = oldRow;
    e.NewParent = n->parent_;
    e.NewRow = n->row_;
    skipFresh_ = false;
    Record(e);
  }
  Notify([&](TTreeObserver* o) { o->NodeMoved(n); });
  if (oldParent && !oldParent->kids_) SetExpanded(oldParent, false);
  if (newParent) SetExpanded(newParent, true);
  return true;
}

// --- state ---------------------------------------------------------------------------------------

void TTreeNodes::SetText(TTreeNode* n, std::string_view text) {
  if (!n) return;
  const uint32_t stored = StoreText(text);
  if (recording_) {
    // The old text goes to the edit, which frees it when it is forgotten.
    TTreeEdit e;
    e.Kind = TTreeEdit::teText;
    e.Node = IdOf(n);
    e.Text = n->text_;
    Record(e);
  } else {
    FreeText(n->text_);
  }
  n->text_ = stored;
  Notify([&](TTreeObserver* o) { o->NodeChanged(n); });
}

void TTreeNodes::SetOmitted(TTreeNode* n) {
  if (!n) return;
  std::string_view text = n->Text();
  auto known = std::find(omittedTexts_.begin(), omittedTexts_.end(), text);
  if (known == omittedTexts_.end()) known = omittedTexts_.emplace(omittedTexts_.end(), text);
  omitted_[IdOf(n)] = uint32_t(known - omittedTexts_.begin());
}

bool TTreeNodes::IsOmitted(const TTreeNode* n) const {
  auto it = omitted_.find(IdOf(n));
  return it != omitted_.end() && n->Text() == omittedTexts_[it->second];
}

void TTreeNodes::SetExpanded(TTreeNode* n, bool expanded) {
  // A node without children cannot stay expanded.
  if (!n || (expanded && !n->kids_) || n->Expanded() == expanded) return;
  if (recording_) {
    TTreeEdit e;
    e.Kind = TTreeEdit::teExpanded;
    e.Node = IdOf(n);
    e.Flag = n->Expanded();
    Record(e);
  }
  if (expanded)
    n->flags_ |= TTreeNode::kExpanded;
  else
    n->flags_ &= ~TTreeNode::kExpanded;
  Notify([&](TTreeObserver* o) { o->ExpandedChanged(n); });
}

void TTreeNodes::Expand(TTreeNode* n, bool recursive) {
  if (!n) return;
  if (!recursive) return SetExpanded(n, true);
  std::vector<uint32_t> stack{IdOf(n)};
  while (!stack.empty()) {
    TTreeNode* c = node(stack.back());
    stack.pop_back();
    SetExpanded(c, true);
    ForEachChild(c, [&](uint32_t k) { stack.push_back(k); });
  }
}

void TTreeNodes::Collapse(TTreeNode* n, bool recursive) {
  if (!n) return;
  if (!recursive) return SetExpanded(n, false);
  CollapseBranch(n, OpenNodes(n));
}

void TTreeNodes::FullExpand() {
  for (uint32_t i = 0; i < RootCount(); ++i) Expand(Root(i), true);
}

void TTreeNodes::FullCollapse() {
  for (uint32_t i = 0; i < RootCount(); ++i) Collapse(Root(i), true);
}

TTreeUpdate::TTreeUpdate(TTreeNodes& nodes) : nodes_(nodes) {
  nodes_.BeginUpdate();
}
TTreeUpdate::~TTreeUpdate() {
  nodes_.EndUpdate();
}

void TTreeNodes::BeginUpdate() {
  if (updating_++ == 0)
    for (TTreeObserver* o : observers_) o->BeginReset();
}

void TTreeNodes::EndUpdate() {
  if (updating_ == 0) return;
  if (--updating_ == 0) {
    for (TTreeObserver* o : observers_) o->EndReset();
    if (std::exchange(propsHeld_, false)) Notify([](TTreeObserver* o) { o->ViewPropsChanged(); });
  }
}

void TTreeNodes::ExpandAncestors(TTreeNode* n) {
  for (TTreeNode* p = n ? n->Parent() : nullptr; p; p = p->Parent()) SetExpanded(p, true);
}

void TTreeNodes::Select(TTreeNode* n) {
  ExpandAncestors(n);
  uint32_t id = n ? IdOf(n) : 0;
  if (id == selected_) return;
  selected_ = id;
  Notify([](TTreeObserver* o) { o->SelectionChanged(); });
}

void TTreeNodes::SetTopItem(TTreeNode* n) {
  ExpandAncestors(n);
  uint32_t id = n ? IdOf(n) : 0;
  topItem_ = id;
  // Told even when unchanged: the view may have scrolled away since.
  Notify([](TTreeObserver* o) { o->TopItemChanged(); });
}

TTreeNode* TTreeNodes::SelectedSourceRoot() const {
  TTreeNode* n = Selected();
  while (n && n->parent_) n = node(n->parent_);
  return n;
}

void TTreeNodes::SetViewProps(const TTreeViewProps& props) {
  props_ = props;
  propsHeld_ = updating_ > 0;
  Notify([](TTreeObserver* o) { o->ViewPropsChanged(); });
}

void TTreeNodes::SetViewProps(TTreeViewProps&& props) noexcept {
  props_ = std::move(props);
  propsHeld_ = updating_ > 0;
  Notify([](TTreeObserver* o) { o->ViewPropsChanged(); });
}

void TTreeNodes::AddObserver(TTreeObserver* o) {
  observers_.push_back(o);
}

void TTreeNodes::RemoveObserver(TTreeObserver* o) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

TTreeNodes::TStoreMark TTreeNodes::StoreMark() const {
  return {nextId_, arena_->used, compactions_};
}

void TTreeNodes::GiveBackSince(const TStoreMark& mark) {
  // Storage released whole meanwhile (the tree became empty) has nothing left to give.
  if (nextId_ < mark.NextId || arena_->used < mark.TextBytes) return;
  // Nothing is given back while a node taken since the mark is still in use.
  uint32_t freeBelow = 0;
  for (uint32_t id = freeHead_; id; id = node(id)->parent_) freeBelow += id < mark.NextId;
  if (count_ + held_ + freeBelow != mark.NextId - 1) return;
  // Free slots at or beyond the mark leave the free list; the chunks past the mark's go.
  for (uint32_t* link = &freeHead_; *link;) {
    uint32_t& next = node(*link)->parent_;
    if (*link >= mark.NextId)
      *link = next;
    else
      link = &next;
  }
  nextId_ = mark.NextId;
  size_t keep = nextId_ <= 1 ? 0 : (nextId_ - 1) / kPerChunk + 1;
  for (size_t i = keep; i < chunks_.size(); ++i) FreeBigBlock(chunks_[i], kChunkAlign);
  chunks_.resize(std::min(keep, chunks_.size()));
  // Texts moved meanwhile may lie below the mark now; their space is reclaimed as any other.
  if (compactions_ == mark.Compactions) arena_->Rewind(mark.TextBytes);
  orderValid_ = spineValid_ = false;
}

size_t TTreeNodes::MemoryUsage() const {
  return size_t{nextId_} * sizeof(TTreeNode) + order_.capacity() * 4 + pos_.capacity() * 4 +
         lists_.Bytes() + arena_->committed;
}

// --- journal -------------------------------------------------------------------------------------

void TTreeNodes::Record(const TTreeEdit& edit) {
  if (journal_) journal_->Record(edit);
}

bool TTreeNodes::IsFresh(uint32_t id) const {
  return id >= freshFrom_ || (node(id)->flags_ & TTreeNode::kFresh);
}

void TTreeNodes::StartRecording() {
  recording_ = true;
  skipFresh_ = true;
  freshFrom_ = nextId_;
  reusedFresh_.clear();
}

void TTreeNodes::StopRecording() {
  for (uint32_t id : reusedFresh_) node(id)->flags_ &= ~TTreeNode::kFresh;
  reusedFresh_.clear();
  recording_ = false;
}

// The nodes of n's branch: from the pre-order when it is current (n must be in the tree then),
// else by a walk of the branch.
uint32_t TTreeNodes::BranchSize(TTreeNode* n) {
  if (!n->kids_) return 1;
  if (orderValid_) {
    // The branch ends where the next node after it, in pre-order, begins.
    uint32_t from = AbsoluteIndexOf(n);
    for (TTreeNode* m = n; m; m = m->Parent())
      if (TTreeNode* s = m->GetNextSibling()) return AbsoluteIndexOf(s) - from;
    return count_ - from;
  }
  uint32_t size = 0;
  WalkBranch(IdOf(n), [&](const TTreeNode*) { ++size; });
  return size;
}

void TTreeNodes::DropFromView(TTreeNode* n) {
  if (selected_ && n->IsAncestorOf(node(selected_))) selected_ = 0;
  if (topItem_ && n->IsAncestorOf(node(topItem_))) topItem_ = 0;
}

uint32_t TTreeNodes::Unhook(TTreeNode* n) {
  uint32_t size = BranchSize(n);
  DropFromView(n);
  Detach(n);
  count_ -= size;
  held_ += size;
  orderValid_ = spineValid_ = false;
  return size;
}

void TTreeNodes::Rehook(TTreeNode* n, uint32_t parentId, uint32_t row, uint32_t size) {
  Attach(n, parentId, row);
  count_ += size;
  held_ -= size;
  orderValid_ = spineValid_ = false;
}

void TTreeNodes::UnhookChildren(TTreeEdit& e) {
  TTreeNode* p = node(e.Parent);
  uint32_t size = BranchSize(p) - 1;
  TTreeNode* sel = node(selected_);
  if (sel && sel != p && p->IsAncestorOf(sel)) selected_ = 0;
  TTreeNode* top = node(topItem_);
  if (top && top != p && p->IsAncestorOf(top)) topItem_ = 0;
  e.List = p->kids_;
  p->kids_ = 0;
  count_ -= size;
  held_ += size;
  e.Held = size;
  orderValid_ = spineValid_ = false;
}

void TTreeNodes::Place(TTreeNode* n, uint32_t parentId, uint32_t row) {
  const uint32_t oldLevel = LevelOf(n);
  Detach(n);
  Attach(n, parentId, row);
  if (LevelOf(n) != oldLevel) SetLevels(n, LevelOf(n));
  orderValid_ = spineValid_ = false;
}

// Text and data slot swap with the edit's other value; the expanded flag takes its value from
// before the change (back) or after it.
void TTreeNodes::Swap(TTreeEdit& e, bool back) {
  TTreeNode* n = node(e.Node);
  switch (e.Kind) {
    case TTreeEdit::teText:
      std::swap(n->text_, e.Text);
      break;
    case TTreeEdit::teExpanded:
      if (e.Flag == back)
        n->flags_ |= TTreeNode::kExpanded;
      else
        n->flags_ &= ~TTreeNode::kExpanded;
      break;
    case TTreeEdit::teData: {
      // The slot was made by PrepareTurn and stays (empty) until FinishTurn: nothing is
      // allocated here.
      TMenuEntry* now = n->Data();
      if (auto it = data_.find(e.Node); it != data_.end())
        it->second = e.Data;
      else if (e.Data)
        data_.emplace(e.Node, e.Data);  // a turn not prepared: this may allocate
      if (e.Data)
        n->flags_ |= TTreeNode::kHasData;
      else
        n->flags_ &= ~TTreeNode::kHasData;
      e.Data = now;
      break;
    }
    case TTreeEdit::teCollapse:
      for (uint32_t i = 0, size = lists_.Size(e.List); i < size; ++i) {
        TTreeNode* c = node(lists_.Data(e.List)[i]);
        if (back)
          c->flags_ |= TTreeNode::kExpanded;
        else
          c->flags_ &= ~TTreeNode::kExpanded;
      }
      break;
    default:
      break;
  }
}

void TTreeNodes::Revert(TTreeEdit& e) {
  TTreeNode* n = node(e.Node);
  switch (e.Kind) {
    case TTreeEdit::teInsert:
      e.Held = Unhook(n);
      CloseIfChildless(e.Parent);
      break;
    case TTreeEdit::teDetach:
      Rehook(n, e.Parent, e.Row, e.Held);
      e.Held = 0;
      break;
    case TTreeEdit::teDetachChildren:
      node(e.Parent)->kids_ = e.List;
      count_ += e.Held;
      held_ -= e.Held;
      e.Held = 0;
      orderValid_ = spineValid_ = false;
      break;
    case TTreeEdit::teMove:
      Place(n, e.Parent, e.Row);
      CloseIfChildless(e.NewParent);
      break;
    default:
      Swap(e, true);
  }
}

void TTreeNodes::Replay(TTreeEdit& e) {
  TTreeNode* n = node(e.Node);
  switch (e.Kind) {
    case TTreeEdit::teInsert:
      Rehook(n, e.Parent, e.Row, e.Held);
      e.Held = 0;
      break;
    case TTreeEdit::teDetach:
      e.Held = Unhook(n);
      CloseIfChildless(e.Parent);
      break;
    case TTreeEdit::teDetachChildren:
      UnhookChildren(e);
      CloseIfChildless(e.Parent);
      break;
    case TTreeEdit::teMove:
      Place(n, e.NewParent, e.NewRow);
      CloseIfChildless(e.Parent);
      break;
    default:
      Swap(e, false);
  }
}

void TTreeNodes::FreeHeld(TTreeEdit& e) {
  if (e.Kind == TTreeEdit::teText) {
    FreeText(e.Text);
    e.Text = 0;
  } else if (e.Kind == TTreeEdit::teCollapse) {
    lists_.Free(e.List);
  }
  if (!e.Held) return;
  if (e.Kind == TTreeEdit::teDetachChildren) {
    TIdLists::Handle list = e.List;
    for (uint32_t i = 0, size = lists_.Size(list); i < size; ++i)
      FreeBranch(lists_.Data(list)[i], held_);
    lists_.Free(list);
  } else {
    FreeBranch(e.Node, held_);
  }
  e.Held = 0;
  // The journal itself is freeing: it needs no word that storage went.
  if (count_ == 0 && held_ == 0) ReleaseStorage(false);
}

size_t TTreeNodes::EditBytes(const TTreeEdit& e, size_t* textBytes) const {
  size_t texts = 0, other = 0;
  auto text = [&](uint32_t h) {
    if (h) texts += Arena::StoredBytes(textBase_ + size_t{h} * kTextUnit);
  };
  auto branch = [&](uint32_t id) {
    WalkBranch(id, [&](const TTreeNode* c) {
      other += sizeof(TTreeNode) + sizeof(uint32_t);
      text(c->text_);
    });
  };
  if (e.Kind == TTreeEdit::teText) text(e.Text);
  if (e.Kind == TTreeEdit::teCollapse) other += (size_t{lists_.Size(e.List)} + 2) * 4;
  if (e.Held && e.Kind == TTreeEdit::teDetachChildren) {
    other += (size_t{lists_.Size(e.List)} + 2) * 4;
    for (uint32_t i = 0, size = lists_.Size(e.List); i < size; ++i) branch(lists_.Data(e.List)[i]);
  } else if (e.Held) {
    branch(e.Node);
  }
  if (textBytes) *textBytes = texts;
  return texts + other;
}

void TTreeNodes::PrepareTurn(const TTreeEdit* edits, size_t count, bool back) {
  // The child lists are followed through the turn by their sizes and size classes alone; every
  // block a list would grow into is counted (the blocks lists give up on the way are not, which
  // errs on the safe side).
  struct TList {
    uint32_t size;
    int32_t cls;  // -1: no block
  };
  std::unordered_map<uint32_t, TList> lists;
  uint32_t need[TIdLists::kClasses] = {};
  auto list = [&](uint32_t parentId) -> TList& {
    auto [it, added] = lists.try_emplace(parentId, TList{0, -1});
    if (added) {
      const TIdLists::Handle h = Siblings(parentId);
      if (h) it->second = {lists_.Size(h), int32_t(lists_.ClassOf(h))};
    }
    return it->second;
  };
  auto attach = [&](uint32_t parentId) {
    TList& l = list(parentId);
    if (l.cls < 0 || l.size == TIdLists::ClassCapacity(uint32_t(l.cls))) {
      ++l.cls;
      if (uint32_t(l.cls) >= TIdLists::kClasses) throw std::bad_alloc();
      ++need[l.cls];
    }
    ++l.size;
  };
  auto detach = [&](uint32_t parentId) {
    TList& l = list(parentId);
    if (--l.size == 0) l.cls = -1;
  };
  std::vector<uint32_t> slots;  // nodes whose data slot the turn fills
  for (size_t k = 0; k < count; ++k) {
    const TTreeEdit& e = edits[back ? count - 1 - k : k];
    switch (e.Kind) {
      case TTreeEdit::teInsert:
        back ? detach(e.Parent) : attach(e.Parent);
        break;
      case TTreeEdit::teDetach:
        back ? attach(e.Parent) : detach(e.Parent);
        break;
      case TTreeEdit::teDetachChildren:
        list(e.Parent) =
            back ? TList{lists_.Size(e.List), int32_t(lists_.ClassOf(e.List))} : TList{0, -1};
        break;
      case TTreeEdit::teMove:
        detach(back ? e.NewParent : e.Parent);
        attach(back ? e.Parent : e.NewParent);
        break;
      case TTreeEdit::teData:
        if (e.Data) slots.push_back(e.Node);
        break;
      default:
        break;
    }
  }
  lists_.ReserveBlocks(need);
  // Empty slots until FinishTurn: an edit that fills one then only sets it.
  for (uint32_t id : slots) data_.try_emplace(id, nullptr);
}

void TTreeNodes::FinishTurn() {
  lists_.ReleaseSpares();
  for (auto it = data_.begin(); it != data_.end();) {
    if (it->second)
      ++it;
    else
      it = data_.erase(it);
  }
}

void TTreeNodes::RestoreSelection(TTreeNode* selected, TTreeNode* top) {
  uint32_t sel = selected ? IdOf(selected) : 0, t = top ? IdOf(top) : 0;
  if (sel != selected_) {
    selected_ = sel;
    Notify([](TTreeObserver* o) { o->SelectionChanged(); });
  }
  topItem_ = t;
  Notify([](TTreeObserver* o) { o->TopItemChanged(); });
}
