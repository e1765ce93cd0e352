#include <sys/mman.h>

#include "platform/block_memory.h"

void* AllocateBlockMemory(std::size_t size) {
  // MAP_POPULATE: every page made in one go here, not one fault at a time inside the read.
  // No MADV_HUGEPAGE: where huge pages go only to whoever asks for them, the kernel compacts
  // memory for them on the spot, which stalled a load of 256 MiB for up to 0.8 s on a busy
  // machine and made one of 64 MiB three times slower.
  void* const block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void FreeBlockMemory(void* block, std::size_t size) {
  if (block != nullptr) {
    ::munmap(block, size);
  }
}
