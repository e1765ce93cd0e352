#include <windows.h>

#include "platform/block_memory.h"

void* AllocateBlockMemory(std::size_t size) {
  // Committed in one call, away from the process heap, and released whole: no heap
  // segment is left behind a large file.
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeBlockMemory(void* block, std::size_t /*size*/) {
  if (block != nullptr) {
    VirtualFree(block, 0, MEM_RELEASE);
  }
}
