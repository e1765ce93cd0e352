// Appending to a record file: opened for appending only, so that every write lands at the
// file's end, whoever else appends to it meanwhile, and nothing in it is ever overwritten.
#ifndef OSVANE_PLATFORM_APPEND_FILE_H
#define OSVANE_PLATFORM_APPEND_FILE_H

#include <cstdint>

#include "platform/file_io.h"
#include "platform/platform_handle.h"

// Opens `path` (UTF-8) for appending, creating it when missing and never truncating it.
// Returns INVALID_PLATFORM_HANDLE on failure, with the cause in `error` if given.
PlatformHandle OpenFileForAppending(const char* path, FileError* error = nullptr);

// Writes `length` bytes at the file's end in one write request, then flushes them to the
// file. False when the system took less, or could not flush. Close with ClosePlatformHandle.
bool AppendToFile(PlatformHandle file, const void* data, std::uint32_t length);

#endif
