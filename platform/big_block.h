// Large blocks for the node tree's stores (nodes, texts, child lists), mapped straight from the
// system at 2 MiB alignment and asked to be backed by huge pages: first touches of fresh memory
// are costly on these machines, and a huge page takes one fault where 4 KiB pages take 512.
// Mapping directly, rather than through the heap, also spares the heap's header page in front
// of every block.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t kBigBlockAlign = size_t{2} << 20;

// A zeroed block of bytes (a multiple of kBigBlockAlign), aligned to kBigBlockAlign. Throws
// std::bad_alloc when the system refuses.
void* AllocBigBlock(size_t bytes);
// Gives back a block from AllocBigBlock with the same size; null is ignored.
void FreeBigBlock(void* block, size_t bytes);
// A range of address space for a store that grows from its start, reserved with no memory behind
// it: objects in it can be named by small offsets. Throws std::bad_alloc when refused.
void* ReserveBigRange(size_t bytes);
// Makes bytes (a multiple of kBigBlockAlign) at `at` in a reserved range usable, zeroed; counts
// as that many big blocks against the budget below. Throws std::bad_alloc when refused, with
// nothing made usable.
void CommitBigRange(void* at, size_t bytes);
// A larger reserved range (newBytes) holding the `used` committed bytes at the start of the range
// at `at` (oldBytes), which is given back. The bytes move without a copy where the system can
// move the pages. Throws std::bad_alloc with the old range as it was.
void* GrowBigRange(void* at, size_t used, size_t oldBytes, size_t newBytes);
// Gives the memory of a committed part back; the addresses stay reserved. FreeBigBlock gives
// back a whole range.
void DecommitBigRange(void* at, size_t bytes);
// Drops the pages that lie wholly within [at, at + bytes) of a committed range: their memory goes
// back to the system, and they read as zeros when next touched. Returns the bytes dropped.
size_t DropPages(void* at, size_t bytes);
// For tests of what a refused allocation leaves behind: the next `blocks` calls of AllocBigBlock
// (and blocks of CommitBigRange) succeed, every later one throws std::bad_alloc; negative (the
// start): no such limit.
void SetBigBlockBudget(long blocks);

// An owned run of bytes for whole files held in memory: small ones in an ordinary string, large
// ones in big blocks.
class TByteBuffer {
 public:
  TByteBuffer() = default;
  ~TByteBuffer() { Clear(); }
  TByteBuffer(const TByteBuffer&) = delete;
  TByteBuffer& operator=(const TByteBuffer&) = delete;

  // Drops what the buffer held and makes room for size bytes (not cleared); throws
  // std::bad_alloc when the system refuses.
  char* Allocate(size_t size);
  // Keeps only the first size bytes (size at most Size()).
  void Shrink(size_t size) { size_ = size < size_ ? size : size_; }
  void Clear();
  char* Data() { return data_; }
  size_t Size() const { return size_; }
  std::string_view View() const { return {data_, size_}; }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t block_ = 0;  // bytes of the big block; 0 when the bytes live in small_
  std::string small_;
};
