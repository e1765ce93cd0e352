// The two reads of the update file, behind an interface so that tests can count opens and
// closes and make any step fail.
#ifndef OSVANE_UPDATE_FILE_ACCESS_H
#define OSVANE_UPDATE_FILE_ACCESS_H

#include <cstdint>

#include "platform/file_io.h"
#include "platform/sha256.h"

class FileAccess {
 public:
  virtual ~FileAccess() = default;
  // INVALID_PLATFORM_HANDLE when the file cannot be opened, or is no regular file; the
  // cause then goes into `error`.
  virtual PlatformHandle Open(const char* path, FileShare share, FileError* error) = 0;
  virtual bool QuerySize(PlatformHandle file, std::uint64_t* size) = 0;
  virtual bool Read(PlatformHandle file, void* buffer, std::uint32_t length,
                    std::uint32_t* bytesRead) = 0;
  virtual void Close(PlatformHandle file) = 0;
};

class PlatformFileAccess : public FileAccess {
 public:
  PlatformHandle Open(const char* path, FileShare share, FileError* error) override;
  bool QuerySize(PlatformHandle file, std::uint64_t* size) override;
  bool Read(PlatformHandle file, void* buffer, std::uint32_t length,
            std::uint32_t* bytesRead) override;
  void Close(PlatformHandle file) override;
};

// Sizes above this do not fit the transfer's 32-bit counts: the file is 4 GiB or more.
constexpr std::uint64_t LARGEST_LOADABLE_SIZE = 0xFFFFFFFFull;

// The update file opened for the whole-file load, or why it cannot be loaded.
struct LoadableFile {
  PlatformHandle handle = INVALID_PLATFORM_HANDLE;  // open only when `error` is None
  std::uint64_t size = 0;
  FileError error;  // NotFound ... NotRegularFile from the open; SizeUnknown; TooLarge
};

// Opens `path`, takes its size and judges it as the load needs it. The caller closes
// `handle` when it is open; on a failure nothing is left open.
LoadableFile OpenLoadableFile(FileAccess& files, const char* path, FileShare share);

// The pieces that a load with a digest reads: small enough that each is still in the cache
// when the digest takes it in, large enough that the requests stay few.
constexpr std::uint32_t LOAD_PIECE_SIZE = 256 * 1024;

// Reads `file` into `block` until `size` bytes are in or the file ends, whichever comes first;
// `bytesRead` says how many came. Without `digest` (null) in one request; with it, in pieces of
// LOAD_PIECE_SIZE, each taken into `digest` right after it is read. A short read is followed
// by another. False on a read error.
bool LoadFileInto(FileAccess& files, PlatformHandle file, std::uint8_t* block, std::uint32_t size,
                  Sha256* digest, std::uint32_t* bytesRead);

#endif
