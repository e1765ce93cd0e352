#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <new>
#include <string>

#include "platform/file_io.h"
#include "platform/profile_reader.h"
#include "platform/profile_string.h"

namespace {

// The whole file, read afresh. False when it cannot be opened or read, or is no regular
// file: a FIFO or a device in its place would hang or never end every lookup.
bool ReadWholeFile(const char* path, std::string* contents) {
  const PlatformHandle file = OpenFileForReading(path, FileShare::Read);
  if (file == INVALID_PLATFORM_HANDLE) {
    return false;
  }
  const int fd = static_cast<int>(file);
  struct stat status;
  bool ok = ::fstat(fd, &status) == 0;
  try {
    if (ok) {
      contents->reserve(static_cast<std::size_t>(status.st_size));
    }
    char chunk[4096];
    while (ok) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        ok = got == 0;
        break;
      }
      contents->append(chunk, static_cast<std::size_t>(got));
    }
  } catch (const std::bad_alloc&) {
    ok = false;  // a file too big to hold cannot be a text catalog
  }
  ::close(fd);
  return ok;
}

}  // namespace

TextEncoding ReadProfileString(const char* path, const char* section, const char* key, char* out,
                               std::size_t outSize, std::size_t maxCharacters) {
  return ReadProfileStringWith(nullptr, path, section, key, out, outSize, maxCharacters);
}

TextEncoding ReadProfileStringWith(ShortPathLookup /*lookup*/, const char* path,
                                   const char* section, const char* key, char* out,
                                   std::size_t outSize, std::size_t maxCharacters) {
  if (outSize == 0) {
    return TextEncoding::Ansi;
  }
  out[0] = '\0';
  std::string contents;
  if (path == nullptr || !ReadWholeFile(path, &contents)) {
    return TextEncoding::Ansi;
  }
  if (HasUnicodeMark(contents.data(), contents.size())) {
    ReadUnicodeProfileEntry(contents.data(), contents.size(), section, key, out, outSize,
                            maxCharacters);
    return TextEncoding::Utf8;
  }
  // The ANSI rules count a character as a byte.
  const std::size_t size = maxCharacters < outSize ? maxCharacters + 1 : outSize;
  ReadProfileEntry(contents.data(), contents.size(), section, key, out, size);
  return TextEncoding::Ansi;
}
