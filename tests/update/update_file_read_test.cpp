#include "update/update_file_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/update_file_builder.h"
#include "text/catalog_keys.h"
#include "update/update_constants.h"

namespace {

// One file in memory; can fail the open, the size or the n-th read, and raise a stop flag
// once a number of reads are done.
class OneFile : public FileAccess {
 public:
  explicit OneFile(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}

  PlatformHandle Open(const char*, FileShare share, FileError* error) override {
    ++opens;
    lastShare = share;
    if (openFails != FileFailure::None) {
      *error = FileError{openFails, 5};
      return INVALID_PLATFORM_HANDLE;
    }
    offset = 0;
    isOpen = true;
    return 7;
  }
  bool QuerySize(PlatformHandle, std::uint64_t* size) override {
    if (sizeUnknown) {
      return false;
    }
    *size = sizeOverride != 0 ? sizeOverride : bytes.size();
    return true;
  }
  bool Read(PlatformHandle, void* buffer, std::uint32_t length, std::uint32_t* bytesRead) override {
    ++reads;
    if (reads == failRead) {
      return false;
    }
    const std::size_t count = std::min<std::size_t>(length, bytes.size() - offset);
    if (count > 0) {
      std::memcpy(buffer, bytes.data() + offset, count);
    }
    offset += count;
    *bytesRead = static_cast<std::uint32_t>(count);
    if (stop != nullptr && reads == stopAfterRead) {
      stop->store(true);
    }
    return true;
  }
  void Close(PlatformHandle) override {
    ++closes;
    isOpen = false;
  }

  std::vector<std::uint8_t> bytes;
  std::size_t offset = 0;
  bool isOpen = false;
  int opens = 0, reads = 0, closes = 0;
  FileShare lastShare = FileShare::None;
  FileFailure openFails = FileFailure::None;
  bool sizeUnknown = false;
  std::uint64_t sizeOverride = 0;
  int failRead = 0;  // 1-based; 0: none
  std::atomic<bool>* stop = nullptr;
  int stopAfterRead = 0;
};

HeaderReadWants WholeFile() {
  HeaderReadWants wants;
  wants.wholeFile = true;
  return wants;
}

std::vector<std::uint8_t> FileOf(std::uint8_t magic, std::uint8_t port, std::uint32_t size) {
  UpdateFileRecipe recipe;
  recipe.magic = magic;
  recipe.portKind = port;
  recipe.flashKind = 1;  // e-flash: note "1027"
  recipe.totalSize = size;
  return BuildUpdateFile(recipe);
}

std::string Key(const char* key) {
  return key == nullptr ? "none" : key;
}

}  // namespace

// The header read alone is one open, one read of HEADER_READ_SIZE bytes and one close, with
// the judgement of what came; a digest is taken only when asked.
TEST(ReadUpdateHeader, JudgesTheHeaderReadWithOneReadAndReadSharing) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> file;
    HeaderVerdict verdict;
    const char* note;
  } rows[] = {
      {"passes", FileOf('$', 1, 5000), HeaderVerdict::Passes, KEY_NOTE_EFLASH},
      {"1027 bytes", FileOf('$', 1, 1027), HeaderVerdict::TooShort, nullptr},
      {"empty", {}, HeaderVerdict::TooShort, nullptr},
      {"no update file", FileOf('X', 1, 5000), HeaderVerdict::NotAnUpdateFile, nullptr},
      {"made for UART, note kept", FileOf('$', 0, 5000), HeaderVerdict::MadeForUart,
       KEY_NOTE_EFLASH},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OneFile files(row.file);
    std::uint8_t header[HEADER_READ_SIZE];
    const UpdateHeaderRead read = ReadUpdateHeader(files, "u.osv", header);
    ASSERT_TRUE(read.Read());
    EXPECT_EQ(read.bytesRead, std::min<std::size_t>(row.file.size(), HEADER_READ_SIZE));
    EXPECT_EQ(read.judged.verdict, row.verdict);
    EXPECT_EQ(Key(read.judged.noteKey), Key(row.note));
    EXPECT_TRUE(std::equal(row.file.begin(), row.file.begin() + read.bytesRead, header));
    EXPECT_EQ(files.lastShare, FileShare::Read);
    EXPECT_EQ(files.reads, 1);
    EXPECT_EQ(files.closes, 1);
    EXPECT_FALSE(read.digestOk);
    EXPECT_EQ(read.size, 0u);
  }
}

