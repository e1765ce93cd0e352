#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <sys/mman.h>
#include <sys/resource.h>
#endif

#include "support/update_file_builder.h"
#include "update/block_allocator.h"
#include "update/file_access.h"
#include "update/update_file_read.h"

namespace {

// One file in memory, read as a platform file is: from where the last read ended.
class MemoryFile : public FileAccess {
 public:
  explicit MemoryFile(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}

  PlatformHandle Open(const char*, FileShare, FileError*) override { return 1; }
  bool QuerySize(PlatformHandle, std::uint64_t* size) override {
    *size = bytes.size();
    return true;
  }
  bool Read(PlatformHandle, void* buffer, std::uint32_t length, std::uint32_t* bytesRead) override {
    if (++reads == failingRead) {
      return false;
    }
    std::uint32_t count = static_cast<std::uint32_t>(
        std::min<std::size_t>(length, bytes.size() - std::min(offset, bytes.size())));
    if (readCap != 0) {
      count = std::min(count, readCap);
    }
    if (count != 0) {
      std::memcpy(buffer, bytes.data() + offset, count);
    }
    offset += count;
    *bytesRead = count;
    return true;
  }
  void Close(PlatformHandle) override {}

  std::vector<std::uint8_t> bytes;
  std::size_t offset = 0;
  std::uint32_t readCap = 0;  // the most one read gives; 0: all asked for
  int failingRead = 0;        // 1-based; 0: none fails
  int reads = 0;
};

std::vector<std::uint8_t> FileOf(std::uint32_t size) {
  UpdateFileRecipe recipe;
  recipe.totalSize = size;
  return BuildUpdateFile(recipe);
}

}  // namespace

// Every size around the pieces, with reads that give all or only part of what is asked: the
// bytes and the digest are the file's, in one request without a digest and one per piece with.
TEST(LoadFileInto, BringsTheWholeFileAndItsDigestWhateverTheReadsGive) {
  const std::uint32_t sizes[] = {0,
                                 1,
                                 1028,
                                 LOAD_PIECE_SIZE - 1,
                                 LOAD_PIECE_SIZE,
                                 LOAD_PIECE_SIZE + 1,
                                 2 * LOAD_PIECE_SIZE + 3};
  for (const std::uint32_t size : sizes) {
    for (const std::uint32_t cap : {0u, 1000u}) {
      for (const bool withDigest : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << size << " bytes, cap " << cap << ", digest " << withDigest);
        MemoryFile file(FileOf(size));
        std::vector<std::uint8_t> block(size + 1, 0xEE);
        Sha256 digest;
        std::uint32_t got = 12345;
        ASSERT_TRUE(
            LoadFileInto(file, 1, block.data(), size, withDigest ? &digest : nullptr, &got));
        ASSERT_EQ(got, size);
        EXPECT_TRUE(std::equal(file.bytes.begin(), file.bytes.end(), block.begin()));
        EXPECT_EQ(block[size], 0xEE);  // nothing past the size
        if (withDigest) {
          EXPECT_EQ(FinishSha256Hex(digest), Sha256Hex(file.bytes.data(), size));
        }
        if (cap == 0) {
          const int requests =
              withDigest ? static_cast<int>((size + LOAD_PIECE_SIZE - 1) / LOAD_PIECE_SIZE)
                         : (size != 0 ? 1 : 0);
          EXPECT_EQ(file.reads, requests);
        }
      }
    }
  }
}

TEST(LoadFileInto, AFileThatEndsEarlyOrFailsSaysHowFarItCame) {
  for (const bool withDigest : {false, true}) {
    SCOPED_TRACE(withDigest);
    // Shrunk after its size was taken: what there is, and no error; the caller judges the count.
    MemoryFile shrunk(FileOf(LOAD_PIECE_SIZE + 10));
    const std::uint32_t asked = 2 * LOAD_PIECE_SIZE;
    std::vector<std::uint8_t> block(asked);
    Sha256 digest;
    std::uint32_t got = 0;
    EXPECT_TRUE(LoadFileInto(shrunk, 1, block.data(), asked, withDigest ? &digest : nullptr, &got));
    EXPECT_EQ(got, LOAD_PIECE_SIZE + 10);

    MemoryFile failing(FileOf(3 * LOAD_PIECE_SIZE));
    failing.readCap = LOAD_PIECE_SIZE;
    failing.failingRead = 2;
    got = 0;
    EXPECT_FALSE(LoadFileInto(failing, 1, block.data(), asked, nullptr, &got));
    EXPECT_EQ(got, LOAD_PIECE_SIZE);
  }
}

// Writes a byte to each page of `size` bytes at `block`; gives the page faults that took, where
// the system counts them (-1 elsewhere).
long FillPages(std::uint8_t* block, std::size_t size, std::size_t page) {
#if !defined(_WIN32)
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
#endif
  for (std::size_t at = 0; at < size; at += page) {
    block[at] = static_cast<std::uint8_t>(at >> 12);
  }
#if !defined(_WIN32)
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  return after.ru_minflt - before.ru_minflt;
#else
  return -1;
#endif
}

// A block that a whole file is read into comes with its pages: filling it takes few page
// faults, not one per page as fresh heap memory does. A sanitizer's shadow memory costs both
// fills the same faults of its own, so the block is held to fresh memory filled the same way
// in this process, whatever the tree.
TEST(HeapBlockAllocator, ALargeBlockIsFilledWithoutAFaultPerPage) {
  constexpr std::size_t SIZE = 16 * 1024 * 1024;
  constexpr std::size_t PAGE = 4096;
  HeapBlockAllocator heap;
#if !defined(_WIN32)
  constexpr long PAGES = static_cast<long>(SIZE / PAGE);
  // Fresh memory without huge pages: a fault per page, and the shadow's.
  void* const fresh =
      mmap(nullptr, SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(fresh, MAP_FAILED);
  madvise(fresh, SIZE, MADV_NOHUGEPAGE);
  const long freshFaults = FillPages(static_cast<std::uint8_t*>(fresh), SIZE, PAGE);
  munmap(fresh, SIZE);
  ASSERT_GE(freshFaults, PAGES) << "fresh memory came with its pages: nothing to compare with";
#endif
  auto* block = static_cast<std::uint8_t*>(heap.Allocate(SIZE));
  ASSERT_NE(block, nullptr);
  const long blockFaults = FillPages(block, SIZE, PAGE);
#if !defined(_WIN32)
  // At most a quarter of a fault per page beyond the shadow's.
  EXPECT_LT(blockFaults, freshFaults - PAGES + PAGES / 4)
      << "page faults while filling " << PAGES << " pages; fresh memory took " << freshFaults;
#else
  static_cast<void>(blockFaults);
#endif
  EXPECT_EQ(block[SIZE - PAGE], static_cast<std::uint8_t>((SIZE - PAGE) >> 12));
  heap.Free(block, SIZE);

  // Small blocks and the boundary go back to where they came from.
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1028}, LARGE_BLOCK_SIZE - 1, LARGE_BLOCK_SIZE}) {
    void* small = heap.Allocate(size);
    ASSERT_NE(small, nullptr) << size;
    std::memset(small, 0x5A, size);
    heap.Free(small, size);
  }
  // More than the address space holds: refused, not a crash.
  EXPECT_EQ(heap.Allocate(SIZE_MAX / 2), nullptr);
}
