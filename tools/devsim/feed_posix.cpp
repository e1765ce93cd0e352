// `devsim feed`: a command whose standard output is a data session, as open_file makes it.
#include <sys/wait.h>
#include <unistd.h>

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
  // Only the child holds the session now, so it ends when the child does.
  close(session);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace devsim
