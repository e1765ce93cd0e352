// The machine's one update lock: only one update runs at a time on this computer, whichever
// program, user or session runs it. It is taken on one thread and may be given up on another,
// and the system drops it when its holder dies, so a crashed update never blocks the next one.
//
// Linux: a Unix socket bound to a name in the abstract namespace, "@osvane-update": no file,
// so nobody can plant one, change its mode or delete it, and the kernel frees the name when
// the holder's socket closes. Windows: the existence of a named object in Global\, which every
// session shares; every interactive user may open it and wait on it, nobody may change it; the
// system closes a dead process's handle and the object goes with it.
//
// A lock of the computer that is there but cannot be taken safely (a Global\ name that cannot
// be opened, or is another kind of object; a socket the system refuses) refuses the update.
// Only a system that has no place for the computer's lock at all gives a narrower one: the
// session's Local\ on Windows, the user's own file in /tmp elsewhere, the same one whatever the
// environment says.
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
  Unsafe,         // it cannot be taken safely: see Problem(); no update may run
};

// Which lock a take had: the computer's, or, where the computer has none, a narrower one.
enum class UpdateLockScope {
  None,      // none taken
  Computer,  // every user and session of this computer
  Session,   // this session's alone (Windows, without Global\)
  User,      // this user's alone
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
  // The scope of the last take, None unless it gave Taken; kept after Release.
  UpdateLockScope Scope() const { return scope; }
  // Its name, as the system shows it ("@osvane-update", "Global\Osvane.UpdateLock", a path).
  const std::string& Name() const { return name; }
  // After Unsafe: what lock was looked at, what the system said, and who owns what stands in
  // its place where that is known, in words. After HeldElsewhere: who holds it, where that is
  // known. After Taken with a narrower scope: why the computer has no lock. Also set when the
  // name from OSVANE_UPDATE_LOCK was refused.
  const std::string& Problem() const { return problem; }

 private:
  // The platform's half: takes the lock of that name suffix (empty for the default one).
  UpdateLockTake TakeNamed(const std::string& suffix);

  static constexpr std::intptr_t INVALID_LOCK = -1;
  std::intptr_t held = INVALID_LOCK;  // the socket's or file's descriptor, or the object's handle
  UpdateLockScope scope = UpdateLockScope::None;
  std::string name;
  std::string problem;
};

// "computer", "session", "user", or nullptr for None: the record's words.
const char* UpdateLockScopeName(UpdateLockScope scope);

// The lock's own name from OSVANE_UPDATE_LOCK: empty for none. False, with `why`, when the
// variable holds what cannot be part of a name.
bool UpdateLockSuffix(std::string* suffix, std::string* why);

#endif
