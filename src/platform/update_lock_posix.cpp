#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/update_lock.h"

namespace {

// Every user's and every session's updates meet here.
constexpr const char* SHARED_DIRECTORY = "/run/lock";

std::string SystemText(int code) {
  return std::string(std::strerror(code)) + " (system error " + std::to_string(code) + ")";
}

struct Place {
  int fd = -1;
  bool heldElsewhere = false;
  std::string problem;  // empty when it served
};

int OpenRetrying(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Locks what `fd` opened at `path` when it is one regular file with no other name (and, with
// `ownerOnly`, one of ours); closes it otherwise.
Place LockOpened(int fd, const std::string& path, bool ownerOnly) {
  Place place;
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    place.problem = path + ": " + SystemText(errno);
  } else if (!S_ISREG(status.st_mode)) {
    place.problem = path + ": not a regular file";
  } else if (status.st_nlink != 1) {
    place.problem = path + ": a file with more than one link";
  } else if (ownerOnly && status.st_uid != ::geteuid()) {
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

// The lock in the shared directory, whoever made its file. It is opened for reading alone and
// never written, changed or followed as a link; only a file made here and now is given its mode.
Place LockShared(const std::string& path) {
  constexpr int FLAGS = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = -1;
  // Made, or found made meanwhile by another taker: no more than a few turns.
  for (int turn = 0; fd < 0 && turn < 3; ++turn) {
    fd = OpenRetrying(path, FLAGS, 0);
    if (fd >= 0 || errno != ENOENT) {
      break;
    }
    fd = OpenRetrying(path, FLAGS | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      // Every user must be able to open it, whatever this process's umask.
      if (::fchmod(fd, 0666) != 0) {
        const int code = errno;
        ::close(fd);
        Place failed;
        failed.problem = path + ": " + SystemText(code);
        return failed;
      }
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) {
    Place failed;
    failed.problem = path + ": " + SystemText(errno);
    return failed;
  }
  return LockOpened(fd, path, false);
}

// A lock of this user's alone: in /tmp anyone may have put something there first.
Place LockOwn(const std::string& path) {
  const int fd =
      OpenRetrying(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) {
    Place failed;
    failed.problem = path + ": " + SystemText(errno);
    return failed;
  }
  return LockOpened(fd, path, true);
}

}  // namespace

UpdateLockTake MachineUpdateLock::TakeNamed(const std::string& suffix) {
  const std::string tail = (suffix.empty() ? "" : "." + suffix) + ".lock";
  const std::string file = "/osvane-update" + tail;
  auto note = [this](const std::string& what) { problem += (problem.empty() ? "" : "; ") + what; };
  Place place = LockShared(SHARED_DIRECTORY + file);
  if (!place.problem.empty()) {
    // Where it cannot be had, the user's own places, as one user's updates still keep apart.
    note(place.problem);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
      place = LockOwn(runtime + file);
    } else {
      place.problem = "XDG_RUNTIME_DIR is not set to a full path";
    }
    if (!place.problem.empty()) {
      note(place.problem);
      place = LockOwn("/tmp/osvane-update-" + std::to_string(::geteuid()) + tail);
    }
  }
  if (!place.problem.empty()) {
    note(place.problem);
    return UpdateLockTake::Unusable;
  }
  if (place.heldElsewhere) {
    return UpdateLockTake::HeldElsewhere;
  }
  held = place.fd;
  return UpdateLockTake::Taken;
}

void MachineUpdateLock::Release() {
  if (Held()) {
    // Closing the descriptor drops the lock; the file stays, for the next taker to lock.
    ::close(static_cast<int>(held));
    held = INVALID_LOCK;
  }
}