// Asked for the whole file, the same pass gives its size and the digests of the file and of
// the payload, also across the stream buffer's edges and for files that end in the header.
TEST(ReadUpdateHeader, DigestsTheWholeFileAndItsPayloadOnTheSamePass) {
  for (const std::uint32_t size : {0u, 3u, 1024u, 1027u, 1028u, 1028u + 65536u, 200001u}) {
    SCOPED_TRACE(size);
    const std::vector<std::uint8_t> file = FileOf('$', 1, size);
    OneFile files(file);
    std::uint8_t header[HEADER_READ_SIZE];
    const UpdateHeaderRead read = ReadUpdateHeader(files, "u.osv", header, WholeFile());
    ASSERT_TRUE(read.Read());
    ASSERT_TRUE(read.digestOk);
    EXPECT_EQ(read.size, size);
    EXPECT_EQ(read.fileSha256, Sha256Hex(file.data(), file.size()));
    const std::size_t payloadStart = std::min<std::size_t>(size, HEADER_BLOCK_SIZE);
    EXPECT_EQ(read.payloadSha256,
              Sha256Hex(file.data() + payloadStart, file.size() - payloadStart));
    EXPECT_EQ(read.judged.verdict,
              size < HEADER_READ_SIZE ? HeaderVerdict::TooShort : HeaderVerdict::Passes);
    EXPECT_FALSE(files.isOpen);
    EXPECT_EQ(files.closes, 1);
  }
}

// Every way the read ends short names why, takes no digest and leaves nothing open.
TEST(ReadUpdateHeader, EachFailureNamesItsCauseAndLeavesNothingOpen) {
  std::atomic<bool> stop{false};
  const struct {
    const char* name;
    std::function<void(OneFile&, HeaderReadWants&)> arrange;
    FileFailure failure;
    bool stopped;
    int reads;  // how far it got
  } rows[] = {
      {"cannot be opened",
       [](OneFile& f, HeaderReadWants&) { f.openFails = FileFailure::AccessDenied; },
       FileFailure::AccessDenied, false, 0},
      {"header read fails", [](OneFile& f, HeaderReadWants&) { f.failRead = 1; },
       FileFailure::ReadError, false, 1},
      {"a later read fails", [](OneFile& f, HeaderReadWants&) { f.failRead = 3; },
       FileFailure::ReadError, false, 3},
      {"4 GiB, for the load",
       [](OneFile& f, HeaderReadWants& w) {
         f.sizeOverride = LARGEST_LOADABLE_SIZE + 1;
         w.loadableOnly = true;
       },
       FileFailure::TooLarge, false, 0},
      {"size unknown, for the load",
       [](OneFile& f, HeaderReadWants& w) {
         f.sizeUnknown = true;
         w.loadableOnly = true;
       },
       FileFailure::SizeUnknown, false, 0},
      {"stopped before a byte",
       [&stop](OneFile&, HeaderReadWants& w) {
         stop = true;
         w.stop = &stop;
       },
       FileFailure::None, true, 0},
      {"stopped between two buffers",
       [&stop](OneFile& f, HeaderReadWants& w) {
         f.stop = &stop;
         f.stopAfterRead = 2;
         w.stop = &stop;
       },
       FileFailure::None, true, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    stop = false;
    OneFile files(FileOf('$', 1, 300000));
    HeaderReadWants wants = WholeFile();
    row.arrange(files, wants);
    std::uint8_t header[HEADER_READ_SIZE];
    const UpdateHeaderRead read = ReadUpdateHeader(files, "u.osv", header, wants);
    EXPECT_FALSE(read.Read());
    EXPECT_EQ(read.error.failure, row.failure);
    EXPECT_EQ(read.stopped, row.stopped);
    EXPECT_EQ(files.reads, row.reads);
    EXPECT_FALSE(read.digestOk);
    EXPECT_TRUE(read.fileSha256.empty());
    EXPECT_FALSE(files.isOpen);
    EXPECT_EQ(files.closes, files.opens - (row.failure == FileFailure::AccessDenied ? 1 : 0));
  }
}

TEST(Sha256Text, HexDigestsCompareWhateverTheirCase) {
  const std::string abc = Sha256Hex(reinterpret_cast<const std::uint8_t*>("abc"), 3);
  EXPECT_EQ(abc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(IsSha256Hex(abc));
  EXPECT_TRUE(SameSha256(abc, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
  EXPECT_FALSE(SameSha256(abc, abc.substr(1)));
  EXPECT_FALSE(SameSha256(abc, std::string(64, '0')));
  for (const std::string& bad : {abc.substr(1), abc + "0", std::string(63, '0') + "g"}) {
    EXPECT_FALSE(IsSha256Hex(bad)) << bad;
  }
}
