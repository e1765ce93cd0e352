#include <sys/mman.h>

#include "platform/block_memory.h"

void* AllocateBlockMemory(std::size_t size) {
  // MAP_POPULATE makes every page in one go, far cheaper than a fault for each page during
  // the read. No MADV_HUGEPAGE: where huge pages are only given to whoever asks, the kernel
  // compacts memory for them on the spot, which took up to 0.8 s for 256 MiB on a busy machine.
  void* const block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void FreeBlockMemory(void* block, std::size_t size) {
  if (block != nullptr) {
    ::munmap(block, size);
  }
}
