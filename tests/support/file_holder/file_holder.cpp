// Holds a file open as another program would, until told to let it go:
//
//   file_holder read|write|lock PATH READY_FILE RELEASE_FILE
//
// "read" opens it for reading and lets others read it too (a scanner, an indexer, a second
// inspect); "write" opens it for writing and lets others only read it (a program saving it);
// "lock" opens it as others may too and holds a shared lock on the whole of it (a log reader
// that keeps writers out: flock on POSIX, LockFileEx on Windows).
// Once the file is open, READY_FILE is made; the file is let go when RELEASE_FILE appears,
// or after two minutes, so that a case that fails half-way leaves nothing held.
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int STEP_MS = 10;
constexpr int LONGEST_HOLD_MS = 120000;

enum class Hold { Read, Write, Lock };

#if defined(_WIN32)
bool OpenHeld(const char* path, Hold hold) {
  const DWORD shares =
      hold == Hold::Lock ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : FILE_SHARE_READ;
  const HANDLE file = CreateFileA(path, hold == Hold::Write ? GENERIC_WRITE : GENERIC_READ, shares,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "file_holder: cannot open %s (error %lu)\n", path, GetLastError());
    return false;
  }
  OVERLAPPED whole = {};
  if (hold == Hold::Lock && !LockFileEx(file, 0, 0, MAXDWORD, MAXDWORD, &whole)) {
    std::fprintf(stderr, "file_holder: cannot lock %s (error %lu)\n", path, GetLastError());
    return false;
  }
  return true;  // closed by the process's end
}

bool Exists(const char* path) {
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

void Nap() {
  Sleep(STEP_MS);
}
#else
bool OpenHeld(const char* path, Hold hold) {
  const int fd = ::open(path, (hold == Hold::Write ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    std::perror("file_holder: open");
    return false;
  }
  if (hold == Hold::Lock && ::flock(fd, LOCK_SH) != 0) {
    std::perror("file_holder: flock");
    return false;
  }
  return true;
}

bool Exists(const char* path) {
  struct stat status;
  return ::stat(path, &status) == 0;
}

void Nap() {
  ::usleep(STEP_MS * 1000);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const char* const kinds[] = {"read", "write", "lock"};
  int kind = 0;
  while (argc == 5 && kind < 3 && std::strcmp(argv[1], kinds[kind]) != 0) {
    ++kind;
  }
  if (argc != 5 || kind == 3) {
    std::fprintf(stderr, "usage: file_holder read|write|lock PATH READY_FILE RELEASE_FILE\n");
    return 2;
  }
  if (!OpenHeld(argv[2], static_cast<Hold>(kind))) {
    return 1;
  }
  std::FILE* ready = std::fopen(argv[3], "w");
  if (ready == nullptr) {
    std::perror("file_holder: ready file");
    return 1;
  }
  std::fclose(ready);
  for (int waited = 0; !Exists(argv[4]) && waited < LONGEST_HOLD_MS; waited += STEP_MS) {
    Nap();
  }
  return 0;
}
