#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/console.h"
#include "platform/pipe_write.h"

namespace {

// How long one wait for room or for a confirmation lasts before the stop flag is looked at
// again.
constexpr int WAIT_STEP_MS = 20;
// How long a stopped write still waits for the device to confirm what it was sent: a device
// that reads confirms within moments, one that has stalled never does.
constexpr std::uint64_t STOP_CONFIRM_MS = 100;
// The size of one confirmation: a 4-byte little-endian count.
constexpr unsigned CONFIRMATION_SIZE = 4;

bool StopRaised(const std::atomic<bool>* stop) {
  return stop != nullptr && stop->load(std::memory_order_acquire);
}

bool IsSocket(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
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

// A pipe or a file: done once the system has taken the bytes.
bool WriteToStream(int fd, const char* data, std::uint32_t length, std::uint32_t* taken,
                   const std::atomic<bool>* stop) {
  std::uint32_t done = 0;
  bool ok = true;
  while (done < length && ok) {
    // Anything but a socket may block: wait for room first, then write no more than a pipe
    // that polled writable takes at once.
    if (!WaitForRoom(fd, stop)) {
      ok = false;
      break;
    }
    const std::uint32_t rest = length - done;
    const ssize_t put = ::write(fd, data + done, rest < PIPE_BUF ? rest : PIPE_BUF);
    if (put < 0) {
      ok = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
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

// The device's end of the socket: the bytes count as taken once the device has confirmed
// them (see pipe_write.h).
class DeviceSocketWrite {
 public:
  DeviceSocketWrite(int fd, const char* data, std::uint32_t length)
      : fd(fd), data(data), length(length) {}

  bool Run(const std::atomic<bool>* stop, std::uint32_t* taken) {
    const bool ok = Exchange(stop);
    *taken = confirmed;
    return ok;
  }

 private:
  bool Exchange(const std::atomic<bool>* stop) {
    std::uint64_t stopDeadline = 0;
    while (confirmed < length) {
      if (stopDeadline == 0 && StopRaised(stop)) {
        stopDeadline = MonotonicMilliseconds() + STOP_CONFIRM_MS;
        sendOpen = false;
      }
      if (sendOpen && sent < length && !blocked && !Send()) {
        sendOpen = false;  // gone: only the confirmations of what it read may still come
      }
      if (confirmed == sent && !sendOpen) {
        return false;  // nothing under way that could still be confirmed
      }
      int waitMs = WAIT_STEP_MS;
      if (stopDeadline != 0) {
        const std::uint64_t now = MonotonicMilliseconds();
        if (now >= stopDeadline) {
          return false;
        }
        waitMs = static_cast<int>(stopDeadline - now);
      }
      const short events =
          static_cast<short>(POLLIN | (sendOpen && sent < length && blocked ? POLLOUT : 0));
      pollfd entry{fd, events, 0};
      const int ready = ::poll(&entry, 1, waitMs);
      if (ready < 0 && errno != EINTR) {
        return false;
      }
      if (ready <= 0) {
        continue;
      }
      if ((entry.revents & POLLOUT) != 0) {
        blocked = false;
      }
      if ((entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !ReadConfirmations()) {
        return false;
      }
    }
    return true;
  }

  // Sends what the socket takes now. False when the socket refuses for good.
  bool Send() {
    const ssize_t put = ::send(fd, data + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put > 0) {
      sent += static_cast<std::uint32_t>(put);
      return true;
    }
    blocked = put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    return put < 0 && (blocked || errno == EINTR);
  }

  // Reads the confirmations that have come. False at the end of the socket, on an error, or
  // on a confirmation of more than was sent.
  bool ReadConfirmations() {
    unsigned char counts[256];
    const ssize_t got = ::recv(fd, counts, sizeof counts, MSG_DONTWAIT);
    if (got < 0) {
      return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    if (got == 0) {
      errno = EPIPE;  // the device's end closed
      return false;
    }
    for (ssize_t i = 0; i < got; ++i) {
      partial |= static_cast<std::uint32_t>(counts[i]) << (8 * partialBytes);
      if (++partialBytes < CONFIRMATION_SIZE) {
        continue;
      }
      if (partial > sent - confirmed) {
        errno = EPROTO;
        return false;
      }
      confirmed += partial;
      partial = 0;
      partialBytes = 0;
    }
    return true;
  }

  const int fd;
  const char* const data;
  const std::uint32_t length;
  std::uint32_t sent = 0;
  std::uint32_t confirmed = 0;
  bool sendOpen = true;
  bool blocked = false;
  std::uint32_t partial = 0;
  unsigned partialBytes = 0;
};

}  // namespace

bool WriteToPipe(PlatformHandle pipe, const void* data, std::uint32_t length, std::uint32_t* taken,
                 const std::atomic<bool>* stop) {
  const int fd = static_cast<int>(pipe);
  const auto* bytes = static_cast<const char*>(data);
  if (StopRaised(stop)) {
    *taken = 0;
    return length == 0;
  }
  if (length > 0 && IsSocket(fd)) {
    return DeviceSocketWrite(fd, bytes, length).Run(stop, taken);
  }
  return WriteToStream(fd, bytes, length, taken, stop);
}
