#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/console.h"
#include "platform/stay_awake.h"

#if defined(OSVANE_HAVE_SD_BUS)
#include <systemd/sd-bus.h>

namespace {

// How soon a raised stop flag is seen while the bus is waited on.
constexpr int STOP_LOOK_MS = 5;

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

struct Answer {
  bool arrived = false;
  int fd = -1;
  std::string problem;
};

int TakeAnswer(sd_bus_message* reply, void* userdata, sd_bus_error* /*unused*/) {
  auto* answer = static_cast<Answer*>(userdata);
  answer->arrived = true;
  const sd_bus_error* error = sd_bus_message_get_error(reply);
  if (error != nullptr) {
    answer->problem = BusProblem("the login manager did not grant a sleep inhibitor", 0, error);
    return 0;
  }
  int lent = -1;
  const int result = sd_bus_message_read(reply, "h", &lent);
  // The reply owns its descriptor and closes it with the reply.
  answer->fd = result < 0 ? -1 : ::fcntl(lent, F_DUPFD_CLOEXEC, 3);
  if (answer->fd < 0) {
    answer->problem = BusProblem("the login manager's answer holds no descriptor",
                                 result < 0 ? result : -errno, nullptr);
  }
  return 0;
}

// Serves the bus until the answer is in, the deadline passes or the stop rises: sd_bus_call
// would first wait for the connection's handshake with no limit of ours.
void AwaitAnswer(sd_bus* bus, Answer* answer, std::uint64_t deadline,
                 const std::atomic<bool>* stop) {
  while (!answer->arrived) {
    const int processed = sd_bus_process(bus, nullptr);
    if (processed < 0) {
      answer->problem = BusProblem("the system bus cannot be reached", processed, nullptr);
      return;
    }
    if (processed > 0) {
      continue;
    }
    if (stop != nullptr && stop->load(std::memory_order_acquire)) {
      answer->problem = "stopped while the login manager was asked";
      return;
    }
    const std::uint64_t now = MonotonicMilliseconds();
    if (now >= deadline) {
      answer->problem = sd_bus_is_ready(bus) > 0 ? "the login manager did not answer within "
                                                 : "the system bus did not answer within ";
      answer->problem += std::to_string(StayAwake::ASK_DEADLINE_MS) + " ms";
      return;
    }
    const int events = sd_bus_get_events(bus);
    if (events < 0) {
      answer->problem = BusProblem("the system bus cannot be reached", events, nullptr);
      return;
    }
    pollfd watched{sd_bus_get_fd(bus), static_cast<short>(events), 0};
    const std::uint64_t left = deadline - now;
    ::poll(&watched, 1, left < STOP_LOOK_MS ? static_cast<int>(left) : STOP_LOOK_MS);
  }
}

// The login manager's descriptor of a "sleep" inhibitor, duplicated for us; -1 with `problem`.
int TakeInhibitor(const char* why, const std::atomic<bool>* stop, std::string* problem) {
  const std::uint64_t deadline = MonotonicMilliseconds() + StayAwake::ASK_DEADLINE_MS;
  sd_bus* bus = nullptr;
  // Connects without waiting for the handshake, which AwaitAnswer serves.
  int result = sd_bus_open_system(&bus);
  if (result < 0) {
    *problem = BusProblem("the system bus cannot be reached", result, nullptr);
    return -1;
  }
  sd_bus_message* call = nullptr;
  sd_bus_slot* slot = nullptr;
  Answer answer;
  result = sd_bus_message_new_method_call(bus, &call, "org.freedesktop.login1",
                                          "/org/freedesktop/login1",
                                          "org.freedesktop.login1.Manager", "Inhibit");
  if (result >= 0) {
    result = sd_bus_message_append(call, "ssss", "sleep", "Osvane", why, "block");
  }
  if (result >= 0) {
    result = sd_bus_call_async(bus, &slot, call, TakeAnswer, &answer,
                               std::uint64_t{StayAwake::ASK_DEADLINE_MS} * 1000u);
  }
  if (result < 0) {
    answer.problem = BusProblem("the login manager cannot be asked", result, nullptr);
  } else {
    AwaitAnswer(bus, &answer, deadline, stop);
  }
  sd_bus_slot_unref(slot);
  sd_bus_message_unref(call);
  // Not flushed: a flush waits for a handshake that may never come.
  sd_bus_close_unref(bus);
  if (answer.fd < 0) {
    *problem = answer.problem;
  }
  return answer.fd;
}

}  // namespace

bool StayAwake::Ask(const char* why, const std::atomic<bool>* stop) {
  if (held) {
    return true;
  }
  problem.clear();
  inhibitor = TakeInhibitor(why, stop, &problem);
  held = inhibitor >= 0;
  return held;
}

#else

bool StayAwake::Ask(const char* /*why*/, const std::atomic<bool>* /*stop*/) {
  problem = "this build cannot ask the login manager (it was made without libsystemd)";
  return false;
}

#endif

bool StayAwake::HoldOnThisThread() {
  return true;  // the login manager's inhibitor holds for the whole process
}

void StayAwake::End() {
  if (inhibitor >= 0) {
    // The inhibitor lasts as long as some descriptor of it is open.
    ::close(inhibitor);
    inhibitor = -1;
  }
  held = false;
}
