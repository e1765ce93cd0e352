#include <limits.h>
#include <unistd.h>

#include <vector>

#include "platform/module_path.h"

bool GetExecutablePath(char* buffer, std::size_t size) {
  if (size == 0) {
    return false;
  }
  // readlink neither terminates nor says it cut the path: a full buffer means it may have.
  const ssize_t length = ::readlink("/proc/self/exe", buffer, size);
  if (length <= 0 || static_cast<std::size_t>(length) >= size) {
    buffer[0] = '\0';
    return false;
  }
  buffer[length] = '\0';
  return true;
}

bool GetExecutablePathUtf8(std::string* path) {
  std::vector<char> buffer(PATH_MAX);
  const bool found = GetExecutablePath(buffer.data(), buffer.size());
  *path = buffer.data();
  return found;
}
