// Reading files, as the update workflow needs them, and closing handles.
#ifndef OSVANE_PLATFORM_FILE_IO_H
#define OSVANE_PLATFORM_FILE_IO_H

#include <cstdint>

#include "platform/platform_handle.h"

enum class FileShare {
  None,  // nobody else may open the file while it is open
  Read,  // others may read it meanwhile
};

// Opens an existing file for reading only. Returns INVALID_PLATFORM_HANDLE on failure.
PlatformHandle OpenFileForReading(const char* path, FileShare share);

// The full size of an open file. False when it cannot be taken.
bool QueryFileSize(PlatformHandle file, std::uint64_t* size);

// One read request of up to `length` bytes. False on a read error; `bytesRead` may be
// less than `length` at the end of the file.
bool ReadFromFile(PlatformHandle file, void* buffer, std::uint32_t length,
                  std::uint32_t* bytesRead);

// Closes any handle from the services above or from the device library. Closing an invalid
// handle is harmless.
void ClosePlatformHandle(PlatformHandle handle);

#endif
