// A heap that counts what is taken and given back, and can refuse a chosen allocation.
#ifndef OSVANE_TESTS_SUPPORT_COUNTING_HEAP_H
#define OSVANE_TESTS_SUPPORT_COUNTING_HEAP_H

#include <cstdlib>
#include <map>

#include "update/block_allocator.h"

class CountingHeap : public BlockAllocator {
 public:
  void* Allocate(std::size_t size) override {
    ++allocations;
    if (allocations == failAllocation) {
      return nullptr;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    live.emplace(block, size);
    return block;
  }
  void Free(void* block, std::size_t size) override {
    ++frees;
    const auto found = live.find(block);
    if (found == live.end() || found->second != size) {
      ++badFrees;  // freed twice, never ours, or given back with another size
    }
    if (found != live.end()) {
      live.erase(found);
      std::free(block);
    }
  }
  ~CountingHeap() override {
    for (const auto& block : live)
      std::free(block.first);
  }

  std::size_t Outstanding() const { return live.size(); }
  bool Owns(const void* block) const { return live.count(const_cast<void*>(block)) != 0; }

  int allocations = 0;
  int frees = 0;
  int badFrees = 0;
  int failAllocation = 0;  // 1-based index of the allocation to refuse; 0: none

 private:
  std::map<void*, std::size_t> live;
};

#endif
