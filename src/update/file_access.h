// The two reads of the update file, behind an interface so that tests can count opens and
// closes and make any step fail.
#ifndef OSVANE_UPDATE_FILE_ACCESS_H
#define OSVANE_UPDATE_FILE_ACCESS_H

#include <cstdint>

#include "platform/file_io.h"

class FileAccess {
 public:
  virtual ~FileAccess() = default;
  // INVALID_PLATFORM_HANDLE when the file cannot be opened.
  virtual PlatformHandle Open(const char* path, FileShare share) = 0;
  virtual bool QuerySize(PlatformHandle file, std::uint64_t* size) = 0;
  virtual bool Read(PlatformHandle file, void* buffer, std::uint32_t length,
                    std::uint32_t* bytesRead) = 0;
  virtual void Close(PlatformHandle file) = 0;
};

class PlatformFileAccess : public FileAccess {
 public:
  PlatformHandle Open(const char* path, FileShare share) override;
  bool QuerySize(PlatformHandle file, std::uint64_t* size) override;
  bool Read(PlatformHandle file, void* buffer, std::uint32_t length,
            std::uint32_t* bytesRead) override;
  void Close(PlatformHandle file) override;
};

#endif
