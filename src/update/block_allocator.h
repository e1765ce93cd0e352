// The general heap, behind an interface so that tests can count what is taken and given back.
#ifndef OSVANE_UPDATE_BLOCK_ALLOCATOR_H
#define OSVANE_UPDATE_BLOCK_ALLOCATOR_H

#include <cstddef>

class BlockAllocator {
 public:
  virtual ~BlockAllocator() = default;
  // nullptr when no block of that size can be had.
  virtual void* Allocate(std::size_t size) = 0;
  virtual void Free(void* block) = 0;
};

class HeapBlockAllocator : public BlockAllocator {
 public:
  void* Allocate(std::size_t size) override;
  void Free(void* block) override;
};

// The process's one heap allocator.
BlockAllocator& GeneralHeap();

#endif
