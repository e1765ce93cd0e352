#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "devsim_harness.h"

namespace devsim_test {

std::string BinDirectory() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    return ".";
  }
  std::string self(path, static_cast<std::size_t>(length));
  return self.substr(0, self.rfind('/'));
}

std::string DevsimPath() {
  return JoinPath(BinDirectory(), "devsim");
}

std::string LibraryFileName(const std::string& baseName) {
  return "lib" + baseName + ".so";
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  return directory + "/" + name;
}

std::string MakeTempDirectory() {
  char pattern[] = "/tmp/devsim-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made != nullptr ? made : "/tmp";
}

void RemoveTempDirectory(const std::string& directory) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) {
    return;
  }
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") {
      unlink(JoinPath(directory, name).c_str());
    }
  }
  closedir(listing);
  rmdir(directory.c_str());
}

std::string FreshEndpoint(const std::string& directory) {
  return JoinPath(directory, "sock");
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

void SetEndpointVariable(const char* value) {
  if (value == nullptr) {
    unsetenv("OSVANE_DEVSIM");
  } else {
    setenv("OSVANE_DEVSIM", value, 1);
  }
}

Process::~Process() {
  if (handle > 0 && !exited) {
    Kill();
  }
}

bool Process::Start(const std::vector<std::string>& arguments, const std::string& outputPath) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) {
    return false;
  }
  if (child == 0) {
    int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  handle = child;
  exited = false;
  return true;
}

int Process::Wait(unsigned timeoutMs) {
  if (exited) {
    return exitCode;
  }
  std::uint64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(static_cast<pid_t>(handle), &status, WNOHANG);
    if (done == static_cast<pid_t>(handle)) {
      exited = true;
      exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitCode;
    }
    if (done < 0 || NowMs() >= deadline) {
      return -1;
    }
    SleepMs(2);
  }
}

bool Process::Running() {
  return handle > 0 && Wait(0) < 0;
}

void Process::Terminate() {
  kill(static_cast<pid_t>(handle), SIGTERM);
}

void Process::Kill() {
  kill(static_cast<pid_t>(handle), SIGKILL);
  Wait(5000);
}

void CloseNative(PlatformHandle handle) {
  if (handle >= 0) {
    close(static_cast<int>(handle));
  }
}

AsyncWriter::AsyncWriter(PlatformHandle handle, const std::string& data, std::size_t blockSize)
    : handle(handle), data(data), blockSize(blockSize) {
  pthread_t started;
  pthread_create(
      &started, nullptr,
      [](void* self) -> void* {
        Run(self);
        return nullptr;
      },
      this);
  thread = static_cast<std::intptr_t>(started);
}

AsyncWriter::~AsyncWriter() {
  if (!joined) {
    pthread_join(static_cast<pthread_t>(thread), nullptr);
  }
}

bool AsyncWriter::WaitDone(unsigned timeoutMs) {
  timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += timeoutMs / 1000;
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000;
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000;
  }
  if (!joined && pthread_timedjoin_np(static_cast<pthread_t>(thread), nullptr, &deadline) != 0) {
    return false;
  }
  joined = true;
  return true;
}

}  // namespace devsim_test
