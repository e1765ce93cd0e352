// Holds a file open as another program would, until told to let it go:
//
//   file_holder read|write PATH READY_FILE RELEASE_FILE
//
// "read" opens it for reading and lets others read it too (a scanner, an indexer, a second
// inspect); "write" opens it for writing and lets others only read it (a program saving it).
// Once the file is open, READY_FILE is made; the file is let go when RELEASE_FILE appears,
// or after two minutes, so that a case that fails half-way leaves nothing held.
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int STEP_MS = 10;
constexpr int LONGEST_HOLD_MS = 120000;

#if defined(_WIN32)
bool OpenHeld(const char* path, bool write) {
  const HANDLE file = CreateFileA(path, write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "file_holder: cannot open %s (error %lu)\n", path, GetLastError());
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
bool OpenHeld(const char* path, bool write) {
  if (::open(path, (write ? O_WRONLY : O_RDONLY) | O_CLOEXEC) < 0) {
    std::perror("file_holder: open");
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
  if (argc != 5 || (std::strcmp(argv[1], "read") != 0 && std::strcmp(argv[1], "write") != 0)) {
    std::fprintf(stderr, "usage: file_holder read|write PATH READY_FILE RELEASE_FILE\n");
    return 2;
  }
  if (!OpenHeld(argv[2], std::strcmp(argv[1], "write") == 0)) {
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
