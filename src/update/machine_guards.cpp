#include "update/machine_guards.h"

#include "platform/trace.h"
#include "text/catalog_keys.h"

namespace {

constexpr const char* AWAKE_REASON = "A firmware update is being written to the GPS receiver.";

}  // namespace

bool MachineGuards::TakeLock() {
  const UpdateLockTake taken = lock.TryTake();
  if (taken == UpdateLockTake::HeldElsewhere) {
    return false;
  }
  if (taken == UpdateLockTake::Unusable) {
    // Refusing would stop every update for a fault of the lock's place alone.
    Tell(KEY_LOCK_UNUSABLE, lock.Problem(),
         "the update lock cannot be used (" + lock.Problem() +
             "); this update goes on, but another one could run at the same time.");
  } else if (!lock.Problem().empty()) {
    Trace("the update lock's first place cannot be used (%s); another place served",
          lock.Problem().c_str());
  }
  return true;
}

void MachineGuards::AskAwake() {
  if (!awake.Ask(AWAKE_REASON, stop) &&
      (stop == nullptr || !stop->load(std::memory_order_acquire))) {
    TellNotAwake();
  }
}

void MachineGuards::HoldAwake() {
  if (!awake.HoldOnThisThread()) {
    TellNotAwake();
  }
}

void MachineGuards::TellNotAwake() {
  Tell(KEY_MAY_SLEEP, awake.Problem(),
       "the computer may go to sleep during this update: " + awake.Problem() + ".");
}

void MachineGuards::Tell(const char* key, const std::string& reason, const std::string& line) {
  // A front-end that tells it has its own line; the window has the trace alone.
  if (notice != nullptr) {
    notice(GuardShortfall{key, reason, line});
  } else {
    Trace("%s", line.c_str());
  }
}
