#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "record_file.h"

namespace devsim {

bool RecordFile::Open(const std::string& path, std::string& error) {
  Close();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  handle = fd;
  return true;
}

bool RecordFile::Write(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = write(static_cast<int>(handle), bytes, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void RecordFile::Close() {
  if (handle >= 0) {
    close(static_cast<int>(handle));
    handle = -1;
  }
}

}  // namespace devsim
