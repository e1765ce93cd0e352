// The wait of an append for its file's lock, the same on every system: each half of the file
// service says how one attempt at the lock went, this says how long to go on trying.
#ifndef OSVANE_PLATFORM_APPEND_LOCK_WAIT_H
#define OSVANE_PLATFORM_APPEND_LOCK_WAIT_H

#include <cstdint>

#include "platform/file_io.h"
#include "platform/pause.h"

// How one attempt at a file's lock went.
enum class LockAttempt {
  Taken,       // the lock is ours
  Held,        // another program holds it
  Unlockable,  // the file system has no such locks: the file is written unlocked, as ever
};

// Calls `attempt` (a LockAttempt()) every 10 ms until it takes the lock or finds that there is
// none to take (Appended; `*locked` says whether the lock was taken), `wait.lockWaitMs` have
// gone by (LockHeld) or `wait.stop` is raised (Stopped).
template <typename Attempt>
AppendEnd AwaitAppendLock(const AppendWait& wait, Attempt attempt, bool* locked) {
  constexpr std::uint32_t STEP_MS = 10;
  for (std::uint64_t waitedMs = 0;; waitedMs += STEP_MS) {
    switch (attempt()) {
      case LockAttempt::Taken:
        *locked = true;
        return AppendEnd::Appended;
      case LockAttempt::Unlockable:
        return AppendEnd::Appended;
      case LockAttempt::Held:
        break;
    }
    if (wait.stop != nullptr && wait.stop->load(std::memory_order_acquire)) {
      return AppendEnd::Stopped;
    }
    if (waitedMs >= wait.lockWaitMs) {
      return AppendEnd::LockHeld;
    }
    PauseMilliseconds(STEP_MS);
  }
}

#endif
