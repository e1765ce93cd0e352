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
  // `size`: the one the block was allocated with.
  virtual void Free(void* block, std::size_t size) = 0;
};

// Blocks of this size and more come from the system in one piece, their pages made at once
// (an update file is loaded into one); smaller ones from the C heap.
constexpr std::size_t LARGE_BLOCK_SIZE = std::size_t{1024} * 1024;

class HeapBlockAllocator : public BlockAllocator {
 public:
  void* Allocate(std::size_t size) override;
  void Free(void* block, std::size_t size) override;
};

// The process's one heap allocator.
BlockAllocator& GeneralHeap();

// One block, given back to the allocator it came from when it goes out of scope, unless it
// has been handed on first; its new holder then gives it back to Heap().
class HeapBlock {
 public:
  HeapBlock(BlockAllocator& heap, std::size_t size)
      : heap(heap), size(size), bytes(static_cast<std::uint8_t*>(heap.Allocate(size))) {}
  ~HeapBlock() {
    if (bytes != nullptr) {
      heap.Free(bytes, size);
    }
  }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  // nullptr when the allocation failed.
  std::uint8_t* Bytes() const { return bytes; }
  BlockAllocator& Heap() const { return heap; }
  std::size_t Size() const { return size; }
  std::uint8_t* HandOn() {
    std::uint8_t* const handed = bytes;
    bytes = nullptr;
    return handed;
  }

 private:
  BlockAllocator& heap;
  std::size_t size;
  std::uint8_t* bytes;
};

#endif
