#include <windows.h>

#include <climits>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "platform/profile_string.h"
#include "platform/utf16_text.h"

namespace {

// The longest catalog read whole: far beyond any real one, and well inside the address space.
constexpr DWORD MAX_CATALOG_FILE_BYTES = 64u << 20;

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The service would read whatever opens under the name, and a pipe or a device in place of
// the catalog could hold every lookup for ever: such a catalog counts as missing. Opened by
// its UTF-16 name, so that a folder named outside the ANSI code page is found too.
HANDLE OpenRegularFile(const std::u16string& path) {
  HANDLE file =
      CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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

HANDLE AsHandle(PlatformHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

bool SystemShortPath(const std::u16string& path, std::u16string* shortPath) {
  const DWORD units = GetShortPathNameW(Wide(path), nullptr, 0);
  if (units == 0) {
    return false;
  }
  std::vector<wchar_t> buffer(units);
  const DWORD length = GetShortPathNameW(Wide(path), buffer.data(), units);
  if (length == 0 || length >= units) {
    return false;
  }
  shortPath->assign(reinterpret_cast<const char16_t*>(buffer.data()), length);
  return true;
}

// `path` in the ANSI code page, as the ANSI service takes it: false when a character has no
// exact form there (the service would get '?' and find nothing) or the form takes MAX_PATH
// bytes or more, which in a double-byte code page it may where its UTF-16 form does not.
bool AnsiFormOf(const std::u16string& path, std::string* ansi) {
  if (path.empty() || path.size() >= MAX_PATH) {
    return false;
  }
  const UINT codePage = GetACP();
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int units = static_cast<int>(path.size());
  char bytes[MAX_PATH];
  const int length = WideCharToMultiByte(codePage, flags, Wide(path), units, bytes, MAX_PATH - 1,
                                         nullptr, nullptr);
  if (length <= 0) {
    return false;
  }
  // A character without an exact form came out as the default character: back again, it
  // differs.
  wchar_t back[MAX_PATH];
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, length, back, MAX_PATH) != units ||
      std::wmemcmp(back, Wide(path), static_cast<std::size_t>(units)) != 0) {
    return false;
  }
  ansi->assign(bytes, static_cast<std::size_t>(length));
  return true;
}

// The path the ANSI service can be handed for `path`: its long form, else its short one.
bool ServicePathOf(ShortPathLookup lookup, const std::u16string& path, std::string* ansi) {
  if (AnsiFormOf(path, ansi)) {
    return true;
  }
  std::u16string shortPath;
  return lookup(path, &shortPath) && AnsiFormOf(shortPath, ansi);
}

}  // namespace

ProfileFile::ProfileFile(const char* path) {
  if (path != nullptr && Utf8ToUtf16(path, &widePath) && !widePath.empty()) {
    handle = reinterpret_cast<PlatformHandle>(OpenRegularFile(widePath));
  }
}

bool ProfileFile::ReadUpTo(std::size_t count, std::string* contents) {
  const std::size_t goal = contents->size() + count;
  try {
    char chunk[4096];
    while (contents->size() < goal) {
      const DWORD wanted = static_cast<DWORD>(
          goal - contents->size() < sizeof chunk ? goal - contents->size() : sizeof chunk);
      DWORD got = 0;
      if (!ReadFile(AsHandle(handle), chunk, wanted, &got, nullptr)) {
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

bool ProfileFile::ReadRest(std::string* contents) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(AsHandle(handle), &size) || size.QuadPart > MAX_CATALOG_FILE_BYTES ||
      contents->size() > MAX_CATALOG_FILE_BYTES ||
      !ReadUpTo(MAX_CATALOG_FILE_BYTES - contents->size(), contents)) {
    contents->clear();
    return false;
  }
  return true;
}

bool ProfileFile::AskSystemService(ShortPathLookup lookup, const char* section, const char* key,
                                   char* out, std::size_t size) {
  std::string servicePath;
  if (size == 0 ||
      !ServicePathOf(lookup != nullptr ? lookup : SystemShortPath, widePath, &servicePath)) {
    return false;
  }
  Close();
  size = size > UINT_MAX ? UINT_MAX : size;
  GetPrivateProfileStringA(section, key, "", out, static_cast<DWORD>(size), servicePath.c_str());
  out[size - 1] = '\0';
  return true;
}
