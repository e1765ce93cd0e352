#include <windows.h>

#include <string>

#include "platform/same_file.h"
#include "platform/utf16_text.h"

namespace {

// The volume and index of the file a name leads to; false when it cannot be opened for that.
bool FileIdentity(const char* utf8Path, BY_HANDLE_FILE_INFORMATION* info) {
  std::u16string utf16;
  if (utf8Path == nullptr || !Utf8ToUtf16(utf8Path, &utf16)) {
    return false;
  }
  const std::wstring path(utf16.begin(), utf16.end());
  // No access asked for: the file's attributes alone, whoever else has it open. A link or a
  // junction is followed to its file.
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  const bool known = GetFileInformationByHandle(file, info) != FALSE;
  CloseHandle(file);
  return known;
}

}  // namespace

bool SameFile(const char* pathA, const char* pathB) {
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  if (!FileIdentity(pathA, &a) || !FileIdentity(pathB, &b)) {
    return false;
  }
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}
