#include "update/block_allocator.h"

#include <cstdlib>

#include "platform/block_memory.h"

void* HeapBlockAllocator::Allocate(std::size_t size) {
  if (size >= LARGE_BLOCK_SIZE) {
    return AllocateBlockMemory(size);
  }
  // A zero-byte request still yields a block of its own, so success is never mistaken.
  return std::malloc(size == 0 ? 1 : size);
}

void HeapBlockAllocator::Free(void* block, std::size_t size) {
  // The size picks the same source as at the allocation.
  if (size >= LARGE_BLOCK_SIZE) {
    FreeBlockMemory(block, size);
  } else {
    std::free(block);
  }
}

BlockAllocator& GeneralHeap() {
  static HeapBlockAllocator heap;
  return heap;
}
