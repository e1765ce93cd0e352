#include <windows.h>

#include <algorithm>

#include "devsim_harness.h"

namespace devsim_test {

std::string BinDirectory() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string self(path, length);
  return self.substr(0, self.find_last_of("\\/"));
}

std::string DevsimPath() {
  return JoinPath(BinDirectory(), "devsim.exe");
}

std::string LibraryFileName(const std::string& baseName) {
  return baseName + ".dll";
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  return directory + "\\" + name;
}

std::string MakeTempDirectory() {
  static LONG counter = 0;
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  for (;;) {
    std::string candidate = std::string(base) + "devsim-test-" +
                            std::to_string(GetCurrentProcessId()) + "-" +
                            std::to_string(InterlockedIncrement(&counter));
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      return candidate;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      return base;
    }
  }
}

void RemoveTempDirectory(const std::string& directory) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(JoinPath(directory, "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name != "." && name != "..") {
        DeleteFileA(JoinPath(directory, name).c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(directory.c_str());
}

std::string FreshEndpoint(const std::string&) {
  static LONG counter = 0;
  return "\\\\.\\pipe\\osvane-devsim-test-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(GetTickCount()) + "-" + std::to_string(InterlockedIncrement(&counter));
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void SetEndpointVariable(const char* value) {
  SetEnvironmentVariableA("OSVANE_DEVSIM", value);
}

namespace {

// Quotes one argument the way the C runtime splits a command line.
std::string Quote(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
    return argument;
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

}  // namespace

Process::~Process() {
  if (handle != -1 && !exited) {
    Kill();
  }
  if (handle != -1) {
    CloseHandle(reinterpret_cast<HANDLE>(handle));
  }
}

bool Process::Start(const std::vector<std::string>& arguments, const std::string& outputPath) {
  std::string commandLine;
  for (const std::string& argument : arguments) {
    commandLine += (commandLine.empty() ? "" : " ") + Quote(argument);
  }
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessA(arguments[0].c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0,
                                nullptr, nullptr, &startup, &process);
  if (out != INVALID_HANDLE_VALUE) {
    CloseHandle(out);
  }
  if (!started) {
    return false;
  }
  CloseHandle(process.hThread);
  handle = reinterpret_cast<std::intptr_t>(process.hProcess);
  exited = false;
  return true;
}

int Process::Wait(unsigned timeoutMs) {
  if (exited) {
    return exitCode;
  }
  HANDLE process = reinterpret_cast<HANDLE>(handle);
  if (WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0) {
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  exited = true;
  exitCode = static_cast<int>(code);
  return exitCode;
}

bool Process::Running() {
  return handle != -1 && Wait(0) < 0;
}

void Process::Terminate() {
  Kill();
}

void Process::Kill() {
  TerminateProcess(reinterpret_cast<HANDLE>(handle), 137);
  Wait(5000);
}

void CloseNative(PlatformHandle handle) {
  if (handle != INVALID_PLATFORM_HANDLE) {
    CloseHandle(reinterpret_cast<HANDLE>(handle));
  }
}

namespace {

DWORD WINAPI WriterThread(void* self) {
  AsyncWriter::Run(self);
  return 0;
}

}  // namespace

AsyncWriter::AsyncWriter(PlatformHandle handle, const std::string& data, std::size_t blockSize)
    : handle(handle), data(data), blockSize(blockSize) {
  thread =
      reinterpret_cast<std::intptr_t>(CreateThread(nullptr, 0, WriterThread, this, 0, nullptr));
}

AsyncWriter::~AsyncWriter() {
  WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
  CloseHandle(reinterpret_cast<HANDLE>(thread));
}

bool AsyncWriter::WaitDone(unsigned timeoutMs) {
  return WaitForSingleObject(reinterpret_cast<HANDLE>(thread), timeoutMs) == WAIT_OBJECT_0;
}

}  // namespace devsim_test
