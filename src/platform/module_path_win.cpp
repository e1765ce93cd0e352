#include <windows.h>

#include "platform/module_path.h"

bool GetExecutablePath(char* buffer, std::size_t size) {
  if (size == 0) {
    return false;
  }
  // NULL names the process's own executable, not the module this code lies in.
  const DWORD length = GetModuleFileNameA(NULL, buffer, static_cast<DWORD>(size));
  if (length == 0 || length >= size) {
    buffer[0] = '\0';  // missing, or cut short to fit
    return false;
  }
  return true;
}
