#include <windows.h>

#include <cwchar>
#include <string>

#include "platform/file_io.h"
#include "platform/utf16_text.h"

namespace {

HANDLE AsHandle(PlatformHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

// The name as the wide system calls take it. A path of MAX_PATH characters or more reaches
// them only in the extended-length form ("\\?\"), which must be absolute and is taken as it
// stands, so the full path is formed first.
bool SystemPath(const char* utf8Path, std::wstring* path) {
  std::u16string utf16;
  if (utf8Path == nullptr || !Utf8ToUtf16(utf8Path, &utf16)) {
    return false;
  }
  path->assign(utf16.begin(), utf16.end());
  if (path->empty() || StartsWith(*path, L"\\\\?\\") || StartsWith(*path, L"\\\\.\\")) {
    return true;
  }
  const DWORD needed = GetFullPathNameW(path->c_str(), 0, nullptr, nullptr);
  if (needed == 0) {
    return true;  // the open itself says what is wrong with the name
  }
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path->c_str(), needed, &full[0], nullptr);
  if (length == 0 || length >= needed) {
    return true;
  }
  full.resize(length);
  if (full.size() < MAX_PATH) {
    return true;
  }
  if (StartsWith(full, L"\\\\")) {
    *path = L"\\\\?\\UNC\\" + full.substr(2);
  } else {
    *path = L"\\\\?\\" + full;
  }
  return true;
}

FileFailure FailureFromSystemError(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return FileFailure::NotFound;
    case ERROR_ACCESS_DENIED:
      return FileFailure::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileFailure::InUse;
    case ERROR_INVALID_NAME:
      return FileFailure::BadName;
    case ERROR_PIPE_BUSY:
      return FileFailure::NotRegularFile;
    default:
      return FileFailure::Other;
  }
}

PlatformHandle Fail(HANDLE file, FileFailure failure, DWORD code, FileError* error) {
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
  }
  *error = FileError{failure, code};
  return INVALID_PLATFORM_HANDLE;
}

}  // namespace

PlatformHandle OpenFileForReading(const char* path, FileShare share, FileError* error) {
  FileError ignored;
  FileError* cause = error != nullptr ? error : &ignored;
  *cause = FileError{};
  std::wstring name;
  if (!SystemPath(path, &name)) {
    return Fail(INVALID_HANDLE_VALUE, FileFailure::BadName, 0, cause);
  }
  // Opening a name in the device space ("\\.\pipe\..." and the like) would connect to
  // whatever serves it: no update file lives there.
  if (StartsWith(name, L"\\\\.\\")) {
    return Fail(INVALID_HANDLE_VALUE, FileFailure::NotRegularFile, 0, cause);
  }
  const DWORD shareMode = share == FileShare::Read ? FILE_SHARE_READ : 0;
  HANDLE file =
      CreateFileW(name.c_str(), GENERIC_READ, shareMode, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    FileFailure failure = FailureFromSystemError(code);
    if (code == ERROR_ACCESS_DENIED) {
      // A directory cannot be opened as a file, and the system says only "access denied".
      const DWORD attributes = GetFileAttributesW(name.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        failure = FileFailure::IsDirectory;
      }
    }
    return Fail(INVALID_HANDLE_VALUE, failure, code, cause);
  }
  // A pipe, a console or a character device opens as well; only a file on a disk holds a
  // whole image.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    return Fail(file, FileFailure::NotRegularFile, 0, cause);
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(file, &information) &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Fail(file, FileFailure::IsDirectory, 0, cause);
  }
  return reinterpret_cast<PlatformHandle>(file);
}

bool QueryFileSize(PlatformHandle file, std::uint64_t* size) {
  DWORD high = 0;
  SetLastError(NO_ERROR);
  const DWORD low = GetFileSize(AsHandle(file), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
    return false;
  }
  *size = static_cast<std::uint64_t>(high) << 32 | low;
  return true;
}

bool ReadFromFile(PlatformHandle file, void* buffer, std::uint32_t length,
                  std::uint32_t* bytesRead) {
  auto* cursor = static_cast<char*>(buffer);
  std::uint32_t total = 0;
  while (total < length) {
    DWORD got = 0;
    if (!ReadFile(AsHandle(file), cursor + total, length - total, &got, nullptr)) {
      *bytesRead = total;
      return false;
    }
    if (got == 0) {
      break;
    }
    total += got;
  }
  *bytesRead = total;
  return true;
}

void ClosePlatformHandle(PlatformHandle handle) {
  if (handle != INVALID_PLATFORM_HANDLE) {
    CloseHandle(AsHandle(handle));
  }
}

PlatformHandle OpenFileForAppending(const char* path, FileError* error) {
  FileError ignored;
  FileError* cause = error != nullptr ? error : &ignored;
  *cause = FileError{};
  std::wstring name;
  if (path == nullptr || *path == '\0' || !SystemPath(path, &name)) {
    return Fail(INVALID_HANDLE_VALUE, FileFailure::BadName, ERROR_INVALID_NAME, cause);
  }
  // FILE_APPEND_DATA without FILE_WRITE_DATA: the system puts every write at the end of the
  // file, so concurrent writers never overwrite each other's lines.
  const HANDLE file = CreateFileW(name.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return Fail(INVALID_HANDLE_VALUE, FailureFromSystemError(code), code, cause);
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    return Fail(file, FileFailure::NotRegularFile, 0, cause);
  }
  return reinterpret_cast<PlatformHandle>(file);
}

bool AppendToFile(PlatformHandle file, const void* data, std::uint32_t length) {
  const HANDLE handle = AsHandle(file);
  DWORD written = 0;
  if (WriteFile(handle, data, length, &written, nullptr) == 0 || written != length) {
    return false;
  }
  return FlushFileBuffers(handle) != 0;
}
