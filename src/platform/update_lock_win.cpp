#include <windows.h>

#include "platform/update_lock.h"

namespace {

// What every holder and every interactive user may do with the object: open it, wait on it
// and release a take of it, and read who may; not change its descriptor, owner or name.
constexpr DWORD LOCK_ACCESS = SYNCHRONIZE | MUTEX_MODIFY_STATE | READ_CONTROL;

// A security descriptor granting LOCK_ACCESS alone to interactive users, to the system and to
// the object's owner (OWNER RIGHTS takes away the owner's implicit right to change it).
class LockSecurity {
 public:
  LockSecurity() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    SID_IDENTIFIER_AUTHORITY creator = SECURITY_CREATOR_SID_AUTHORITY;
    ready =
        AllocateAndInitializeSid(&nt, 1, SECURITY_INTERACTIVE_RID, 0, 0, 0, 0, 0, 0, 0, &sids[0]) &&
        AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0,
                                 &sids[1]) &&
        AllocateAndInitializeSid(&creator, 1, SECURITY_CREATOR_OWNER_RIGHTS_RID, 0, 0, 0, 0, 0, 0,
                                 0, &sids[2]);
    DWORD size = sizeof(ACL);
    for (PSID sid : sids) {
      size += ready ? sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid) : 0;
    }
    acl = ready ? static_cast<ACL*>(LocalAlloc(LPTR, size)) : nullptr;
    ready = acl != nullptr && InitializeAcl(acl, size, ACL_REVISION);
    for (PSID sid : sids) {
      ready = ready && AddAccessAllowedAce(acl, ACL_REVISION, LOCK_ACCESS, sid);
    }
    ready = ready && InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
            SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = &descriptor;
    attributes.bInheritHandle = FALSE;
  }
  ~LockSecurity() {
    LocalFree(acl);
    for (PSID sid : sids) {
      if (sid != nullptr) {
        FreeSid(sid);
      }
    }
  }
  LockSecurity(const LockSecurity&) = delete;
  LockSecurity& operator=(const LockSecurity&) = delete;

  // Null when it could not be built: the system's default then.
  SECURITY_ATTRIBUTES* Attributes() { return ready ? &attributes : nullptr; }

 private:
  PSID sids[3] = {nullptr, nullptr, nullptr};
  ACL* acl = nullptr;
  SECURITY_DESCRIPTOR descriptor{};
  SECURITY_ATTRIBUTES attributes{};
  bool ready = false;
};

}  // namespace

UpdateLockTake MachineUpdateLock::TakeNamed(const std::string& suffix) {
  // Whoever created the object holds the lock while its handle is open: a mutex that nobody
  // waits on, since ownership of a mutex would bind the lock to the thread that took it.
  const std::string name = "Osvane.UpdateLock" + (suffix.empty() ? "" : "." + suffix);
  LockSecurity security;
  for (const char* space : {"Global\\", "Local\\"}) {
    const std::string full = space + name;
    HANDLE object = CreateMutexExA(security.Attributes(), full.c_str(), 0, LOCK_ACCESS);
    const DWORD error = GetLastError();
    if (object != nullptr) {
      if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(object);
        return UpdateLockTake::HeldElsewhere;
      }
      held = reinterpret_cast<std::intptr_t>(object);
      return UpdateLockTake::Taken;
    }
    if (error == ERROR_ACCESS_DENIED) {
      // Made by an account whose object we may not open, or a namespace we may not create in:
      // only the latter is a place that cannot be had.
      HANDLE existing = OpenMutexA(SYNCHRONIZE, FALSE, full.c_str());
      const DWORD openError = GetLastError();
      if (existing != nullptr || openError != ERROR_FILE_NOT_FOUND) {
        if (existing != nullptr) {
          CloseHandle(existing);
        }
        return UpdateLockTake::HeldElsewhere;
      }
    }
    problem += (problem.empty() ? "" : "; ") + full + ": system error " + std::to_string(error);
  }
  return UpdateLockTake::Unusable;
}

void MachineUpdateLock::Release() {
  if (Held()) {
    CloseHandle(reinterpret_cast<HANDLE>(held));
    held = INVALID_LOCK;
  }
}
