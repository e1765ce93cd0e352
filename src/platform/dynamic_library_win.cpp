#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/module_path.h"

namespace {

constexpr std::size_t PATH_BUFFER_SIZE = 32768;  // the longest path Windows knows

enum SearchServiceState : int { SERVICE_UNKNOWN, SERVICE_PRESENT, SERVICE_MISSING };

// Set by HardenLibrarySearch at start, or else found by the first load.
std::atomic<int> searchService{SERVICE_UNKNOWN};

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

// The library-search update brings SetDefaultDllDirectories together with the
// LOAD_LIBRARY_SEARCH_* flags: where the function is missing, LoadLibraryExA rejects them.
SetDefaultDllDirectoriesFn FindSetDefaultDllDirectories() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
}

bool SearchServicePresent() {
  int state = searchService.load();
  if (state == SERVICE_UNKNOWN) {
    state = FindSetDefaultDllDirectories() != nullptr ? SERVICE_PRESENT : SERVICE_MISSING;
    searchService.store(state);
  }
  return state == SERVICE_PRESENT;
}

// Every load goes through here. A system without the search service knows none of the
// LOAD_LIBRARY_SEARCH_* flags and rejects a call that carries one: held to the same rule, the
// way without the service fails wherever it is walked, as it would there, if it used them.
void* LoadWithFlags(const char* file, DWORD flags) {
  constexpr DWORD SEARCH_FLAGS = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR |
                                 LOAD_LIBRARY_SEARCH_APPLICATION_DIR |
                                 LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32 |
                                 LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
  if ((flags & SEARCH_FLAGS) != 0 && !SearchServicePresent()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadLibraryExA(file, nullptr, flags);
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The directory of the executable, with its trailing separator; "" when it cannot be found.
std::string ExecutableDirectory() {
  std::vector<char> path(PATH_BUFFER_SIZE);
  if (!GetExecutablePath(path.data(), path.size())) {
    return "";
  }
  std::string directory = path.data();
  const std::size_t separator = directory.find_last_of("\\/");
  return separator == std::string::npos ? "" : directory.substr(0, separator + 1);
}

std::string SystemDirectory() {
  char path[MAX_PATH];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return "";
  }
  std::string directory(path, length);
  if (directory.back() != '\\') {
    directory += '\\';
  }
  return directory;
}

// Without the search service, only a full path keeps the legacy search order out of it: the
// copy beside the executable, else the one in the system directory. The library's own imports
// are then looked up from its directory first (LOAD_WITH_ALTERED_SEARCH_PATH).
void* LoadByFullPath(const char* fileName) {
  const std::string executableDirectory = ExecutableDirectory();
  if (executableDirectory.empty()) {
    return nullptr;  // without knowing what lies beside the executable, nothing comes second
  }
  std::string path = executableDirectory + fileName;
  if (!IsFile(path)) {
    const std::string systemDirectory = SystemDirectory();
    if (systemDirectory.empty()) {
      return nullptr;
    }
    path = systemDirectory + fileName;
    if (!IsFile(path)) {
      return nullptr;
    }
  }
  return LoadWithFlags(path.c_str(), LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

void HardenLibrarySearch(LibrarySearchService service) {
  // Drop the current directory from the legacy search order (present since XP SP1), then,
  // where the system offers it, make the application's directory and System32 the default
  // for every load of this process.
  SetDllDirectoryA("");
  const SetDefaultDllDirectoriesFn setDefault =
      service == LibrarySearchService::Detect ? FindSetDefaultDllDirectories() : nullptr;
  searchService.store(setDefault != nullptr ? SERVICE_PRESENT : SERVICE_MISSING);
  if (setDefault != nullptr) {
    setDefault(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  }
}

void* LoadLibraryFromSafeDirectories(const char* fileName) {
  if (fileName == nullptr || *fileName == '\0' || std::strpbrk(fileName, "\\/:") != nullptr) {
    return nullptr;  // a bare file name only: no path may steer the search
  }
  if (!SearchServicePresent()) {
    return LoadByFullPath(fileName);
  }
  return LoadWithFlags(fileName, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

void* FindLibraryEntry(void* library, const char* entryName) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), entryName));
}

void UnloadLibrary(void* library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

const char* LibraryFailureText() {
  return nullptr;  // the system's error code says it all
}
