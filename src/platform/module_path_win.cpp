#include <windows.h>

#include <vector>

#include "platform/module_path.h"
#include "platform/utf16_text.h"

namespace {

constexpr DWORD LONGEST_PATH_UNITS = 32768;  // the longest path Windows knows

}  // namespace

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

bool GetExecutablePathUtf8(std::string* path) {
  path->clear();
  // A buffer the path fills is no proof that it is whole: grow until one is left over.
  for (DWORD units = MAX_PATH;;
       units = units * 2 < LONGEST_PATH_UNITS ? units * 2 : LONGEST_PATH_UNITS) {
    std::vector<wchar_t> wide(units);
    const DWORD length = GetModuleFileNameW(NULL, wide.data(), units);
    if (length == 0) {
      return false;
    }
    if (length < units) {
      return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(wide.data()), length),
                         path);
    }
    if (units == LONGEST_PATH_UNITS) {
      return false;
    }
  }
}
