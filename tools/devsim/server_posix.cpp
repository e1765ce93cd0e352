// The listener on POSIX: a Unix stream socket, a thread per connection, and a self-pipe that
// wakes the accept loop on a stop request or SIGTERM/SIGINT.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "device_client.h"
#include "devsim_protocol.h"
#include "devsim_sync.h"
#include "server.h"

namespace devsim {

namespace {

class SocketLink : public Link {
 public:
  explicit SocketLink(int fd) : fd(fd) {}
  ~SocketLink() override { close(fd); }

  long Read(void* data, std::size_t size) override {
    ssize_t got;
    do {
      got = read(fd, data, size);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<long>(got);
  }

  // The client's write is what has come since the last confirmation: the library's writer
  // sends no more until the simulator has confirmed what it sent. A read that fills `size`
  // ends inside the write when more has come.
  long ReadData(void* data, std::size_t size, bool& more) override {
    long got = ReadSoon(data, size);
    int queued = 0;
    more = got > 0 && static_cast<std::size_t>(got) == size && ioctl(fd, FIONREAD, &queued) == 0 &&
           queued > 0;
    return got;
  }

  bool Write(const void* data, std::size_t size) override { return SendBytes(fd, data, size); }

  void Confirm(std::size_t size) override {
    const unsigned char count[4] = {
        static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
        static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)};
    SendBytes(fd, count, sizeof count);  // a client that has gone needs no confirmation
  }

  // Shutting the receiving side wakes a blocked read with end-of-file and makes the peer's
  // writes fail; the sending side stays open, so the confirmations already sent still reach
  // the peer and a read that was under way can still be confirmed.
  void Interrupt() override { shutdown(fd, SHUT_RD); }

 private:
  // Looks for the next write for a moment before it sleeps in a read: a client that waits for
  // each confirmation sends again within microseconds, and waking a sleeping reader would
  // cost it that much again on every write.
  long ReadSoon(void* data, std::size_t size) {
    const std::uint64_t until = NowMicros() + SPIN_MICROS;
    do {
      ssize_t got = recv(fd, data, size, MSG_DONTWAIT);
      if (got >= 0) {
        return static_cast<long>(got);
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        return -1;
      }
    } while (NowMicros() < until);
    return Read(data, size);
  }

  static constexpr std::uint64_t SPIN_MICROS = 100;
  const int fd;
};

int wakeWriteFd = -1;

void WakeListener(void*) {
  char byte = 1;
  ssize_t ignored = write(wakeWriteFd, &byte, 1);
  (void)ignored;
}

void OnSignal(int) {
  WakeListener(nullptr);
}

void InstallSignalHandlers() {
  signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

// Removes a socket file that nobody listens on any more; refuses a live or foreign one.
bool ClearEndpoint(const std::string& path, std::string& error) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    return true;
  }
  if (!S_ISSOCK(info.st_mode)) {
    error = "it exists and is not a socket";
    return false;
  }
  DeviceNativeHandle live = ConnectToSimulator(path.c_str());
  if (live >= 0) {
    CloseDeviceHandle(live);
    error = "another simulator listens there";
    return false;
  }
  if (unlink(path.c_str()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

int Listen(const std::string& path, std::string& error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    error = "the path is too long for a socket";
    return -1;
  }
  if (!ClearEndpoint(path, error)) {
    return -1;
  }
  std::strcpy(address.sun_path, path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, SOMAXCONN) != 0) {
    error = std::strerror(errno);
    if (fd >= 0) {
      close(fd);
    }
    return -1;
  }
  return fd;
}

}  // namespace

int RunServer(const ServeOptions& options, Simulator& simulator) {
  int wakeFds[2];
  if (pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "devsim: %s\n", std::strerror(errno));
    return 1;
  }
  wakeWriteFd = wakeFds[1];
  InstallSignalHandlers();
  std::string error;
  int listenFd = Listen(options.endpoint, error);
  if (listenFd < 0) {
    std::fprintf(stderr, "devsim: cannot listen on %s: %s\n", options.endpoint.c_str(),
                 error.c_str());
    return 1;
  }
  simulator.SetStopListener(WakeListener, nullptr);
  AnnounceReady(options);

  for (;;) {
    pollfd entries[2] = {{listenFd, POLLIN, 0}, {wakeFds[0], POLLIN, 0}};
    int ready = poll(entries, 2, -1);
    if (ready < 0 && errno != EINTR) {
      std::fprintf(stderr, "devsim: %s\n", std::strerror(errno));
      break;
    }
    if (entries[1].revents != 0) {
      break;  // a stop request or a signal
    }
    if (ready > 0 && (entries[0].revents & POLLIN) != 0) {
      int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        continue;
      }
      simulator.Adopt(new SocketLink(fd));
    }
  }
  close(listenFd);
  unlink(options.endpoint.c_str());
  simulator.Shutdown();
  return 0;
}

}  // namespace devsim
