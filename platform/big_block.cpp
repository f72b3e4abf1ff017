#include "platform/big_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace {
long gBudget = -1;
}  // namespace

void SetBigBlockBudget(long blocks) {
  gBudget = blocks;
}

namespace {

// Maps bytes at kBigBlockAlign alignment: one alignment more than needed, then the unaligned head
// and the tail go back. Throws std::bad_alloc when the system refuses.
void* MapAligned(size_t bytes, int protection, int flags) {
  size_t span = bytes + kBigBlockAlign;
  void* mem = mmap(nullptr, span, protection, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
  if (mem == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<uintptr_t>(mem);
  uintptr_t aligned = (start + kBigBlockAlign - 1) & ~(uintptr_t{kBigBlockAlign} - 1);
  if (aligned > start) munmap(mem, aligned - start);
  size_t tail = start + span - (aligned + bytes);
  if (tail) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  return reinterpret_cast<void*>(aligned);
}

}  // namespace

void* AllocBigBlock(size_t bytes) {
  if (gBudget == 0) throw std::bad_alloc();
  if (gBudget > 0) --gBudget;
  void* block = MapAligned(bytes, PROT_READ | PROT_WRITE, 0);
  madvise(block, bytes, MADV_HUGEPAGE);
  return block;
}

void FreeBigBlock(void* block, size_t bytes) {
  if (block) munmap(block, bytes);
}

void* ReserveBigRange(size_t bytes) {
  return MapAligned(bytes, PROT_NONE, MAP_NORESERVE);
}

void* GrowBigRange(void* at, size_t used, size_t oldBytes, size_t newBytes) {
  auto* fresh = static_cast<char*>(ReserveBigRange(newBytes));
  if (used) {
    // The pages move to the start of the new range; where they cannot (the committed part is
    // not one mapping), they are copied into memory made usable there.
    if (mremap(at, used, used, MREMAP_MAYMOVE | MREMAP_FIXED, fresh) == MAP_FAILED) {
      if (mprotect(fresh, used, PROT_READ | PROT_WRITE) != 0) {
        munmap(fresh, newBytes);
        throw std::bad_alloc();
      }
      madvise(fresh, used, MADV_HUGEPAGE);
      std::memcpy(fresh, at, used);
      munmap(at, used);
    }
  }
  if (oldBytes > used) munmap(static_cast<char*>(at) + used, oldBytes - used);
  return fresh;
}

void CommitBigRange(void* at, size_t bytes) {
  const long blocks = long(bytes / kBigBlockAlign);
  if (gBudget >= 0 && gBudget < blocks) {
    gBudget = 0;
    throw std::bad_alloc();
  }
  if (mprotect(at, bytes, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
  if (gBudget > 0) gBudget -= blocks;
  madvise(at, bytes, MADV_HUGEPAGE);
}

size_t DropPages(void* at, size_t bytes) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<uintptr_t>(at) + page - 1) / page * page;
  const auto to = (reinterpret_cast<uintptr_t>(at) + bytes) / page * page;
  if (to <= from || madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) != 0) return 0;
  return to - from;
}

void DecommitBigRange(void* at, size_t bytes) {
  // A fresh inaccessible mapping in place drops the pages and their commit charge at once.
  if (bytes)
    mmap(at, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
}

namespace {
// Below this a buffer is an ordinary string.
constexpr size_t kSmallBuffer = size_t{1} << 20;
}  // namespace

char* TByteBuffer::Allocate(size_t size) {
  Clear();
  if (size < kSmallBuffer) {
    small_.resize(size);
    data_ = small_.data();
  } else {
    size_t block = (size + kBigBlockAlign - 1) / kBigBlockAlign * kBigBlockAlign;
    data_ = static_cast<char*>(AllocBigBlock(block));
    block_ = block;
  }
  size_ = size;
  return data_;
}

void TByteBuffer::Clear() {
  if (block_) FreeBigBlock(data_, block_);
  data_ = nullptr;
  size_ = block_ = 0;
  std::string().swap(small_);
}
