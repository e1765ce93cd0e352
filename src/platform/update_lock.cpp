#include <cstdlib>
#include <cstring>

#include "platform/update_lock.h"

namespace {

constexpr std::size_t LONGEST_SUFFIX = 64;

bool AllowedInName(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

}  // namespace

bool UpdateLockSuffix(std::string* suffix, std::string* why) {
  suffix->clear();
  const char* value = std::getenv("OSVANE_UPDATE_LOCK");
  if (value == nullptr || *value == '\0') {
    return true;
  }
  const std::size_t length = std::strlen(value);
  bool allowed = length <= LONGEST_SUFFIX;
  for (std::size_t i = 0; allowed && i < length; ++i) {
    allowed = AllowedInName(value[i]);
  }
  // A name made of dots alone would reach out of the lock's directory.
  allowed = allowed && std::strspn(value, ".") != length;
  if (!allowed) {
    *why =
        "OSVANE_UPDATE_LOCK may hold up to 64 letters, digits, '.', '_' and '-', and not dots "
        "alone, not '" +
        std::string(value) + "'";
    return false;
  }
  *suffix = value;
  return true;
}

const char* UpdateLockScopeName(UpdateLockScope scope) {
  switch (scope) {
    case UpdateLockScope::Computer:
      return "computer";
    case UpdateLockScope::Session:
      return "session";
    case UpdateLockScope::User:
      return "user";
    case UpdateLockScope::None:
      break;
  }
  return nullptr;
}

UpdateLockTake MachineUpdateLock::TryTake() {
  if (Held()) {
    return UpdateLockTake::Taken;
  }
  problem.clear();
  name.clear();
  scope = UpdateLockScope::None;
  std::string suffix;
  // A name that cannot be one never means an update without a lock: the computer's own
  // serves (the command line refuses such a name before it gets here).
  if (!UpdateLockSuffix(&suffix, &problem)) {
    suffix.clear();
  }
  return TakeNamed(suffix);
}
