#include <windows.h>

#include <climits>

#include "platform/profile_string.h"

void ReadProfileString(const char* path, const char* section, const char* key, char* out,
                       std::size_t outSize) {
  if (outSize == 0) {
    return;
  }
  out[0] = '\0';
  if (path == nullptr || section == nullptr || key == nullptr) {
    return;  // a null name would ask the service for a listing, not for one entry
  }
  const DWORD size = outSize > UINT_MAX ? UINT_MAX : static_cast<DWORD>(outSize);
  GetPrivateProfileStringA(section, key, "", out, size, path);
  out[outSize - 1] = '\0';
}
