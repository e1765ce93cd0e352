// without_lock_socket PROGRAM ARGS...: runs PROGRAM where the computer's update lock has no
// place, as on a system without Unix sockets.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "support/lock_socket_filter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: without_lock_socket PROGRAM [ARGS...]\n");
    return 2;
  }
  if (!ForbidLockSockets()) {
    std::fprintf(stderr, "without_lock_socket: the socket filter cannot be set: %s\n",
                 std::strerror(errno));
    return 2;
  }
  execvp(argv[1], argv + 1);
  std::fprintf(stderr, "without_lock_socket: %s: %s\n", argv[1], std::strerror(errno));
  return 127;
}
