#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/update_lock.h"

namespace {

std::string SystemText(int code) {
  return std::string(std::strerror(code)) + " (system error " + std::to_string(code) + ")";
}

struct Place {
  int fd = -1;
  bool heldElsewhere = false;
  std::string problem;  // empty when it served
};

// Opens and locks `path` without following a link, and only when it is a regular file of
// ours: in /tmp anyone may have put something there first.
Place LockAt(const std::string& path) {
  Place place;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    place.problem = path + ": " + SystemText(errno);
    return place;
  }
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    place.problem = path + ": " + SystemText(errno);
  } else if (!S_ISREG(status.st_mode)) {
    place.problem = path + ": not a regular file";
  } else if (status.st_uid != ::geteuid()) {
    place.problem = path + ": owned by another user";
  }
  if (!place.problem.empty()) {
    ::close(fd);
    return place;
  }
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int code = errno;
    ::close(fd);
    if (code == EWOULDBLOCK) {
      place.heldElsewhere = true;
    } else {
      place.problem = path + ": " + SystemText(code);
    }
    return place;
  }
  place.fd = fd;
  return place;
}

}  // namespace

UpdateLockTake MachineUpdateLock::TakeNamed(const std::string& suffix) {
  const std::string name = suffix.empty() ? std::string() : "." + suffix;
  // The user's runtime directory first; it is theirs alone and goes at log-out.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    const Place place = LockAt(std::string(runtime) + "/osvane-update" + name + ".lock");
    if (place.heldElsewhere) {
      return UpdateLockTake::HeldElsewhere;
    }
    if (place.fd >= 0) {
      held = place.fd;
      return UpdateLockTake::Taken;
    }
    problem = place.problem;
  } else {
    problem = "XDG_RUNTIME_DIR is not set to a full path";
  }
  const Place fallback =
      LockAt("/tmp/osvane-update-" + std::to_string(::geteuid()) + name + ".lock");
  if (fallback.heldElsewhere) {
    return UpdateLockTake::HeldElsewhere;
  }
  if (fallback.fd >= 0) {
    held = fallback.fd;
    return UpdateLockTake::Taken;
  }
  problem += "; " + fallback.problem;
  return UpdateLockTake::Unusable;
}

void MachineUpdateLock::Release() {
  if (Held()) {
    // Closing the descriptor drops the lock; the file stays, for the next taker to lock.
    ::close(static_cast<int>(held));
    held = INVALID_LOCK;
  }
}
