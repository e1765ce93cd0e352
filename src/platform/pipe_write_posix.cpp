#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

#include "platform/pipe_write.h"

namespace {

// How long one wait for room in the pipe lasts before the stop flag is looked at again.
constexpr int WAIT_STEP_MS = 20;

bool StopRaised(const std::atomic<bool>* stop) {
  return stop != nullptr && stop->load(std::memory_order_acquire);
}

// Waits until the pipe has room or an error to report. False when stopped first, or when
// the wait itself fails.
bool WaitForRoom(int fd, const std::atomic<bool>* stop) {
  for (;;) {
    if (StopRaised(stop)) {
      return false;
    }
    pollfd entry{fd, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, WAIT_STEP_MS);
    if (ready > 0) {
      return true;  // room, or an error or hang-up that the write will report
    }
    if (ready < 0 && errno != EINTR) {
      return false;
    }
  }
}

// One write that does not block: a socket (the device library's handle) is written without
// waiting and without SIGPIPE; any other descriptor gets at most PIPE_BUF bytes, which a pipe
// that polled writable takes at once.
ssize_t PutSome(int fd, const char* data, std::uint32_t length, bool* isSocket) {
  if (*isSocket) {
    const ssize_t put = ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put >= 0 || errno != ENOTSOCK) {
      return put;
    }
    *isSocket = false;
  }
  return ::write(fd, data, length < PIPE_BUF ? length : PIPE_BUF);
}

}  // namespace

bool WriteToPipe(PlatformHandle pipe, const void* data, std::uint32_t length, std::uint32_t* taken,
                 const std::atomic<bool>* stop) {
  const int fd = static_cast<int>(pipe);
  const auto* cursor = static_cast<const char*>(data);
  std::uint32_t done = 0;
  bool isSocket = true;
  bool ok = true;
  while (done < length) {
    if (!WaitForRoom(fd, stop)) {
      ok = false;
      break;
    }
    const ssize_t put = PutSome(fd, cursor + done, length - done, &isSocket);
    if (put < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      continue;
    }
    if (put <= 0) {
      ok = false;  // an error, or a write that takes nothing and would spin
      break;
    }
    done += static_cast<std::uint32_t>(put);
  }
  *taken = done;
  return ok;
}
