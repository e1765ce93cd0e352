#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>

#include "platform/append_lock_wait.h"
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
    case ERROR_WRITE_PROTECT:
      return FileFailure::ReadOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileFailure::DiskFull;
    case ERROR_FILE_TOO_LARGE:
      return FileFailure::SizeLimit;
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
  // Every write names the file's end as its place, so concurrent writers never overwrite
  // each other's lines. Reading and writing data as well: the last byte is read (a file that
  // may only be appended to could end in a torn line that would swallow the next record), and
  // a record the disk took only part of is cut off again.
  const DWORD shares = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file =
      CreateFileW(name.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_WRITE_DATA | SYNCHRONIZE,
                  shares, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return Fail(INVALID_HANDLE_VALUE, FailureFromSystemError(code), code, cause);
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    return Fail(file, FileFailure::NotRegularFile, 0, cause);
  }
  return reinterpret_cast<PlatformHandle>(file);
}

namespace {

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED place = {};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return place;
}

// Whether the file's last byte ends a line; true for an empty file, or one that cannot be read.
bool EndsWithLineEnd(HANDLE file, std::uint64_t size) {
  if (size == 0) {
    return true;
  }
  char last = '\n';
  DWORD got = 0;
  OVERLAPPED place = At(size - 1);
  return ReadFile(file, &last, 1, &got, &place) == 0 || got != 1 || last == '\n';
}

// One attempt at the file's lock among the appenders that lock. A file system without locks
// is written unlocked, as before. The locked byte lies far beyond any log's end, where no read
// or write goes.
LockAttempt TryAppendLock(HANDLE handle, OVERLAPPED* lockPlace) {
  *lockPlace = At(0x7FFFFFFF00000000ull);
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, lockPlace) !=
      0) {
    return LockAttempt::Taken;
  }
  const DWORD code = GetLastError();
  return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? LockAttempt::Held
                                                                  : LockAttempt::Unlockable;
}

AppendResult NotTaken(DWORD code) {
  return AppendResult{AppendEnd::NotTaken, FileError{FailureFromSystemError(code), code}};
}

}  // namespace

AppendResult AppendToFile(PlatformHandle file, const void* data, std::uint32_t length,
                          const AppendWait& wait) {
  const HANDLE handle = AsHandle(file);
  // One appender at a time among those that lock: the length before is where this write lands.
  OVERLAPPED lockPlace = {};
  bool locked = false;
  AppendResult result;
  result.end = AwaitAppendLock(
      wait, [handle, &lockPlace] { return TryAppendLock(handle, &lockPlace); }, &locked);
  if (result.end != AppendEnd::Appended) {
    return result;
  }
  LARGE_INTEGER size = {};
  const bool sized = GetFileSizeEx(handle, &size) != 0;
  std::string bytes;
  // A line never starts after a torn one: that one is ended first.
  if (sized && !EndsWithLineEnd(handle, static_cast<std::uint64_t>(size.QuadPart))) {
    bytes += '\n';
  }
  bytes.append(static_cast<const char*>(data), length);
  DWORD written = 0;
  OVERLAPPED end = At(~0ull);  // the file's end, wherever it is now
  const bool wrote =
      WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &end) != 0;
  DWORD code = wrote ? ERROR_DISK_FULL : GetLastError();
  bool ok = wrote && written == bytes.size();
  if (!ok && written > 0 && sized) {
    // A full disk took part of it: the record is whole or absent.
    if (SetFilePointerEx(handle, size, nullptr, FILE_BEGIN) != 0) {
      SetEndOfFile(handle);
    }
  }
  if (ok && FlushFileBuffers(handle) == 0) {
    ok = false;
    code = GetLastError();
  }
  if (!ok) {
    result = NotTaken(code);
  }
  if (locked) {
    UnlockFileEx(handle, 0, 1, 0, &lockPlace);
  }
  return result;
}
