#include "platform/id_lists.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/big_block.h"
#include "platform/vector_room.h"

namespace {
constexpr size_t kSlabBytes = kBigBlockAlign;
}

TIdLists::~TIdLists() {
  Clear();
}

void TIdLists::Swap(TIdLists& other) noexcept {
  slabs_.swap(other.slabs_);
  std::swap(used_, other.used_);
  freeHeads_.swap(other.freeHeads_);
  big_.swap(other.big_);
  freeBig_.swap(other.freeBig_);
  spareBig_.swap(other.spareBig_);
  std::swap(bytes_, other.bytes_);
}

void TIdLists::Clear() {
  for (uint32_t* s : slabs_) FreeBigBlock(s, kSlabBytes);
  for (uint32_t* b : big_) std::free(b);
  ReleaseSpares();
  slabs_.clear();
  big_.clear();
  freeBig_.clear();
  freeHeads_.assign(kSlabClasses, 0);
  used_ = kSlabWords;
  bytes_ = 0;
}

TIdLists::Handle TIdLists::Carve(uint32_t words) {
  if (used_ + words > kSlabWords) {
    // The slab's tail goes to the free lists in the largest blocks that fit.
    for (uint32_t cls = kSlabClasses; cls-- > 0;) {
      while (kSlabWords - used_ >= BlockWords(cls)) {
        Handle h = Handle(slabs_.size() - 1) << kSlabShift | used_;
        slabs_.back()[used_ + 1] = cls;
        FreeBlock(h);
        used_ += BlockWords(cls);
      }
    }
    // Handles keep the top bit clear, which marks heap blocks.
    if (slabs_.size() >= (kBig >> kSlabShift)) throw std::bad_alloc();
    ReserveMore(slabs_);  // so that the slab cannot leak below
    slabs_.push_back(static_cast<uint32_t*>(AllocBigBlock(kSlabBytes)));
    bytes_ += kSlabBytes;
    // Handle 0 means the empty list: the first slab never hands out its first block.
    used_ = slabs_.size() == 1 ? BlockWords(0) : 0;
  }
  Handle h = Handle(slabs_.size() - 1) << kSlabShift | used_;
  used_ += words;
  return h;
}

TIdLists::Handle TIdLists::NewBlock(uint32_t cls) {
  Handle h;
  if (cls < kSlabClasses) {
    h = freeHeads_[cls];
    if (h)
      freeHeads_[cls] = Block(h)[0];
    else
      h = Carve(BlockWords(cls));
  } else {
    if (BlockWords(cls) - kHeader > kMaxSize) throw std::bad_alloc();
    if (freeBig_.empty()) {
      // Room first: the block cannot leak below, and freeing one (as a growing list does with
      // its old block) never allocates, so it cannot fail half way.
      ReserveMore(big_);
      ReserveMore(freeBig_, big_.size() + 1);
    }
    uint32_t* b = nullptr;
    for (auto& spare : spareBig_)
      if (!b && spare.first == cls && spare.second) std::swap(b, spare.second);
    if (!b) {
      b = static_cast<uint32_t*>(std::malloc(size_t{BlockWords(cls)} * 4));
      if (!b) throw std::bad_alloc();
      bytes_ += size_t{BlockWords(cls)} * 4;
    }
    uint32_t index;
    if (!freeBig_.empty()) {
      index = freeBig_.back();
      freeBig_.pop_back();
      big_[index] = b;
    } else {
      index = uint32_t(big_.size());
      big_.push_back(b);
    }
    h = kBig | index;
  }
  uint32_t* b = Block(h);
  b[0] = 0;
  b[1] = cls;
  return h;
}

void TIdLists::ReserveBlocks(const uint32_t (&need)[kClasses]) {
  uint32_t bigNeeded = 0;
  for (uint32_t cls = 0; cls < kClasses; ++cls) {
    if (!need[cls]) continue;
    if (cls < kSlabClasses) {
      uint32_t have = 0;
      for (Handle h = freeHeads_[cls]; h && have < need[cls]; h = Block(h)[0]) ++have;
      for (; have < need[cls]; ++have) {
        Handle h = Carve(BlockWords(cls));
        Block(h)[1] = cls;
        FreeBlock(h);
      }
      continue;
    }
    if (BlockWords(cls) - kHeader > kMaxSize) throw std::bad_alloc();
    uint32_t have = 0;
    for (const auto& spare : spareBig_) have += spare.first == cls && spare.second;
    for (; have < need[cls]; ++have) {
      ReserveMore(spareBig_);
      auto* b = static_cast<uint32_t*>(std::malloc(size_t{BlockWords(cls)} * 4));
      if (!b) throw std::bad_alloc();
      spareBig_.emplace_back(cls, b);
      bytes_ += size_t{BlockWords(cls)} * 4;
    }
    bigNeeded += need[cls];
  }
  // Room to name the heap blocks taken, and to list them again when they are freed.
  if (bigNeeded) {
    ReserveMore(big_, bigNeeded);
    ReserveMore(freeBig_, big_.size() + bigNeeded + 1 - freeBig_.size());
  }
}

void TIdLists::ReleaseSpares() {
  for (auto& spare : spareBig_) {
    if (!spare.second) continue;
    std::free(spare.second);
    bytes_ -= size_t{BlockWords(spare.first)} * 4;
  }
  spareBig_.clear();
}

void TIdLists::FreeBlock(Handle h) {
  uint32_t* b = Block(h);
  if (h & kBig) {
    bytes_ -= size_t{BlockWords(Class(b))} * 4;
    std::free(b);
    big_[h & ~kBig] = nullptr;
    freeBig_.push_back(h & ~kBig);
    return;
  }
  b[1] = Class(b);  // the class stays for the next user, the tag goes
  b[0] = freeHeads_[b[1]];
  freeHeads_[b[1]] = h;
}

uint32_t* TIdLists::Grow(Handle& h) {
  if (!h) {
    h = NewBlock(0);
    return Block(h);
  }
  uint32_t cls = Class(Block(h)) + 1;
  Handle moved = NewBlock(cls);
  uint32_t* from = Block(h);
  uint32_t* to = Block(moved);
  std::memcpy(to + kHeader, from + kHeader, size_t{from[0]} * 4);
  to[0] = from[0];
  to[1] |= from[1] & ~0xFFu;  // the tag moves with the ids
  FreeBlock(h);
  h = moved;
  return to;
}

void TIdLists::Insert(Handle& h, uint32_t at, uint32_t id) {
  uint32_t* b = h ? Block(h) : nullptr;
  if (!b || b[0] == Capacity(b)) b = Grow(h);
  uint32_t* ids = b + kHeader;
  std::memmove(ids + at + 1, ids + at, size_t{b[0] - at} * 4);
  ids[at] = id;
  ++b[0];
}

void TIdLists::Erase(Handle& h, uint32_t at) {
  uint32_t* b = Block(h);
  uint32_t* ids = b + kHeader;
  std::memmove(ids + at, ids + at + 1, size_t{b[0] - at - 1} * 4);
  if (--b[0] == 0) Free(h);
}

void TIdLists::Free(Handle& h) {
  if (h) FreeBlock(h);
  h = 0;
}
