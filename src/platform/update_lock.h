// The machine's one update lock: only one update runs at a time on this computer, whichever
// program runs it. It is taken on one thread and may be given up on another, and the system
// drops it when its holder dies, so a crashed update never blocks the next one.
//
// Windows: the existence of a named object in Global\, which every session shares, or in the
// session's Local\ only where Global\ cannot be had; every interactive user may open it and
// wait on it, nobody may change it; the system closes a dead process's handle and the object
// goes with it. Elsewhere: flock on a file in /run/lock that every user may open, or, where that
// cannot be used, on the user's own file in $XDG_RUNTIME_DIR or else in /tmp.
//
// OSVANE_UPDATE_LOCK=NAME (letters, digits, '.', '_', '-') gives the lock a name of its own,
// so that test runs side by side keep apart; a value that cannot be a name gives the default.
#ifndef OSVANE_PLATFORM_UPDATE_LOCK_H
#define OSVANE_PLATFORM_UPDATE_LOCK_H

#include <cstdint>
#include <string>

enum class UpdateLockTake {
  Taken,          // ours until Release
  HeldElsewhere,  // another update holds it
  Unusable,       // no place for it could be used: see Problem()
};

class MachineUpdateLock {
 public:
  MachineUpdateLock() = default;
  ~MachineUpdateLock() { Release(); }
  MachineUpdateLock(const MachineUpdateLock&) = delete;
  MachineUpdateLock& operator=(const MachineUpdateLock&) = delete;

  // Never waits. Taking it again while it is held gives Taken at once.
  UpdateLockTake TryTake();
  // Harmless when it is not held.
  void Release();
  bool Held() const { return held != INVALID_LOCK; }
  // After Unusable: where the lock was looked for and what the system said, in words. Also
  // set when a first place (or the name) failed and the next one served.
  const std::string& Problem() const { return problem; }

 private:
  // The platform's half: takes the lock of that name suffix (empty for the default one).
  UpdateLockTake TakeNamed(const std::string& suffix);

  static constexpr std::intptr_t INVALID_LOCK = -1;
  std::intptr_t held = INVALID_LOCK;  // the file descriptor, or the object's handle
  std::string problem;
};

// The lock's own name from OSVANE_UPDATE_LOCK: empty for none. False, with `why`, when the
// variable holds what cannot be part of a name.
bool UpdateLockSuffix(std::string* suffix, std::string* why);

#endif
