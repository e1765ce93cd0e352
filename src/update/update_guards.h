// What keeps updates apart and the computer awake, as the update command and the transfer
// worker see it; tests put a recorder in its place.
#ifndef OSVANE_UPDATE_UPDATE_GUARDS_H
#define OSVANE_UPDATE_UPDATE_GUARDS_H

#include <string>

#include "platform/update_lock.h"

class UpdateGuards {
 public:
  virtual ~UpdateGuards() = default;

  // The machine's update lock, taken just before the device pipe is opened, without waiting.
  // Anything but Taken refuses the update: HeldElsewhere while another update holds it,
  // Unsafe when it cannot be taken safely. LockProblem() says why, and who holds it where
  // that is known; empty where there is nothing to say.
  virtual UpdateLockTake TakeLock() = 0;
  virtual std::string LockProblem() const { return std::string(); }
  // After the worker's end steps, or by the command on a way out before the worker runs; on
  // any thread. Harmless when it is not held.
  virtual void ReleaseLock() = 0;
  // By the command once the lock is taken, before the device pipe is opened: asks for what
  // another program grants to keep the computer awake. Bounded in time and ended by a stop;
  // never refuses the update.
  virtual void AskAwake() = 0;
  // On the worker's own thread, from its start until its end steps are done.
  virtual void HoldAwake() = 0;
  // Ends both the above; on the worker's thread, or by the command on a way out before the
  // worker runs. Harmless when nothing is held.
  virtual void ReleaseAwake() = 0;
};

#endif
