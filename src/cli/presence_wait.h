// Waiting for the receiver to come or to go, with its status shown as it changes.
#ifndef OSVANE_CLI_PRESENCE_WAIT_H
#define OSVANE_CLI_PRESENCE_WAIT_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "device/presence_check.h"

// "[1024] ..." or "[1025] ...": the receiver's status line.
std::string PresenceLine(bool present);

// The status lines, as probe gives them, each only when the status differs from the one shown
// last; none at all when quiet.
class PresenceLines {
 public:
  explicit PresenceLines(bool quiet, std::FILE* out = stdout) : quiet(quiet), out(out) {}
  void Show(Presence presence);

 private:
  bool quiet;
  std::FILE* out;
  bool shown = false;
  Presence last = Presence::LibraryMissing;
};

// A --wait limit in milliseconds of the monotonic clock.
inline std::uint64_t WaitMilliseconds(double seconds) {
  return static_cast<std::uint64_t>(seconds * 1000.0);
}

// No deadline for WaitWhile.
constexpr std::uint64_t NO_DEADLINE = UINT64_MAX;

// Shows `seen`, then looks again and again while the status is `whileThis`, until it changes,
// the monotonic clock reaches `deadlineMs` or `stop` is raised; returns what the last look saw.
Presence WaitWhile(DeviceAccess& device, Presence seen, Presence whileThis,
                   std::uint64_t deadlineMs, const std::atomic<bool>& stop, PresenceLines& display);

#endif
