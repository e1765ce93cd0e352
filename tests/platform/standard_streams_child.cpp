// Started by standard_streams_tests with some standard handles missing. Exit 0 when, after
// the start-up call, every standard handle is usable and writing to the streams leaves a
// file opened afterwards untouched; another code names what went wrong.
#include <windows.h>

#include <cstdio>
#include <initializer_list>

#include "platform/standard_streams.h"

namespace {

bool Usable(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  SetLastError(NO_ERROR);
  return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !EnsureStandardStreamsOpen()) {
    return 10;
  }
  for (DWORD id : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (!Usable(GetStdHandle(id))) {
      return 11;
    }
  }
  // The file stands for the device pipe: the first handle the program opens itself.
  HANDLE file = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return 12;
  }
  std::printf("progress on standard output\n");
  std::fflush(stdout);
  std::fprintf(stderr, "a message on standard error\n");
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "console\n", 8, &written, nullptr);
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), "console\n", 8, &written, nullptr);
  const DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  return size == 0 ? 0 : 13;
}
