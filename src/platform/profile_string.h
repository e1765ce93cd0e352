// The platform's part in reading one entry of an initialisation file: the file itself, opened
// only where that cannot hang, and the system's own ANSI profile-string service where there
// is one (Windows). The rules of the lookup are the text layer's (text/profile_lookup.h).
#ifndef OSVANE_PLATFORM_PROFILE_STRING_H
#define OSVANE_PLATFORM_PROFILE_STRING_H

#include <cstddef>
#include <string>

#include "platform/file_io.h"
#include "platform/platform_handle.h"

// The short (8.3) form of a full UTF-16 path as the system gives it; false where it gives
// none. A volume with short names off gives the long path back.
using ShortPathLookup = bool (*)(const std::u16string& path, std::u16string* shortPath);

class ProfileFile {
 public:
  // Opens the file at `path` (UTF-8 on Windows, the bytes as they stand on POSIX) for reading.
  // A pipe or a device in its place could hold every lookup for ever: like a directory or a
  // file that cannot be opened, it is not opened at all.
  explicit ProfileFile(const char* path);
  ~ProfileFile() { Close(); }
  ProfileFile(const ProfileFile&) = delete;
  ProfileFile& operator=(const ProfileFile&) = delete;

  bool IsOpen() const { return handle != INVALID_PLATFORM_HANDLE; }

  // Appends up to `count` bytes from the file's current position on to `contents`. False on
  // a read error.
  bool ReadUpTo(std::size_t count, std::string* contents);

  // Appends the rest of the file to `contents`. False, with `contents` emptied, for a file
  // too big to be a catalog or one that cannot be read: as good as missing.
  bool ReadRest(std::string* contents);

  // Asks the system's ANSI service for `section`/`key` of this file and writes what it gives
  // into `out` (at most size - 1 bytes, always zero-terminated when size > 0). The service is
  // handed the file's path in the ANSI code page, or its short form (from `lookup`; nullptr
  // is the system's own) where the long one has no exact form there; the file is closed
  // first, as the service opens it itself. False, with the file left open and `out` as it
  // was, where it cannot be asked: where neither form exists, and on POSIX, which has no
  // such service.
  bool AskSystemService(ShortPathLookup lookup, const char* section, const char* key, char* out,
                        std::size_t size);

  void Close() {
    ClosePlatformHandle(handle);
    handle = INVALID_PLATFORM_HANDLE;
  }

 private:
  PlatformHandle handle = INVALID_PLATFORM_HANDLE;
  std::u16string widePath;  // the path the file was opened by (Windows)
};

#endif
