#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/append_lock_wait.h"
#include "platform/file_io.h"

namespace {

FileFailure FailureFromErrno(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return FileFailure::NotFound;
    case EISDIR:
      return FileFailure::IsDirectory;
    case EACCES:
    case EPERM:
      return FileFailure::AccessDenied;
    case EROFS:
      return FileFailure::ReadOnly;
    case ENOSPC:
    case EDQUOT:
      return FileFailure::DiskFull;
    case EFBIG:
      return FileFailure::SizeLimit;
    case EBUSY:
    case ETXTBSY:
      return FileFailure::InUse;
    case ENXIO:
    case ENODEV:
      return FileFailure::NotRegularFile;  // a device or a socket with nothing behind it
    default:
      return FileFailure::Other;
  }
}

PlatformHandle Fail(int fd, FileFailure failure, int code, FileError* error) {
  if (fd >= 0) {
    ::close(fd);
  }
  *error = FileError{failure, static_cast<std::uint32_t>(code)};
  return INVALID_PLATFORM_HANDLE;
}

}  // namespace

PlatformHandle OpenFileForReading(const char* path, FileShare /*share*/, FileError* error) {
  // POSIX has no share modes; opening read-only is what matters: the file is never written.
  FileError ignored;
  FileError* cause = error != nullptr ? error : &ignored;
  *cause = FileError{};
  if (path == nullptr) {
    return Fail(-1, FileFailure::BadName, 0, cause);
  }
  // Without O_NONBLOCK the open of a FIFO waits for a writer, possibly for ever; the type
  // is judged before anything is read.
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return Fail(-1, FailureFromErrno(errno), errno, cause);
  }
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    return Fail(fd, FileFailure::Other, errno, cause);
  }
  if (S_ISDIR(status.st_mode)) {
    return Fail(fd, FileFailure::IsDirectory, 0, cause);
  }
  if (!S_ISREG(status.st_mode)) {
    return Fail(fd, FileFailure::NotRegularFile, 0, cause);
  }
  // Reads of a regular file do not wait anyway; the flag goes so that they behave as usual.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Fail(fd, FileFailure::Other, errno, cause);
  }
  return static_cast<PlatformHandle>(fd);
}

