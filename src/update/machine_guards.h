// The update guards over the machine's own services: the update lock and the stay-awake.
#ifndef OSVANE_UPDATE_MACHINE_GUARDS_H
#define OSVANE_UPDATE_MACHINE_GUARDS_H

#include <atomic>
#include <functional>
#include <string>
#include <utility>

#include "platform/stay_awake.h"
#include "platform/update_lock.h"
#include "update/update_guards.h"

// A guard that could not be had while the update goes on without it: the catalog key that says
// so, the system's reason, and the whole of it in one line for the trace.
struct GuardShortfall {
  const char* key;
  std::string reason;
  std::string line;
};
using GuardNotice = std::function<void(const GuardShortfall& shortfall)>;

class MachineGuards : public UpdateGuards {
 public:
  // `notice` may be null: the trace still has every such line. `stop` (may be null) ends the
  // wait for the stay-awake's answer.
  explicit MachineGuards(GuardNotice notice = nullptr, const std::atomic<bool>* stop = nullptr)
      : notice(std::move(notice)), stop(stop) {}

  UpdateLockTake TakeLock() override;
  std::string LockProblem() const override { return lock.Problem(); }
  // The scope of the lock the last take had: None unless it was taken.
  UpdateLockScope LockScope() const { return lock.Scope(); }
  void ReleaseLock() override { lock.Release(); }
  void AskAwake() override;
  void HoldAwake() override;
  void ReleaseAwake() override { awake.End(); }

 private:
  void Tell(const char* key, const std::string& reason, const std::string& line);
  void TellNotAwake();

  GuardNotice notice;
  const std::atomic<bool>* stop;
  MachineUpdateLock lock;
  StayAwake awake;
};

#endif
