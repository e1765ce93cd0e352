#include <cstdlib>

#include "platform/block_memory.h"

// The general heap, as for every block: the system already gives a large heap block a mapping
// of its own, whose pages come on first touch just as those of a committed mapping of ours
// would, so a call of our own would save no page fault here.
void* AllocateBlockMemory(std::size_t size) {
  return std::malloc(size);
}

void FreeBlockMemory(void* block, std::size_t /*size*/) {
  std::free(block);
}
