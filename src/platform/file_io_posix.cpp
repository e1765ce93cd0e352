#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/file_io.h"

PlatformHandle OpenFileForReading(const char* path, FileShare /*share*/) {
  // POSIX has no share modes; opening read-only is what matters: the file is never written.
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? INVALID_PLATFORM_HANDLE : static_cast<PlatformHandle>(fd);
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
