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

struct Attempt {
  UpdateLockTake take = UpdateLockTake::Unsafe;
  bool exists = true;  // false: the namespace takes no object of this process's
  HANDLE object = nullptr;
  std::string problem;
};

std::string ErrorText(DWORD error) {
  return "system error " + std::to_string(error);
}

// Whoever created the object holds the lock while its handle is open: a mutex that nobody
// waits on, since ownership of a mutex would bind the lock to the thread that took it. An
// object of that name that this user may not open, or that is no mutex, is no lock of ours
// and no free place either.
Attempt CreateLock(LockSecurity& security, const std::string& full) {
  Attempt attempt;
  // An object that went between the two calls below is looked for once more.
  for (int turn = 0; turn < 2; ++turn) {
    HANDLE object = CreateMutexExA(security.Attributes(), full.c_str(), 0, LOCK_ACCESS);
    const DWORD error = GetLastError();
    if (object != nullptr) {
      if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(object);
        attempt.take = UpdateLockTake::HeldElsewhere;
      } else {
        attempt.take = UpdateLockTake::Taken;
        attempt.object = object;
      }
      return attempt;
    }
    if (error == ERROR_INVALID_HANDLE) {
      attempt.problem = full + ": the name is another kind of object's (" + ErrorText(error) +
                        "); end the program that made it, then update again";
      return attempt;
    }
    if (error != ERROR_ACCESS_DENIED) {
      attempt.problem = full + ": " + ErrorText(error);
      return attempt;
    }
    // Made by an account whose object we may not open, or a namespace we may not create in.
    HANDLE existing = OpenMutexA(SYNCHRONIZE, FALSE, full.c_str());
    const DWORD openError = GetLastError();
    if (existing != nullptr) {
      // A mutex that every update may wait on: another one's lock.
      CloseHandle(existing);
      attempt.take = UpdateLockTake::HeldElsewhere;
      return attempt;
    }
    if (openError != ERROR_FILE_NOT_FOUND) {
      attempt.problem = full + ": there, but this user may not open it (" + ErrorText(openError) +
                        "); end the program of another user that made it, then update again";
      return attempt;
    }
    attempt.exists = false;
    attempt.problem = full + ": cannot be made here (" + ErrorText(error) + ")";
  }
  return attempt;
}

}  // namespace

UpdateLockTake MachineUpdateLock::TakeNamed(const std::string& suffix) {
  const std::string base = "Osvane.UpdateLock" + (suffix.empty() ? "" : "." + suffix);
  auto note = [this](const std::string& what) {
    if (!what.empty()) {
      problem += (problem.empty() ? "" : "; ") + what;
    }
  };
  LockSecurity security;
  name = "Global\\" + base;
  scope = UpdateLockScope::Computer;
  Attempt attempt = CreateLock(security, name);
  if (!attempt.exists) {
    // Only where no object can be made in Global\ at all: this session's updates keep apart.
    note(attempt.problem);
    name = "Local\\" + base;
    scope = UpdateLockScope::Session;
    attempt = CreateLock(security, name);
  }
  if (attempt.take != UpdateLockTake::Taken) {
    note(attempt.problem);
    scope = UpdateLockScope::None;
    return attempt.take;  // Unsafe also where neither namespace takes it
  }
  held = reinterpret_cast<std::intptr_t>(attempt.object);
  return UpdateLockTake::Taken;
}

void MachineUpdateLock::Release() {
  if (Held()) {
    CloseHandle(reinterpret_cast<HANDLE>(held));
    held = INVALID_LOCK;
  }
}
