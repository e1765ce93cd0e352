#include <windows.h>

#include <climits>

#include "platform/profile_string.h"

namespace {

// The service would read whatever opens under the name, and a pipe or a device in place of
// the catalog could hold every lookup for ever: such a catalog counts as missing. The
// catalog's path is in the ANSI code page, as the service takes it.
bool IsRegularFile(const char* path) {
  HANDLE file =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information;
  const bool regular = GetFileType(file) == FILE_TYPE_DISK &&
                       GetFileInformationByHandle(file, &information) &&
                       (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(file);
  return regular;
}

}  // namespace

void ReadProfileString(const char* path, const char* section, const char* key, char* out,
                       std::size_t outSize) {
  if (outSize == 0) {
    return;
  }
  out[0] = '\0';
  if (path == nullptr || section == nullptr || key == nullptr) {
    return;  // a null name would ask the service for a listing, not for one entry
  }
  if (!IsRegularFile(path)) {
    return;
  }
  const DWORD size = outSize > UINT_MAX ? UINT_MAX : static_cast<DWORD>(outSize);
  GetPrivateProfileStringA(section, key, "", out, size, path);
  out[outSize - 1] = '\0';
}
