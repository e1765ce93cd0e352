#include <windows.h>

#include <climits>
#include <new>
#include <string>

#include "platform/profile_reader.h"
#include "platform/profile_string.h"

namespace {

// The longest catalog read whole: far beyond any real one, and well inside the address space.
constexpr DWORD MAX_UNICODE_FILE_BYTES = 64u << 20;

// The service would read whatever opens under the name, and a pipe or a device in place of
// the catalog could hold every lookup for ever: such a catalog counts as missing. The
// catalog's path is in the ANSI code page, as the service takes it.
HANDLE OpenRegularFile(const char* path) {
  HANDLE file =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return INVALID_HANDLE_VALUE;
  }
  BY_HANDLE_FILE_INFORMATION information;
  const bool regular = GetFileType(file) == FILE_TYPE_DISK &&
                       GetFileInformationByHandle(file, &information) &&
                       (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (!regular) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

// Up to `limit` bytes from the file's current position on. False on a read error.
bool ReadUpTo(HANDLE file, DWORD limit, std::string* contents) {
  try {
    char chunk[4096];
    while (contents->size() < limit) {
      const DWORD wanted = static_cast<DWORD>(
          limit - contents->size() < sizeof chunk ? limit - contents->size() : sizeof chunk);
      DWORD got = 0;
      if (!ReadFile(file, chunk, wanted, &got, nullptr)) {
        return false;
      }
      if (got == 0) {
        return true;
      }
      contents->append(chunk, got);
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;  // a file too big to hold cannot be a text catalog
  }
}

// The file's contents when it begins with a Unicode mark; false for any other file.
bool ReadUnicodeFile(HANDLE file, std::string* contents) {
  if (!ReadUpTo(file, 3, contents) || !HasUnicodeMark(contents->data(), contents->size())) {
    return false;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart > MAX_UNICODE_FILE_BYTES) {
    contents->clear();  // a mark, but no catalog: as good as missing
    return true;
  }
  if (!ReadUpTo(file, MAX_UNICODE_FILE_BYTES, contents)) {
    contents->clear();
  }
  return true;
}

}  // namespace

TextEncoding ReadProfileString(const char* path, const char* section, const char* key, char* out,
                               std::size_t outSize, std::size_t maxCharacters) {
  if (outSize == 0) {
    return TextEncoding::Ansi;
  }
  out[0] = '\0';
  if (path == nullptr || section == nullptr || key == nullptr) {
    return TextEncoding::Ansi;  // a null name would ask the service for a listing, not one entry
  }
  HANDLE file = OpenRegularFile(path);
  if (file == INVALID_HANDLE_VALUE) {
    return TextEncoding::Ansi;
  }
  // A Unicode catalog is read by our reader, so that it reads the same on every system; the
  // rest goes to the system's service, by whose rules the ANSI catalogs were written.
  std::string contents;
  const bool unicode = ReadUnicodeFile(file, &contents);
  CloseHandle(file);
  if (unicode) {
    ReadUnicodeProfileEntry(contents.data(), contents.size(), section, key, out, outSize,
                            maxCharacters);
    return TextEncoding::Utf8;
  }
  std::size_t size = maxCharacters < outSize ? maxCharacters + 1 : outSize;
  size = size > UINT_MAX ? UINT_MAX : size;
  GetPrivateProfileStringA(section, key, "", out, static_cast<DWORD>(size), path);
  out[size - 1] = '\0';
  return TextEncoding::Ansi;
}
