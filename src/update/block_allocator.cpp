#include "update/block_allocator.h"

#include <cstdlib>

void* HeapBlockAllocator::Allocate(std::size_t size) {
  // A zero-byte request still yields a block of its own, so success is never mistaken.
  return std::malloc(size == 0 ? 1 : size);
}

void HeapBlockAllocator::Free(void* block) {
  std::free(block);
}

BlockAllocator& GeneralHeap() {
  static HeapBlockAllocator heap;
  return heap;
}
