#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/dynamic_library.h"
#include "platform/stay_awake.h"

#if defined(OSVANE_HAVE_SD_BUS)
#include <systemd/sd-bus.h>

namespace {

// How soon a raised stop flag is seen while the bus is waited on.
constexpr int STOP_LOOK_MS = 5;

// Loaded at the first ask, not linked: a run that asks for no inhibitor (an inspect, a probe,
// a refusal) or finds no system bus to ask runs without libsystemd and all it brings in.
constexpr const char* SD_BUS_LIBRARY = "libsystemd.so.0";

// The sd-bus calls the ask makes, resolved once for the process and kept loaded.
struct SdBus {
  decltype(&sd_bus_open_system) openSystem = nullptr;
  decltype(&sd_bus_message_new_method_call) newMethodCall = nullptr;
  decltype(&sd_bus_message_append) append = nullptr;
  decltype(&sd_bus_call_async) callAsync = nullptr;
  decltype(&sd_bus_process) process = nullptr;
  decltype(&sd_bus_is_ready) isReady = nullptr;
  decltype(&sd_bus_get_events) getEvents = nullptr;
  decltype(&sd_bus_get_fd) getFd = nullptr;
  decltype(&sd_bus_message_get_error) getError = nullptr;
  decltype(&sd_bus_message_read) read = nullptr;
  decltype(&sd_bus_slot_unref) slotUnref = nullptr;
  decltype(&sd_bus_message_unref) messageUnref = nullptr;
  decltype(&sd_bus_close_unref) closeUnref = nullptr;
  std::string problem;  // why the calls are missing; empty when all were found
};

template <typename Entry>
bool Resolve(void* library, const char* name, Entry* entry, std::string* problem) {
  if (!FindLibraryEntryAs(library, name, entry) && problem->empty()) {
    const char* text = LibraryFailureText();
    *problem = text != nullptr ? text : std::string(SD_BUS_LIBRARY) + " has no " + name;
  }
  return *entry != nullptr;
}

SdBus LoadSdBus() {
  SdBus bus;
  void* library = dlopen(SD_BUS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* text = dlerror();
    bus.problem = text != nullptr ? text : std::string(SD_BUS_LIBRARY) + " cannot be loaded";
    return bus;
  }
  std::string* problem = &bus.problem;
  const bool found =
      Resolve(library, "sd_bus_open_system", &bus.openSystem, problem) &&
      Resolve(library, "sd_bus_message_new_method_call", &bus.newMethodCall, problem) &&
      Resolve(library, "sd_bus_message_append", &bus.append, problem) &&
      Resolve(library, "sd_bus_call_async", &bus.callAsync, problem) &&
      Resolve(library, "sd_bus_process", &bus.process, problem) &&
      Resolve(library, "sd_bus_is_ready", &bus.isReady, problem) &&
      Resolve(library, "sd_bus_get_events", &bus.getEvents, problem) &&
      Resolve(library, "sd_bus_get_fd", &bus.getFd, problem) &&
      Resolve(library, "sd_bus_message_get_error", &bus.getError, problem) &&
      Resolve(library, "sd_bus_message_read", &bus.read, problem) &&
      Resolve(library, "sd_bus_slot_unref", &bus.slotUnref, problem) &&
      Resolve(library, "sd_bus_message_unref", &bus.messageUnref, problem) &&
      Resolve(library, "sd_bus_close_unref", &bus.closeUnref, problem);
  if (!found) {
    dlclose(library);
  }
  return bus;
}

// Loaded by the first caller, on whichever thread; a library that is missing stays missing.
const SdBus& TheSdBus() {
  static const SdBus bus = LoadSdBus();
  return bus;
}

// The socket of a system bus given as one plain "unix:path=" (or none given: the well-known
// one), so that a machine with no bus there is told so without the library; empty for any
// other address, which only sd-bus reads.
std::string PlainSystemBusSocket() {
  const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  if (address == nullptr) {
    return "/run/dbus/system_bus_socket";
  }
  const std::string prefix = "unix:path=";
  const std::string given = address;
  if (given.compare(0, prefix.size(), prefix) != 0 ||
      given.find_first_of(",;%", prefix.size()) != std::string::npos ||
      given.size() == prefix.size()) {
    return std::string();
  }
  return given.substr(prefix.size());
}

std::string BusProblem(const char* step, int result, const sd_bus_error* error) {
  std::string text = std::string(step) + ": ";
  if (error != nullptr && error->name != nullptr) {
    text += std::string(error->name) +
            (error->message != nullptr ? ": " + std::string(error->message) : "");
  } else {
    text += std::strerror(-result);
  }
  return text;
}

struct Answer {
  const SdBus* bus = nullptr;
  bool arrived = false;
  int fd = -1;
  std::string problem;
};

int TakeAnswer(sd_bus_message* reply, void* userdata, sd_bus_error* /*unused*/) {
  auto* answer = static_cast<Answer*>(userdata);
  answer->arrived = true;
  const sd_bus_error* error = answer->bus->getError(reply);
  if (error != nullptr) {
    answer->problem = BusProblem("the login manager did not grant a sleep inhibitor", 0, error);
    return 0;
  }
  int lent = -1;
  const int result = answer->bus->read(reply, "h", &lent);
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
void AwaitAnswer(const SdBus& sd, sd_bus* bus, Answer* answer, std::uint64_t deadline,
                 const std::atomic<bool>* stop) {
  while (!answer->arrived) {
    const int processed = sd.process(bus, nullptr);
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
      answer->problem = sd.isReady(bus) > 0 ? "the login manager did not answer within "
                                            : "the system bus did not answer within ";
      answer->problem += std::to_string(StayAwake::ASK_DEADLINE_MS) + " ms";
      return;
    }
    const int events = sd.getEvents(bus);
    if (events < 0) {
      answer->problem = BusProblem("the system bus cannot be reached", events, nullptr);
      return;
    }
    pollfd watched{sd.getFd(bus), static_cast<short>(events), 0};
    const std::uint64_t left = deadline - now;
    ::poll(&watched, 1, left < STOP_LOOK_MS ? static_cast<int>(left) : STOP_LOOK_MS);
  }
}

// The login manager's descriptor of a "sleep" inhibitor, duplicated for us; -1 with `problem`.
int TakeInhibitor(const char* why, const std::atomic<bool>* stop, std::string* problem) {
  const std::uint64_t deadline = MonotonicMilliseconds() + StayAwake::ASK_DEADLINE_MS;
  const std::string plainSocket = PlainSystemBusSocket();
  struct stat found {};
  if (!plainSocket.empty() && ::lstat(plainSocket.c_str(), &found) != 0 && errno == ENOENT) {
    // As sd-bus would say it, had it been loaded to find that out.
    *problem = BusProblem("the system bus cannot be reached", -ENOENT, nullptr);
    return -1;
  }
  const SdBus& sd = TheSdBus();
  if (!sd.problem.empty()) {
    // Told as a bus that cannot be reached: without the library there is none for us.
    *problem = "the system bus cannot be reached: " + sd.problem;
    return -1;
  }
  sd_bus* bus = nullptr;
  // Connects without waiting for the handshake, which AwaitAnswer serves.
  int result = sd.openSystem(&bus);
  if (result < 0) {
    *problem = BusProblem("the system bus cannot be reached", result, nullptr);
    return -1;
  }
  sd_bus_message* call = nullptr;
  sd_bus_slot* slot = nullptr;
  Answer answer;
  answer.bus = &sd;
  result = sd.newMethodCall(bus, &call, "org.freedesktop.login1", "/org/freedesktop/login1",
                            "org.freedesktop.login1.Manager", "Inhibit");
  if (result >= 0) {
    result = sd.append(call, "ssss", "sleep", "Osvane", why, "block");
  }
  if (result >= 0) {
    result = sd.callAsync(bus, &slot, call, TakeAnswer, &answer,
                          std::uint64_t{StayAwake::ASK_DEADLINE_MS} * 1000u);
  }
  if (result < 0) {
    answer.problem = BusProblem("the login manager cannot be asked", result, nullptr);
  } else {
    AwaitAnswer(sd, bus, &answer, deadline, stop);
  }
  sd.slotUnref(slot);
  sd.messageUnref(call);
  // Not flushed: a flush waits for a handshake that may never come.
  sd.closeUnref(bus);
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
