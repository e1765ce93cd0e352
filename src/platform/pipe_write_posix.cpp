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

}  // namespace

bool WriteToPipe(PlatformHandle pipe, const void* data, std::uint32_t length, std::uint32_t* taken,
                 const std::atomic<bool>* stop) {
  const int fd = static_cast<int>(pipe);
  const auto* cursor = static_cast<const char*>(data);
  std::uint32_t done = 0;
  bool isSocket = true;
  bool ok = true;
  while (done < length && ok) {
    if (StopRaised(stop)) {
      ok = false;
      break;
    }
    ssize_t put;
    if (isSocket) {
      // The device library's handle: a socket, written without waiting (a full buffer waits
      // below, in steps) and without SIGPIPE (a device that went away fails the write).
      put = ::send(fd, cursor + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (put < 0 && errno == ENOTSOCK) {
        isSocket = false;
        continue;
      }
    } else {
      // Anything else may block: wait for room first, then write no more than a pipe that
      // polled writable takes at once.
      if (!WaitForRoom(fd, stop)) {
        ok = false;
        break;
      }
      const std::uint32_t rest = length - done;
      put = ::write(fd, cursor + done, rest < PIPE_BUF ? rest : PIPE_BUF);
    }
    if (put < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        ok = WaitForRoom(fd, stop);
      } else if (errno != EINTR) {
        ok = false;
      }
      continue;
    }
    if (put == 0) {
      ok = false;  // a write that takes nothing would spin
      break;
    }
    done += static_cast<std::uint32_t>(put);
  }
  *taken = done;
  return ok;
}
