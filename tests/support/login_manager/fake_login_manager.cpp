// A stand-in for the login manager on a private bus: it answers Inhibit with one end of a
// pipe, as the real one does, and writes to its log when it was asked and when the caller has
// closed every copy of that end, which is when the real one would let the computer sleep.
//
//   fake_login_manager LOG       (the bus from DBUS_SYSTEM_BUS_ADDRESS)
#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::FILE* logFile = nullptr;
std::vector<int> heldEnds;  // our read ends of the inhibitors handed out

int Inhibit(sd_bus_message* call, void*, sd_bus_error* error) {
  const char* what = nullptr;
  const char* who = nullptr;
  const char* why = nullptr;
  const char* mode = nullptr;
  int result = sd_bus_message_read(call, "ssss", &what, &who, &why, &mode);
  if (result < 0) {
    return result;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return sd_bus_error_set_errno(error, errno);
  }
  result = sd_bus_reply_method_return(call, "h", ends[1]);
  close(ends[1]);  // the reply carried a copy; the caller's is now the only one
  if (result < 0) {
    close(ends[0]);
    return result;
  }
  heldEnds.push_back(ends[0]);
  std::fprintf(logFile, "inhibit what=%s who=%s mode=%s why=%s\n", what, who, mode, why);
  std::fflush(logFile);
  return 1;
}

const sd_bus_vtable MANAGER[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ssss", "h", Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fake_login_manager LOG\n");
    return 2;
  }
  logFile = std::fopen(argv[1], "a");
  sd_bus* bus = nullptr;
  if (logFile == nullptr || sd_bus_open_system(&bus) < 0 ||
      sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/login1",
                               "org.freedesktop.login1.Manager", MANAGER, nullptr) < 0 ||
      sd_bus_request_name(bus, "org.freedesktop.login1", 0) < 0) {
    std::fprintf(stderr, "fake_login_manager: cannot serve on the bus\n");
    return 1;
  }
  std::fprintf(logFile, "ready\n");
  std::fflush(logFile);
  for (;;) {
    int processed = sd_bus_process(bus, nullptr);
    if (processed < 0) {
      break;  // the bus went away
    }
    if (processed > 0) {
      continue;
    }
    std::vector<pollfd> watched = {
        {sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0}};
    for (int end : heldEnds) {
      watched.push_back({end, POLLIN, 0});
    }
    if (poll(watched.data(), watched.size(), 1000) < 0 && errno != EINTR) {
      break;
    }
    for (std::size_t i = 1; i < watched.size(); ++i) {
      if (watched[i].revents & (POLLHUP | POLLIN)) {
        std::fprintf(logFile, "released\n");
        std::fflush(logFile);
        close(watched[i].fd);
        heldEnds.erase(heldEnds.begin() + static_cast<long>(i - 1));
        break;
      }
    }
  }
  sd_bus_flush_close_unref(bus);
  return 0;
}
