// The general heap, behind an interface so that tests can count what is taken and given back.
#ifndef OSVANE_UPDATE_BLOCK_ALLOCATOR_H
#define OSVANE_UPDATE_BLOCK_ALLOCATOR_H

#include <cstddef>
#include <cstdint>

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

// One block, given back to the allocator it came from when it goes out of scope, unless it
// has been handed on first; its new holder then gives it back to Heap().
class HeapBlock {
 public:
  HeapBlock(BlockAllocator& heap, std::size_t size)
      : heap(heap), bytes(static_cast<std::uint8_t*>(heap.Allocate(size))) {}
  ~HeapBlock() {
    if (bytes != nullptr) {
      heap.Free(bytes);
    }
  }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  // nullptr when the allocation failed.
  std::uint8_t* Bytes() const { return bytes; }
  BlockAllocator& Heap() const { return heap; }
  std::uint8_t* HandOn() {
    std::uint8_t* const handed = bytes;
    bytes = nullptr;
    return handed;
  }

 private:
  BlockAllocator& heap;
  std::uint8_t* bytes;
};

#endif
