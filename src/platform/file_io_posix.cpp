#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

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
    case EROFS:
      return FileFailure::AccessDenied;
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
  const int fd =
      ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    const int code = errno;
    cause = FileError{FailureFromErrno(code), static_cast<std::uint32_t>(code)};
    return INVALID_PLATFORM_HANDLE;
  }
  return static_cast<PlatformHandle>(fd);
}

bool AppendToFile(PlatformHandle file, const void* data, std::uint32_t length) {
  const int fd = static_cast<int>(file);
  ssize_t written = 0;
  do {
    written = ::write(fd, data, length);
  } while (written < 0 && errno == EINTR);
  if (written != static_cast<ssize_t>(length)) {
    return false;
  }
  // A regular file is flushed to its disk; fsync of a pipe or a terminal fails harmlessly.
  return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}
