#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/standard_streams.h"

namespace {

constexpr const char* NULL_DEVICE = "/dev/null";

bool IsClosed(int descriptor) {
  return fcntl(descriptor, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

bool EnsureStandardStreamsOpen() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (!IsClosed(descriptor)) {
      continue;
    }
    const int opened = open(NULL_DEVICE, descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) {
      return false;
    }
    // The lower standard descriptors are open by now, so the lowest free number is this one;
    // move it there all the same should the system have chosen otherwise.
    if (opened != descriptor) {
      const bool moved = dup2(opened, descriptor) == descriptor;
      close(opened);
      if (!moved) {
        return false;
      }
    }
  }
  return true;
}
