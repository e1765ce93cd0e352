// Starts the program under test and watches it from outside: exit code, handle count, private
// bytes.
#ifndef OSVANE_TOOLS_WINDOW_DRIVER_APP_PROCESS_H
#define OSVANE_TOOLS_WINDOW_DRIVER_APP_PROCESS_H

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gui {

struct LaunchOptions {
  std::string executable;        // full path
  std::wstring wideExecutable;   // when set, the full path in place of `executable`
  std::string currentDirectory;  // empty: the executable's directory
  // Variables set for the child on top of the driver's own environment; an empty value
  // removes the variable.
  std::vector<std::pair<std::string, std::string>> environment;
  // What follows the quoted executable on the command line, as the child reads it in UTF-16.
  std::wstring arguments;
};

class AppProcess {
 public:
  AppProcess() = default;
  ~AppProcess();
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  // False with `error` set when the process cannot be created.
  bool Launch(const LaunchOptions& options, std::string& error);

  bool Started() const { return process != nullptr; }
  DWORD Id() const { return processId; }
  HANDLE Handle() const { return process; }
  bool Running() const;
  // The exit code, or nothing when the process still runs after `timeoutMs`.
  std::optional<DWORD> WaitExit(unsigned timeoutMs);
  // A hard kill, for clean-up after a failed scenario.
  void Kill();

  // GetProcessHandleCount; where that says 0 (Wine does not count), the process's entries in
  // the system handle table.
  std::optional<DWORD> HandleCount() const;
  // PROCESS_MEMORY_COUNTERS_EX.PrivateUsage; where that is 0 (Wine leaves it unset), the
  // pagefile usage, which is the same commit charge on Windows.
  std::optional<std::uint64_t> PrivateBytes() const;
  // The process's handles by object type name ("File", "Event", ...), from the system handle
  // table; empty when it cannot be read. To tell what a growing count is made of.
  std::map<std::string, DWORD> HandlesByType() const;

 private:
  HANDLE process = nullptr;
  DWORD processId = 0;
};

// The handles of process `process` (id `processId`) by object type name, from the system
// handle table; empty when it cannot be read.
std::map<std::string, DWORD> HandlesByType(HANDLE process, DWORD processId);

// The environment block CreateProcess takes: `base` ("NAME=value" entries) with `overrides`
// applied, names compared without case, sorted as Windows keeps it.
std::string BuildEnvironmentBlock(
    const std::vector<std::string>& base,
    const std::vector<std::pair<std::string, std::string>>& overrides);

}  // namespace gui

#endif
