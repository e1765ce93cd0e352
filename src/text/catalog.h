// The text catalog: "lang.ini" beside the executable, read afresh at every lookup.
#ifndef OSVANE_TEXT_CATALOG_H
#define OSVANE_TEXT_CATALOG_H

#include <cstddef>

constexpr std::size_t CATALOG_BUFFER_SIZE = 260;  // 259 characters and the terminating zero
constexpr std::size_t CATALOG_PATH_SIZE = 260;
constexpr const char* CATALOG_FILE_NAME = "lang.ini";

// Forms drive + directory + "lang.ini" from the executable's full path. The directory ends at
// the last '\' or '/'. False, with `out` set to "", when the result would not fit in
// `outSize` bytes or the path has no directory.
bool BuildCatalogPath(const char* executablePath, char* out, std::size_t outSize);

class TextCatalog {
 public:
  // The entry's value, or the empty text for a missing file, section or key. The result is
  // this catalog's one buffer, valid until its next lookup.
  const char* GetLangText(const char* section, const char* key);

  // The same lookup in the catalog beside `executablePath` rather than the running executable.
  const char* LookUpBeside(const char* executablePath, const char* section, const char* key);

 private:
  char catalogBuffer[CATALOG_BUFFER_SIZE] = {};
};

#endif
