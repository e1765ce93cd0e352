#include "update/file_access.h"

PlatformHandle PlatformFileAccess::Open(const char* path, FileShare share, FileError* error) {
  return OpenFileForReading(path, share, error);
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

LoadableFile OpenLoadableFile(FileAccess& files, const char* path, FileShare share) {
  LoadableFile loadable;
  const PlatformHandle file = files.Open(path, share, &loadable.error);
  if (file == INVALID_PLATFORM_HANDLE) {
    if (loadable.error.failure == FileFailure::None) {
      loadable.error.failure = FileFailure::Other;  // an open that fails says why, or this
    }
    return loadable;
  }
  std::uint64_t size = 0;
  if (!files.QuerySize(file, &size)) {
    files.Close(file);
    loadable.error.failure = FileFailure::SizeUnknown;
    return loadable;
  }
  if (size > LARGEST_LOADABLE_SIZE) {
    files.Close(file);
    loadable.error.failure = FileFailure::TooLarge;
    return loadable;
  }
  loadable.handle = file;
  loadable.size = size;
  return loadable;
}

bool LoadFileInto(FileAccess& files, PlatformHandle file, std::uint8_t* block, std::uint32_t size,
                  Sha256* digest, std::uint32_t* bytesRead) {
  const std::uint32_t piece = digest != nullptr ? LOAD_PIECE_SIZE : size;
  std::uint32_t total = 0;
  bool ok = true;
  while (total < size) {
    const std::uint32_t asked = size - total < piece ? size - total : piece;
    std::uint32_t got = 0;
    ok = files.Read(file, block + total, asked, &got);
    if (!ok || got == 0) {
      break;
    }
    if (digest != nullptr) {
      digest->Update(block + total, got);
    }
    total += got;
  }
  *bytesRead = total;
  return ok;
}
