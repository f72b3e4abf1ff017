// Growable lists of 32-bit ids packed into large slabs, each named by a 32-bit handle: the child
// lists of the node tree. A list needs no heap block of its own, so a few hundred thousand
// small lists cost neither a malloc each nor its header, and a load makes no system call per
// list.
//
// A list lives in a block of a power-of-two size (two header words, then the ids). Beside its
// size class the second word holds a 24-bit tag that the owner keeps with the list (the node
// tree: the level of the nodes in it), so that the owner need not store it per id. When it
// outgrows its block it moves to one twice the size, and the old block goes to a free list of
// its size, from which the next list of that size is served. Blocks up to a slab's size are cut
// from 2 MiB slabs; larger lists get a heap block each. Nothing is given back to the system
// before Clear; the free blocks bound the waste to what the lists once held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class TIdLists {
 public:
  using Handle = uint32_t;  // 0: the empty list, which owns no block

  TIdLists() = default;
  ~TIdLists();
  TIdLists(const TIdLists&) = delete;
  TIdLists& operator=(const TIdLists&) = delete;

  uint32_t Size(Handle h) const { return h ? Block(h)[0] : 0; }
  // The most ids a list holds (the largest block less its header): every place in a list fits in
  // 28 bits. Growing past it throws std::bad_alloc.
  static constexpr uint32_t kMaxSize = (1u << 28) - 2;
  // The tag of list h (0 for the empty list, and for a new block).
  uint32_t Tag(Handle h) const { return h ? Block(h)[1] >> 8 : 0; }
  void SetTag(Handle h, uint32_t tag) {
    uint32_t* b = Block(h);
    b[1] = (b[1] & 0xFF) | tag << 8;
  }
  // The ids of list h; valid until h next grows or is freed.
  uint32_t* Data(Handle h) { return Block(h) + kHeader; }
  const uint32_t* Data(Handle h) const { return Block(h) + kHeader; }

  // The changes below may move the list and so update h.
  void Append(Handle& h, uint32_t id) {
    uint32_t* b = h ? Block(h) : nullptr;
    if (!b || b[0] == Capacity(b)) b = Grow(h);
    b[kHeader + b[0]++] = id;
  }
  // Room for one more id, so that the next Append or Insert allocates nothing and cannot fail.
  void MakeRoom(Handle& h) {
    uint32_t* b = h ? Block(h) : nullptr;
    if (!b || b[0] == Capacity(b)) Grow(h);
  }
  // Whether list h (not 0) has room for one more id.
  bool HasRoom(Handle h) const {
    const uint32_t* b = Block(h);
    return b[0] < Capacity(b);
  }
  // Append to a list given room by MakeRoom (h is not 0 then, even if the list is empty).
  void AppendInRoom(Handle h, uint32_t id) {
    uint32_t* b = Block(h);
    b[kHeader + b[0]++] = id;
  }
  // Inserts id before position at (at <= Size(h)).
  void Insert(Handle& h, uint32_t at, uint32_t id);
  // Removes the id at position at; a list left empty is freed and h becomes 0.
  void Erase(Handle& h, uint32_t at);
  // Frees the list; h becomes 0.
  void Free(Handle& h);
  // Frees every list and all storage.
  void Clear();

  // Size classes: a list of class c holds up to BlockWords(c) - 2 ids; an empty list has none.
  static constexpr uint32_t kClasses = 27;
  static uint32_t ClassCapacity(uint32_t cls) { return BlockWords(cls) - kHeader; }
  uint32_t ClassOf(Handle h) const { return Class(Block(h)); }
  // Makes sure that need[c] blocks of each class c wait unused, so that lists may grow into that
  // many blocks without asking the system. Throws std::bad_alloc, with the lists unchanged.
  void ReserveBlocks(const uint32_t (&need)[kClasses]);
  // Gives back the heap blocks that ReserveBlocks set aside and nobody took.
  void ReleaseSpares();

  // Bytes taken from the system.
  size_t Bytes() const { return bytes_; }
  // Exchanges every list and block with other's; allocates nothing.
  void Swap(TIdLists& other) noexcept;

 private:
  static constexpr uint32_t kHeader = 2;  // size, then the size class and the tag
  static constexpr uint32_t kSlabShift = 19;
  static constexpr uint32_t kSlabWords = 1u << kSlabShift;  // 2 MiB: one big block
  static constexpr uint32_t kSlabClasses = kSlabShift - 1;  // block words 4 << class
  static constexpr uint32_t kBig = 0x80000000u;             // handle of a heap block

  static uint32_t BlockWords(uint32_t cls) { return 4u << cls; }
  static uint32_t Class(const uint32_t* b) { return b[1] & 0xFF; }
  static uint32_t Capacity(const uint32_t* b) { return BlockWords(Class(b)) - kHeader; }
  uint32_t* Block(Handle h) const {
    return h & kBig ? big_[h & ~kBig] : slabs_[h >> kSlabShift] + (h & (kSlabWords - 1));
  }
  // Moves list h (0: none yet) to a block of the next size class; returns the new block.
  uint32_t* Grow(Handle& h);
  Handle NewBlock(uint32_t cls);
  void FreeBlock(Handle h);
  Handle Carve(uint32_t words);

  std::vector<uint32_t*> slabs_;
  uint32_t used_ = kSlabWords;  // words taken from the last slab
  std::vector<Handle> freeHeads_ = std::vector<Handle>(kSlabClasses, 0);
  std::vector<uint32_t*> big_;
  std::vector<uint32_t> freeBig_;
  std::vector<std::pair<uint32_t, uint32_t*>> spareBig_;  // class and block, set aside
  size_t bytes_ = 0;
};
