#include <windows.h>

#include <cstring>

#include "platform/dynamic_library.h"

void HardenLibrarySearch() {
  // Drop the current directory from the legacy search order, then make the application's
  // directory and System32 the default for every load of this process.
  SetDllDirectoryA("");
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) {
    return;
  }
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault != nullptr) {
    setDefault(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  }
}

void* LoadLibraryFromSafeDirectories(const char* fileName) {
  if (fileName == nullptr || *fileName == '\0' || std::strpbrk(fileName, "\\/:") != nullptr) {
    return nullptr;  // a bare file name only: no path may steer the search
  }
  return LoadLibraryExA(fileName, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

void* FindLibraryEntry(void* library, const char* entryName) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), entryName));
}

void UnloadLibrary(void* library) {
  FreeLibrary(static_cast<HMODULE>(library));
}
