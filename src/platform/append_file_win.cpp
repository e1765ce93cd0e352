#include <windows.h>

#include <string>

#include "platform/append_file.h"
#include "platform/utf16_text.h"

namespace {

FileFailure FailureFromSystemError(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return FileFailure::NotFound;
    case ERROR_ACCESS_DENIED:
      return FileFailure::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileFailure::InUse;
    case ERROR_INVALID_NAME:
      return FileFailure::BadName;
    default:
      return FileFailure::Other;
  }
}

}  // namespace

PlatformHandle OpenFileForAppending(const char* path, FileError* error) {
  FileError ignored;
  FileError& cause = error != nullptr ? *error : ignored;
  cause = FileError{};
  std::u16string utf16;
  if (path == nullptr || *path == '\0' || !Utf8ToUtf16(path, &utf16)) {
    cause = FileError{FileFailure::BadName, ERROR_INVALID_NAME};
    return INVALID_PLATFORM_HANDLE;
  }
  const std::wstring name(utf16.begin(), utf16.end());
  // FILE_APPEND_DATA without FILE_WRITE_DATA: the system puts every write at the end of the
  // file, so concurrent writers never overwrite each other's lines.
  const HANDLE file = CreateFileW(name.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    cause = FileError{FailureFromSystemError(code), code};
    return INVALID_PLATFORM_HANDLE;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    cause = FileError{FileFailure::NotRegularFile, 0};
    return INVALID_PLATFORM_HANDLE;
  }
  return reinterpret_cast<PlatformHandle>(file);
}

bool AppendToFile(PlatformHandle file, const void* data, std::uint32_t length) {
  const HANDLE handle = reinterpret_cast<HANDLE>(file);
  DWORD written = 0;
  if (WriteFile(handle, data, length, &written, nullptr) == 0 || written != length) {
    return false;
  }
  return FlushFileBuffers(handle) != 0;
}
