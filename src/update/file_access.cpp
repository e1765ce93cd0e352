#include "update/file_access.h"

PlatformHandle PlatformFileAccess::Open(const char* path, FileShare share) {
  return OpenFileForReading(path, share);
}

bool PlatformFileAccess::QuerySize(PlatformHandle file, std::uint64_t* size) {
  return QueryFileSize(file, size);
}

bool PlatformFileAccess::Read(PlatformHandle file, void* buffer, std::uint32_t length,
                              std::uint32_t* bytesRead) {
  return ReadFromFile(file, buffer, length, bytesRead);
}

void PlatformFileAccess::Close(PlatformHandle file) {
  ClosePlatformHandle(file);
}
