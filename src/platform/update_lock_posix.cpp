#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/update_lock.h"

namespace {

std::string SystemText(int code) {
  return std::string(std::strerror(code)) + " (system error " + std::to_string(code) + ")";
}

struct Place {
  UpdateLockTake take = UpdateLockTake::Unsafe;
  bool exists = true;  // false: this system has no such place at all
  int fd = -1;
  std::string problem;
};

Place Served(UpdateLockTake take, int fd = -1) {
  Place place;
  place.take = take;
  place.fd = fd;
  return place;
}

Place Failed(const std::string& problem, bool exists = true) {
  Place place;
  place.exists = exists;
  place.problem = problem;
  return place;
}

std::string OwnerText(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[1024];
  std::string number = "uid " + std::to_string(uid);
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    return "user " + std::string(found->pw_name) + " (" + number + ")";
  }
  return number;
}

#if defined(__linux__)

// Who holds the name, as the holder's socket says when asked: it listens, so that a refused
// taker can learn the process and the user (never more) without waiting.
std::string HolderOf(const sockaddr_un& address, socklen_t length) {
  std::string holder = "held by a program that does not say which";
  const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe < 0) {
    return holder;
  }
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::connect(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
      ::getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) {
    holder = "held by process " + std::to_string(peer.pid) + " of " + OwnerText(peer.uid);
  }
  ::close(probe);
  return holder;
}

// The computer's lock: a name in the abstract namespace, which has no file, no owner and no
// mode; binding it fails while any socket of any user holds it. Its holder never accepts a
// connection: a taker that connects learns who holds it, and nothing more.
Place BindComputerName(const std::string& name) {
  const std::string shown = "@" + name;
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    const int code = errno;
    // A kernel without Unix sockets, or a sandbox that forbids them: no such place here.
    const bool none = code == EAFNOSUPPORT || code == EPROTONOSUPPORT;
    return Failed(shown + ": no socket for it: " + SystemText(code), !none);
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path[0] stays 0: the abstract namespace. The name is at most 78 bytes long.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    // Each refused taker's question waits in the queue until the holder ends; once the queue
    // is full, the lock is held all the same and no longer says by whom.
    ::listen(fd, SOMAXCONN);
    return Served(UpdateLockTake::Taken, fd);
  }
  const int code = errno;
  ::close(fd);
  if (code == EADDRINUSE) {
    Place held = Served(UpdateLockTake::HeldElsewhere);
    held.problem = shown + ": " + HolderOf(address, length);
    return held;
  }
  return Failed(shown + ": " + SystemText(code));
}

#endif

// What stands at the user's own place and cannot serve, and what to do.
std::string Refused(const std::string& path, const std::string& wrong) {
  std::string text = path;
  text += ": ";
  text += wrong;
  text += "; remove it, then update again";
  return text;
}

// The lock of this user's alone, where the computer has none: in /tmp, where anyone may have
// put something under its name first. Only one regular file of this user's, with no other
// name, serves; anything else refuses, named with its owner.
Place LockOwnFile(const std::string& path) {
  // Made or replaced meanwhile by another taker of this user's: no more than a few turns.
  for (int turn = 0; turn < 3; ++turn) {
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                  0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      return Failed(Refused(path, SystemText(errno)));
    }
    struct stat status {};
    std::string wrong;
    if (::fstat(fd, &status) != 0) {
      wrong = SystemText(errno);
    } else if (!S_ISREG(status.st_mode)) {
      wrong = "not a regular file, owned by " + OwnerText(status.st_uid);
    } else if (status.st_nlink != 1) {
      wrong = "a file with more than one name, owned by " + OwnerText(status.st_uid);
    } else if (status.st_uid != ::geteuid()) {
      wrong = "owned by " + OwnerText(status.st_uid) + ", not by this user";
    }
    if (!wrong.empty()) {
      ::close(fd);
      return Failed(Refused(path, wrong));
    }
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const int code = errno;
      ::close(fd);
      if (code == EWOULDBLOCK) {
        Place held = Served(UpdateLockTake::HeldElsewhere);
        held.problem = path + ": held by another update of this user's";
        return held;
      }
      return Failed(path + ": " + SystemText(code));
    }
    // A file deleted or replaced between the open and the lock is nobody's lock any more.
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == status.st_dev &&
        named.st_ino == status.st_ino) {
      return Served(UpdateLockTake::Taken, fd);
    }
    ::close(fd);
  }
  return Failed(Refused(path, "replaced again and again while it was locked"));
}

}  // namespace

UpdateLockTake MachineUpdateLock::TakeNamed(const std::string& suffix) {
  const std::string tail = suffix.empty() ? "" : "." + suffix;
  auto note = [this](const std::string& what) {
    if (!what.empty()) {
      problem += (problem.empty() ? "" : "; ") + what;
    }
  };
#if defined(__linux__)
  name = "@osvane-update" + tail;
  scope = UpdateLockScope::Computer;
  Place place = BindComputerName(name.substr(1));
#else
  Place place = Failed("this system has no lock for every user", false);
#endif
  if (!place.exists) {
    // Only where the computer has no place for its lock: one user's updates still keep apart,
    // in one file that the environment does not choose.
    note(place.problem);
    name = "/tmp/osvane-update-" + std::to_string(::geteuid()) + tail + ".lock";
    scope = UpdateLockScope::User;
    place = LockOwnFile(name);
  }
  if (place.take != UpdateLockTake::Taken) {
    note(place.problem);
    scope = UpdateLockScope::None;
    return place.take;
  }
  held = place.fd;
  return UpdateLockTake::Taken;
}

void MachineUpdateLock::Release() {
  if (Held()) {
    // Closing the descriptor frees the name, or drops the file's lock (the file stays, for the
    // next taker to lock).
    ::close(static_cast<int>(held));
    held = INVALID_LOCK;
  }
}
