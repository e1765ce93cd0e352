// Reading files, as the update workflow needs them, and closing handles.
#ifndef OSVANE_PLATFORM_FILE_IO_H
#define OSVANE_PLATFORM_FILE_IO_H

#include <atomic>
#include <cstdint>

#include "platform/platform_handle.h"

enum class FileShare {
  None,  // nobody else may open the file while it is open
  Read,  // others may read it meanwhile, nobody may write it (on Windows; POSIX has no modes)
};

// Why a file cannot be used, told from the system's own error where there is one.
enum class FileFailure {
  None,
  NotFound,        // no such file, or a directory on its way is missing
  IsDirectory,     // a directory, not a file
  AccessDenied,    // no permission to read it (a file to append to: to read and write it)
  ReadOnly,        // on a file system that is read-only: it cannot be written
  DiskFull,        // its disk (or the user's quota on it) has no room for what was written
  SizeLimit,       // what was written would take it past the process's file size limit
  InUse,           // another program holds it and shares it not (a sharing violation)
  NotRegularFile,  // a pipe, a device or a socket: no whole image can be read from it
  BadName,         // the name cannot be handed to the system (not valid UTF-8, say)
  ReadError,       // it opened, but a read failed
  SizeUnknown,     // its size cannot be taken
  TooLarge,        // larger than a transfer can count
  Changed,         // its first bytes at the load are not the ones read and judged before
  Other,           // any other system error: `systemCode` says which
};

struct FileError {
  FileFailure failure = FileFailure::None;
  std::uint32_t systemCode = 0;  // errno, or the Windows error code; 0 when there is none
};

// Opens an existing regular file for reading only, and never waits on it: a FIFO, a device
// or a directory is refused, not held open. `path` is UTF-8 (on POSIX, the bytes as they
// stand). Returns INVALID_PLATFORM_HANDLE on failure, with the cause in `error` if given.
PlatformHandle OpenFileForReading(const char* path, FileShare share, FileError* error = nullptr);

// The full size of an open file. False when it cannot be taken.
bool QueryFileSize(PlatformHandle file, std::uint64_t* size);

// One read request of up to `length` bytes. False on a read error; `bytesRead` may be
// less than `length` at the end of the file.
bool ReadFromFile(PlatformHandle file, void* buffer, std::uint32_t length,
                  std::uint32_t* bytesRead);

// Closes any handle from the services above or from the device library. Closing an invalid
// handle is harmless.
void ClosePlatformHandle(PlatformHandle handle);

// Opens `path` (UTF-8) for appending, creating it when missing and never truncating it: every
// write lands at the file's end, whoever else appends to it meanwhile. A regular file must be
// opened for reading as well, or its last line could not be seen (AccessDenied); a FIFO or a
// device is opened for writing alone. Returns INVALID_PLATFORM_HANDLE on failure, with the
// cause in `error` if given.
PlatformHandle OpenFileForAppending(const char* path, FileError* error = nullptr);

// How long an append waits for the file's lock that another program holds, and what ends the
// wait at once.
struct AppendWait {
  std::uint32_t lockWaitMs = 2000;
  const std::atomic<bool>* stop = nullptr;  // raised: the wait ends
};

enum class AppendEnd {
  Appended,  // the whole record is in the file and flushed
  LockHeld,  // another program held the file's lock for the whole wait: nothing was written
  Stopped,   // a stop came while the lock was awaited: nothing was written
  NotTaken,  // the system took less than the whole record, or could not flush it: `error`
};

struct AppendResult {
  AppendEnd end = AppendEnd::Appended;
  FileError error;  // for NotTaken: DiskFull, SizeLimit, ReadOnly or Other
};

// Writes `length` bytes (a record of whole lines) at the file's end in one write request, then
// flushes them to the file. In a regular file the record is whole or absent: when the system
// takes less (a full disk), the file is cut back to its length before the write; and a record
// never starts after a byte that is not a line end (one is put first). Appenders to one file
// take turns through its lock, which is awaited for `wait.lockWaitMs` at most. Close with
// ClosePlatformHandle.
AppendResult AppendToFile(PlatformHandle file, const void* data, std::uint32_t length,
                          const AppendWait& wait = AppendWait{});

#endif
