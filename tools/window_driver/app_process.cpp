#include "app_process.h"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>

#include "wide_text.h"

namespace gui {

namespace {

std::string NameOf(const std::string& entry) {
  // Entries such as "=C:=C:\dir" keep their leading '='.
  std::size_t equals = entry.find('=', 1);
  return entry.substr(0, equals);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && _strnicmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> entries;
  char* block = GetEnvironmentStringsA();
  for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
    entries.emplace_back(entry);
  }
  FreeEnvironmentStringsA(block);
  return entries;
}

// One entry of NtQuerySystemInformation's SystemHandleInformation (class 16).
struct SystemHandleEntry {
  ULONG ownerProcessId;
  UCHAR objectType;
  UCHAR flags;
  USHORT handle;
  PVOID object;
  ACCESS_MASK access;
};

constexpr ULONG SYSTEM_HANDLE_INFORMATION_CLASS = 16;
constexpr NTSTATUS INFO_LENGTH_MISMATCH = static_cast<NTSTATUS>(0xC0000004L);

constexpr ULONG OBJECT_TYPE_INFORMATION_CLASS = 2;

std::optional<std::vector<SystemHandleEntry>> HandlesInSystemTable(DWORD processId) {
  using Query = NTSTATUS(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) {
    return std::nullopt;
  }
  std::vector<unsigned char> buffer(64 * 1024);
  for (int attempt = 0; attempt < 8; ++attempt) {
    ULONG needed = 0;
    NTSTATUS status = query(SYSTEM_HANDLE_INFORMATION_CLASS, buffer.data(),
                            static_cast<ULONG>(buffer.size()), &needed);
    if (status == INFO_LENGTH_MISMATCH) {
      buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
      continue;
    }
    if (status != 0) {
      return std::nullopt;
    }
    ULONG count = 0;
    std::memcpy(&count, buffer.data(), sizeof count);
    // The entries follow the count, aligned as a pointer.
    const auto* entries = reinterpret_cast<const SystemHandleEntry*>(buffer.data() + sizeof(void*));
    std::vector<SystemHandleEntry> owned;
    for (ULONG i = 0; i < count; ++i) {
      if (entries[i].ownerProcessId == processId) {
        owned.push_back(entries[i]);
      }
    }
    return owned;
  }
  return std::nullopt;
}

// The type name of another process's handle, through a duplicate of it.
std::string TypeName(HANDLE process, USHORT handle) {
  using Query = NTSTATUS(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
  HANDLE copy = nullptr;
  if (query == nullptr ||
      !DuplicateHandle(process, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(handle)),
                       GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return "?";
  }
  alignas(8) unsigned char buffer[1024] = {};
  std::string name = "?";
  if (query(copy, OBJECT_TYPE_INFORMATION_CLASS, buffer, sizeof buffer, nullptr) == 0) {
    const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer);
    name.clear();
    for (USHORT i = 0; i < text->Length / sizeof(WCHAR); ++i) {
      name += static_cast<char>(text->Buffer[i] < 128 ? text->Buffer[i] : '?');
    }
  }
  CloseHandle(copy);
  return name;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string BuildEnvironmentBlock(
    const std::vector<std::string>& base,
    const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> entries = base;
  for (const auto& [name, value] : overrides) {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const std::string& e) { return SameName(NameOf(e), name); }),
                  entries.end());
    if (!value.empty()) {
      entries.push_back(name + "=" + value);
    }
  }
  std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return _stricmp(NameOf(a).c_str(), NameOf(b).c_str()) < 0;
  });
  std::string block;
  for (const std::string& entry : entries) {
    block += entry;
    block += '\0';
  }
  block += '\0';
  return block;
}

AppProcess::~AppProcess() {
  if (Running()) {
    Kill();
  }
  if (process != nullptr) {
    CloseHandle(process);
  }
}

bool AppProcess::Launch(const LaunchOptions& options, std::string& error) {
  // The environment block stays ANSI: the wide call takes it so without
  // CREATE_UNICODE_ENVIRONMENT.
  std::string environment = BuildEnvironmentBlock(CurrentEnvironment(), options.environment);
  const std::wstring executable = options.wideExecutable.empty()
                                      ? FromCodePage(CP_ACP, options.executable)
                                      : options.wideExecutable;
  std::wstring commandLine = L"\"" + executable + L"\"";
  if (!options.arguments.empty()) {
    commandLine += L" " + options.arguments;
  }
  const std::wstring directory =
      FromCodePage(CP_ACP, options.currentDirectory.empty() ? DirectoryOf(options.executable)
                                                            : options.currentDirectory);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION created{};
  if (!CreateProcessW(executable.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0,
                      &environment[0], directory.empty() ? nullptr : directory.c_str(), &startup,
                      &created)) {
    error = "CreateProcess of " + options.executable + " failed (error " +
            std::to_string(GetLastError()) + ")";
    return false;
  }
  CloseHandle(created.hThread);
  if (process != nullptr) {
    CloseHandle(process);  // a program launched again by the same scenario
  }
  process = created.hProcess;
  processId = created.dwProcessId;
  return true;
}

bool AppProcess::Running() const {
  return process != nullptr && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> AppProcess::WaitExit(unsigned timeoutMs) {
  if (process == nullptr || WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return code;
}

void AppProcess::Kill() {
  if (Running()) {
    TerminateProcess(process, 137);
    WaitForSingleObject(process, 5000);
  }
}

std::optional<DWORD> AppProcess::HandleCount() const {
  DWORD count = 0;
  if (process == nullptr || !GetProcessHandleCount(process, &count)) {
    return std::nullopt;
  }
  if (count != 0) {
    return count;
  }
  std::optional<std::vector<SystemHandleEntry>> entries = HandlesInSystemTable(processId);
  if (!entries) {
    return std::nullopt;
  }
  return static_cast<DWORD>(entries->size());
}

std::optional<std::uint64_t> AppProcess::PrivateBytes() const {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (process == nullptr ||
      !GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    return std::nullopt;
  }
  return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

std::map<std::string, DWORD> AppProcess::HandlesByType() const {
  return gui::HandlesByType(process, processId);
}

std::map<std::string, DWORD> HandlesByType(HANDLE process, DWORD processId) {
  std::map<std::string, DWORD> counts;
  std::optional<std::vector<SystemHandleEntry>> entries = HandlesInSystemTable(processId);
  if (!entries || process == nullptr) {
    return counts;
  }
  std::map<UCHAR, std::string> names;
  for (const SystemHandleEntry& entry : *entries) {
    auto known = names.find(entry.objectType);
    if (known == names.end() || known->second == "?") {
      names[entry.objectType] = TypeName(process, entry.handle);
    }
  }
  for (const SystemHandleEntry& entry : *entries) {
    ++counts[names[entry.objectType]];
  }
  return counts;
}

}  // namespace gui
