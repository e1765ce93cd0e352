// `devsim feed`: a command whose standard output is a data session, as open_file makes it.
// The command writes as it would to any socket, without waiting for the simulator's
// confirmations: feed reads them away meanwhile, so that they never fill the socket.
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "control_client.h"
#include "device_client.h"

namespace devsim {

int RunFeed(const Options& options) {
  const char* endpoint = options.serve.endpoint.c_str();
  int session = OpenSimulatorSession(endpoint);
  if (session < 0) {
    std::fprintf(stderr, "devsim: no device at %s\n", endpoint);
    return 1;
  }
  std::vector<char*> arguments;
  for (const std::string& argument : options.feedCommand) {
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);
  std::fflush(stdout);
  pid_t child = fork();
  if (child < 0) {
    std::perror("devsim: fork");
    close(session);
    return 1;
  }
  if (child == 0) {
    if (dup2(session, STDOUT_FILENO) < 0) {
      _exit(127);
    }
    if (session != STDOUT_FILENO) {
      close(session);
    }
    execvp(arguments[0], arguments.data());
    std::fprintf(stderr, "devsim: cannot run %s\n", arguments[0]);
    _exit(127);
  }
  // The child's end shows as readable on its pidfd; without one, look at it every 20 ms.
  int childFd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  int status = 0;
  for (;;) {
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) {
      break;
    }
    pollfd entries[2] = {{session, POLLIN, 0}, {childFd, POLLIN, 0}};
    if (poll(entries, childFd >= 0 ? 2 : 1, childFd >= 0 ? -1 : 20) > 0 &&
        entries[0].revents != 0) {
      char confirmations[4096];
      ssize_t got = recv(session, confirmations, sizeof confirmations, MSG_DONTWAIT);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
        // The simulator's end closed: only the child is left to wait for.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
    }
  }
  if (childFd >= 0) {
    close(childFd);
  }
  close(session);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace devsim