bool QueryFileSize(PlatformHandle file, std::uint64_t* size) {
  struct stat status;
  if (::fstat(static_cast<int>(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  *size = static_cast<std::uint64_t>(status.st_size);
  return true;
}

bool ReadFromFile(PlatformHandle file, void* buffer, std::uint32_t length,
                  std::uint32_t* bytesRead) {
  // One request from the caller's side: read on until it is filled or the file ends.
  auto* cursor = static_cast<char*>(buffer);
  std::uint32_t total = 0;
  while (total < length) {
    const ssize_t got = ::read(static_cast<int>(file), cursor + total, length - total);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      *bytesRead = total;
      return false;
    }
    if (got == 0) {
      break;
    }
    total += static_cast<std::uint32_t>(got);
  }
  *bytesRead = total;
  return true;
}

void ClosePlatformHandle(PlatformHandle handle) {
  if (handle != INVALID_PLATFORM_HANDLE && handle >= 0) {
    ::close(static_cast<int>(handle));
  }
}

PlatformHandle OpenFileForAppending(const char* path, FileError* error) {
  FileError ignored;
  FileError& cause = error != nullptr ? *error : ignored;
  cause = FileError{};
  if (path == nullptr || *path == '\0') {
    cause = FileError{FileFailure::NotFound, ENOENT};
    return INVALID_PLATFORM_HANDLE;
  }
  // O_APPEND: the kernel moves to the end for each write, so concurrent writers never
  // overwrite each other's lines. O_NONBLOCK: a FIFO with no reader fails instead of waiting.
  const int flags = O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // A regular file is opened for reading too, so that its last byte can be read: one that may
  // only be written could end in a torn line that would swallow the next record. A FIFO so
  // opened would be its own reader, so anything else is a writer alone.
  int fd = ::open(path, O_RDWR | flags, 0666);
  int code = errno;
  struct stat status;
  if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
    ::close(fd);
    fd = -1;
    code = 0;
  }
  if (fd < 0 && (code == 0 || code == EACCES)) {
    fd = ::open(path, O_WRONLY | flags, 0666);
    if (fd >= 0 && code == EACCES && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
      ::close(fd);
      fd = -1;
      errno = EACCES;
    }
    code = errno;
  }
  if (fd < 0) {
    cause = FileError{FailureFromErrno(code), static_cast<std::uint32_t>(code)};
    return INVALID_PLATFORM_HANDLE;
  }
  return static_cast<PlatformHandle>(fd);
}

namespace {

// One write request; the bytes the system took, or -1.
ssize_t WriteOnce(int fd, const void* data, std::size_t length) {
  ssize_t written = 0;
  do {
    written = ::write(fd, data, length);
  } while (written < 0 && errno == EINTR);
  return written;
}

bool Flush(int fd) {
  // A regular file is flushed to its disk; fsync of a pipe or a terminal fails harmlessly.
  return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// Whether the file's last byte ends a line; true for an empty file, or one that cannot be read.
bool EndsWithLineEnd(int fd, off_t size) {
  char last = '\n';
  return size <= 0 || ::pread(fd, &last, 1, size - 1) != 1 || last == '\n';
}

FileError WriteError(int code) {
  return FileError{FailureFromErrno(code), static_cast<std::uint32_t>(code)};
}

// One attempt at the file's lock among the appenders that lock. A file system without locks
// is written unlocked, as before.
LockAttempt TryAppendLock(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      return LockAttempt::Taken;
    }
    if (errno != EINTR) {
      return errno == EWOULDBLOCK ? LockAttempt::Held : LockAttempt::Unlockable;
    }
  }
}

}  // namespace

AppendResult AppendToFile(PlatformHandle file, const void* data, std::uint32_t length,
                          const AppendWait& wait) {
  const int fd = static_cast<int>(file);
  AppendResult result;
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (WriteOnce(fd, data, length) != static_cast<ssize_t>(length) || !Flush(fd)) {
      result = AppendResult{AppendEnd::NotTaken, WriteError(errno)};
    }
    return result;
  }
  // One appender at a time among those that lock: the length before is where this write lands.
  bool locked = false;
  result.end = AwaitAppendLock(
      wait, [fd] { return TryAppendLock(fd); }, &locked);
  if (result.end != AppendEnd::Appended) {
    return result;
  }
  const off_t before = ::lseek(fd, 0, SEEK_END);
  // A line never starts after a torn one: that one is ended first.
  std::vector<char> bytes;
  if (before > 0 && !EndsWithLineEnd(fd, before)) {
    bytes.push_back('\n');
  }
  const auto* text = static_cast<const char*>(data);
  bytes.insert(bytes.end(), text, text + length);
  const ssize_t written = WriteOnce(fd, bytes.data(), bytes.size());
  // A write that takes part of it says why only at the next one; a file size limit or a full
  // disk is named from there.
  int code = written < 0 ? errno : ENOSPC;
  if (written >= 0 && written < static_cast<ssize_t>(bytes.size())) {
    const ssize_t rest = WriteOnce(fd, bytes.data() + written, bytes.size() - written);
    code = rest < 0 ? errno : ENOSPC;
  }
  bool ok = written == static_cast<ssize_t>(bytes.size());
  if (!ok && written > 0 && before >= 0) {
    // A full disk took part of it: the record is whole or absent.
    while (::ftruncate(fd, before) != 0 && errno == EINTR) {
    }
  }
  if (ok && !Flush(fd)) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    result = AppendResult{AppendEnd::NotTaken, WriteError(code)};
  }
  if (locked) {
    ::flock(fd, LOCK_UN);
  }
  return result;
}
