#include "text/catalog.h"

#include <cstring>
#include <string>

#include "platform/module_path.h"
#include "text/code_points.h"
#include "text/profile_lookup.h"

namespace {

// "X:" at the start of a path; other paths (network, POSIX) have no drive.
std::size_t DriveLength(const char* path) {
  const char letter = path[0];
  const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  return isLetter && path[1] == ':' ? 2 : 0;
}

// The path's length as Windows counts it: UTF-16 units. A byte that begins no well-formed
// character counts as one.
std::size_t Utf16Length(const char* path) {
  std::size_t units = 0;
  for (const char32_t codePoint : DecodeUtf8(path, std::strlen(path))) {
    units += codePoint > 0xFFFF ? 2 : 1;
  }
  return units;
}

bool FitsThePathBuffer(const char* path) {
  return Utf16Length(path) < CATALOG_PATH_SIZE;
}

}  // namespace

bool BuildCatalogPath(const char* executablePath, char* out, std::size_t outSize) {
  if (outSize == 0) {
    return false;
  }
  out[0] = '\0';
  if (executablePath == nullptr) {
    return false;
  }
  const std::size_t driveLength = DriveLength(executablePath);
  const char* lastSlash = nullptr;
  for (const char* cursor = executablePath + driveLength; *cursor != '\0'; ++cursor) {
    if (*cursor == '\\' || *cursor == '/') {
      lastSlash = cursor;
    }
  }
  if (lastSlash == nullptr) {
    return false;
  }
  // Drive and directory are both leading parts of the path, so they are copied as one.
  const std::size_t prefixLength = static_cast<std::size_t>(lastSlash - executablePath) + 1;
  const std::size_t nameLength = std::strlen(CATALOG_FILE_NAME);
  if (prefixLength + nameLength >= outSize) {
    return false;
  }
  std::memcpy(out, executablePath, prefixLength);
  std::memcpy(out + prefixLength, CATALOG_FILE_NAME, nameLength + 1);
  return true;
}

CatalogText TextCatalog::GetLangText(const char* section, const char* key) {
  // From the UTF-16 path: the ANSI one has '?' for every character outside the code page,
  // and names no folder.
  std::string executablePath;
  if (!GetExecutablePathUtf8(&executablePath) || !FitsThePathBuffer(executablePath.c_str())) {
    catalogBuffer[0] = '\0';
    wideBuffer[0] = u'\0';
    return {catalogBuffer, TextEncoding::Ansi, wideBuffer};
  }
  return LookUpBeside(executablePath.c_str(), section, key);
}

CatalogText TextCatalog::LookUpBeside(const char* executablePath, const char* section,
                                      const char* key) {
  catalogBuffer[0] = '\0';
  wideBuffer[0] = u'\0';
  char catalogPath[CATALOG_PATH_BUFFER_SIZE];
  if (!BuildCatalogPath(executablePath, catalogPath, sizeof catalogPath) ||
      !FitsThePathBuffer(catalogPath)) {
    return {catalogBuffer, TextEncoding::Ansi, wideBuffer};
  }
  // Read afresh every time: a catalog replaced while the tool runs is seen at once.
  const TextEncoding encoding =
      ReadProfileStringWith(nullptr, catalogPath, section, key, catalogBuffer, sizeof catalogBuffer,
                            CATALOG_TEXT_CHARACTERS, wideBuffer, CATALOG_WIDE_BUFFER_UNITS);
  return {catalogBuffer, encoding, wideBuffer};
}
