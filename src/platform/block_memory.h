// Memory for one large block that is written whole at once (a file loaded into it), taken
// from the system in one piece and given back whole. On Linux its pages are made before it is
// returned, so that filling it takes no page fault per page; on Windows it is the general heap.
#ifndef OSVANE_PLATFORM_BLOCK_MEMORY_H
#define OSVANE_PLATFORM_BLOCK_MEMORY_H

#include <cstddef>

// nullptr when the system has no block of `size` bytes (size > 0) to give.
void* AllocateBlockMemory(std::size_t size);

// Gives back a block from AllocateBlockMemory, with the size it was taken with.
void FreeBlockMemory(void* block, std::size_t size);

#endif
