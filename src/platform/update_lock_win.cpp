#include <windows.h>

#include "platform/update_lock.h"

UpdateLockTake MachineUpdateLock::TakeNamed(const std::string& suffix) {
  // Whoever created the object holds the lock while its handle is open: a mutex that nobody
  // waits on, since ownership of a mutex would bind the lock to the thread that took it.
  const std::string name = "Local\\Osvane.UpdateLock" + (suffix.empty() ? "" : "." + suffix);
  HANDLE object = CreateMutexA(nullptr, FALSE, name.c_str());
  const DWORD error = GetLastError();
  if (object == nullptr) {
    if (error == ERROR_ACCESS_DENIED) {
      return UpdateLockTake::HeldElsewhere;  // made by another account's update in this session
    }
    problem = name + ": system error " + std::to_string(error);
    return UpdateLockTake::Unusable;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(object);
    return UpdateLockTake::HeldElsewhere;
  }
  held = reinterpret_cast<std::intptr_t>(object);
  return UpdateLockTake::Taken;
}

void MachineUpdateLock::Release() {
  if (Held()) {
    CloseHandle(reinterpret_cast<HANDLE>(held));
    held = INVALID_LOCK;
  }
}
