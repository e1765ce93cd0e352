#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "platform/append_file.h"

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
    case ENXIO:
      return FileFailure::NotRegularFile;  // a FIFO that nobody reads
    default:
      return FileFailure::Other;
  }
}

}  // namespace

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
