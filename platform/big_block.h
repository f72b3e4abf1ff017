// Large blocks for the node tree's stores (nodes, texts, child lists), mapped straight from the
// system at 2 MiB alignment and asked to be backed by huge pages: first touches of fresh memory
// are costly on these machines, and a huge page takes one fault where 4 KiB pages take 512.
// Mapping directly, rather than through the heap, also spares the heap's header page in front
// of every block.
#pragma once

#include <cstddef>

constexpr size_t kBigBlockAlign = size_t{2} << 20;

// A zeroed block of bytes (a multiple of kBigBlockAlign), aligned to kBigBlockAlign. Throws
// std::bad_alloc when the system refuses.
void* AllocBigBlock(size_t bytes);
// Gives back a block from AllocBigBlock with the same size; null is ignored.
void FreeBigBlock(void* block, size_t bytes);
