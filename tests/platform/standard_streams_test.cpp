// A process started without some of its standard handles (none at all, or a value that names
// nothing) gets the null device in their place, so that nothing it writes to them lands in a
// file or pipe it opens later.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/module_path.h"

namespace fs = std::filesystem;

namespace {

// A handle value that names nothing in the child: what a parent leaves behind when it hands
// over a handle it has closed.
const HANDLE STALE_HANDLE = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7FF0));

fs::path ChildProgram() {
  char path[4096];
  EXPECT_TRUE(GetExecutablePath(path, sizeof path));
  return fs::path(path).parent_path() / "standard_streams_child.exe";
}

struct Streams {
  const char* what;
  HANDLE input;
  HANDLE output;
  HANDLE error;
};

// Runs the child with these standard handles; its exit code, or -1 when it did not run.
DWORD RunChild(const Streams& streams, const fs::path& file) {
  std::string commandLine = "\"" + ChildProgram().string() + "\" \"" + file.string() + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = streams.input;
  startup.hStdOutput = streams.output;
  startup.hStdError = streams.error;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    return static_cast<DWORD>(-1);
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, 30000);
  DWORD code = static_cast<DWORD>(-1);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return code;
}

TEST(StandardStreams, MissingHandlesAreFilledBeforeAnythingIsOpened) {
  ASSERT_TRUE(fs::exists(ChildProgram()));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE nulIn = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr);
  const HANDLE nulOut = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(nulIn, INVALID_HANDLE_VALUE);
  ASSERT_NE(nulOut, INVALID_HANDLE_VALUE);
  const Streams cases[] = {
      {"all three present (control)", nulIn, nulOut, nulOut},
      {"no standard output", nulIn, nullptr, nulOut},
      {"no standard error", nulIn, nulOut, nullptr},
      {"no standard input", nullptr, nulOut, nulOut},
      {"none of them", nullptr, nullptr, nullptr},
      {"invalid handle values", INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE},
      {"stale handle values", STALE_HANDLE, STALE_HANDLE, STALE_HANDLE},
  };
  const fs::path file = fs::temp_directory_path() / "osvane-standard-streams.bin";
  for (const Streams& streams : cases) {
    SCOPED_TRACE(streams.what);
    EXPECT_EQ(RunChild(streams, file), 0u);
  }
  fs::remove(file);
  CloseHandle(nulIn);
  CloseHandle(nulOut);
}

}  // namespace
