#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/stay_awake.h"

#if defined(OSVANE_HAVE_SD_BUS)
#include <systemd/sd-bus.h>

namespace {

// A login manager that does not answer within this holds up the transfer no longer.
constexpr std::uint64_t INHIBIT_TIMEOUT_USEC = 2000000;

std::string BusProblem(const char* step, int result, const sd_bus_error* error) {
  std::string text = std::string(step) + ": ";
  if (error != nullptr && sd_bus_error_is_set(error)) {
    text += std::string(error->name) +
            (error->message != nullptr ? ": " + std::string(error->message) : "");
  } else {
    text += std::strerror(-result);
  }
  return text;
}

// The login manager's descriptor of a "sleep" inhibitor, duplicated for us; -1 with `problem`.
int TakeInhibitor(const char* why, std::string* problem) {
  sd_bus* bus = nullptr;
  int result = sd_bus_open_system(&bus);
  if (result < 0) {
    *problem = BusProblem("the system bus cannot be reached", result, nullptr);
    return -1;
  }
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int fd = -1;
  result = sd_bus_message_new_method_call(bus, &call, "org.freedesktop.login1",
                                          "/org/freedesktop/login1",
                                          "org.freedesktop.login1.Manager", "Inhibit");
  if (result >= 0) {
    result = sd_bus_message_append(call, "ssss", "sleep", "Osvane", why, "block");
  }
  if (result >= 0) {
    result = sd_bus_call(bus, call, INHIBIT_TIMEOUT_USEC, &error, &reply);
  }
  if (result < 0) {
    *problem = BusProblem("the login manager did not grant a sleep inhibitor", result, &error);
  } else {
    int lent = -1;
    result = sd_bus_message_read(reply, "h", &lent);
    // The reply owns its descriptor and closes it with the reply.
    fd = result < 0 ? -1 : ::fcntl(lent, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) {
      *problem = BusProblem("the login manager's answer holds no descriptor",
                            result < 0 ? result : -errno, nullptr);
    }
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  sd_bus_flush_close_unref(bus);
  return fd;
}

}  // namespace

bool StayAwake::Begin(const char* why) {
  if (held) {
    return true;
  }
  problem.clear();
  inhibitor = TakeInhibitor(why, &problem);
  held = inhibitor >= 0;
  return held;
}

#else

bool StayAwake::Begin(const char* /*why*/) {
  problem = "this build cannot ask the login manager (it was made without libsystemd)";
  return false;
}

#endif

void StayAwake::End() {
  if (inhibitor >= 0) {
    // The inhibitor lasts as long as some descriptor of it is open.
    ::close(inhibitor);
    inhibitor = -1;
  }
  held = false;
}
