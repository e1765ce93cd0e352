#include "update/machine_guards.h"

#include "platform/trace.h"
#include "text/catalog_keys.h"

namespace {

constexpr const char* AWAKE_REASON = "A firmware update is being written to the GPS receiver.";

}  // namespace

UpdateLockTake MachineGuards::TakeLock() {
  const UpdateLockTake taken = lock.TryTake();
  if (taken == UpdateLockTake::Unsafe) {
    // The refusal tells it where its front-end tells reasons; the window has the trace.
    Trace("the update lock cannot be taken safely (%s); the update is refused",
          lock.Problem().c_str());
  } else if (taken == UpdateLockTake::Taken && lock.Scope() != UpdateLockScope::Computer) {
    const std::string reason = lock.Problem() + "; held instead: " + lock.Name();
    Tell(KEY_LOCK_NARROW, reason,
         "this computer has no update lock for every user and session (" + reason +
             "); another user's or session's update could run at the same time.");
  } else if (!lock.Problem().empty()) {
    Trace("the update lock: %s", lock.Problem().c_str());
  }
  return taken;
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
