#include <windows.h>

#include "platform/file_io.h"

namespace {

HANDLE AsHandle(PlatformHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

PlatformHandle OpenFileForReading(const char* path, FileShare share) {
  const DWORD shareMode = share == FileShare::Read ? FILE_SHARE_READ : 0;
  HANDLE file = CreateFileA(path, GENERIC_READ, shareMode, nullptr, OPEN_EXISTING, 0, nullptr);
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
