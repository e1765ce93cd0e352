// What the devsim end-to-end tests need of the platform: child processes, the device
// library loaded the way the tool loads it, raw writes on its handles, and a writer thread.
#ifndef OSVANE_TOOLS_DEVSIM_DEVSIM_HARNESS_H
#define OSVANE_TOOLS_DEVSIM_DEVSIM_HARNESS_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/platform_handle.h"

namespace devsim_test {

// The directory of the test executable, where devsim and the libraries are built too.
std::string BinDirectory();
std::string DevsimPath();
// "NorvekUSB" -> libNorvekUSB.so or NorvekUSB.dll, the file name the tool loads beside itself.
std::string LibraryFileName(const std::string& baseName);

std::string JoinPath(const std::string& directory, const std::string& name);
std::string MakeTempDirectory();
void RemoveTempDirectory(const std::string& directory);
// A unique endpoint: a socket path inside `directory`, or a named pipe.
std::string FreshEndpoint(const std::string& directory);

bool FileExists(const std::string& path);
// The key=value fields of a `devsim status` line.
std::map<std::string, std::string> ParseStatusLine(const std::string& line);
std::string ReadWholeFile(const std::string& path);

// nullptr unsets it.
void SetEndpointVariable(const char* value);

std::uint64_t NowMs();
void SleepMs(unsigned ms);

class Process {
 public:
  Process() = default;
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Runs `arguments` (the program first) with stdout and stderr going to `outputPath`.
  bool Start(const std::vector<std::string>& arguments, const std::string& outputPath);
  // The exit code, or -1 when it has not exited within `timeoutMs`.
  int Wait(unsigned timeoutMs);
  bool Running();
  // SIGTERM on Linux; a hard kill on Windows.
  void Terminate();
  void Kill();

 private:
  std::intptr_t handle = -1;
  int exitCode = -1;
  bool exited = false;
};

struct LibraryCall {
  bool loaded = false;
  bool entryFound = false;
  PlatformHandle handle = INVALID_PLATFORM_HANDLE;
};

// As the tool does it, through the same loader: load the library from beside the executable,
// call one entry point, unload it again.
LibraryCall CallOpenDev(const std::string& libraryFileName);
LibraryCall CallOpenFile(const std::string& libraryFileName, const char* pipeName);

// One write of at most one block, the way the tool writes (WriteToPipe): false when it fails.
// `*taken` (when not null) says how many bytes the device took.
bool WriteOnce(PlatformHandle handle, const char* data, std::size_t size,
               std::size_t* taken = nullptr);
void CloseNative(PlatformHandle handle);

// Writes `data` in blocks of `blockSize` on a thread of its own, stopping at the first
// failing write.
class AsyncWriter {
 public:
  AsyncWriter(PlatformHandle handle, const std::string& data, std::size_t blockSize);
  ~AsyncWriter();
  AsyncWriter(const AsyncWriter&) = delete;
  AsyncWriter& operator=(const AsyncWriter&) = delete;

  // True once the writer is done; false when it is still writing after `timeoutMs`.
  bool WaitDone(unsigned timeoutMs);
  // The bytes the device took, the failed write's part included.
  std::size_t Written() const { return written; }
  bool Failed() const { return failed; }

  static void Run(void* self);

 private:
  const PlatformHandle handle;
  const std::string& data;
  const std::size_t blockSize;
  std::size_t written = 0;
  bool failed = false;
  std::intptr_t thread = 0;
  bool joined = false;
};

}  // namespace devsim_test

#endif
