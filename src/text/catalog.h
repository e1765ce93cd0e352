// The text catalog: "lang.ini" beside the executable, read afresh at every lookup.
#ifndef OSVANE_TEXT_CATALOG_H
#define OSVANE_TEXT_CATALOG_H

#include <cstddef>

#include "platform/unicode_sequences.h"
#include "text/text_encoding.h"

// A text is cut to 259 characters, and the buffer has room for that many in either encoding:
// in UTF-8 a character takes up to four bytes.
constexpr std::size_t CATALOG_TEXT_CHARACTERS = 259;
constexpr std::size_t CATALOG_BUFFER_SIZE = CATALOG_TEXT_CHARACTERS * UTF8_MAX_BYTES + 1;
// The same text as UTF-16, for the window's wide calls: two units a character at most.
constexpr std::size_t CATALOG_WIDE_BUFFER_UNITS = CATALOG_TEXT_CHARACTERS * UTF16_MAX_UNITS + 1;
// A path (the executable's and the catalog's) has room for 259 characters as Windows counts
// them, in UTF-16 units, whatever form it is then handed on in; the catalog path's UTF-8 form
// takes at most three bytes a unit.
constexpr std::size_t CATALOG_PATH_SIZE = 260;
constexpr std::size_t CATALOG_PATH_BUFFER_SIZE = (CATALOG_PATH_SIZE - 1) * 3 + 1;
constexpr const char* CATALOG_FILE_NAME = "lang.ini";

// Forms drive + directory + "lang.ini" from the executable's full path. The directory ends at
// the last '\' or '/'. False, with `out` set to "", when the result would not fit in
// `outSize` bytes or the path has no directory.
bool BuildCatalogPath(const char* executablePath, char* out, std::size_t outSize);

// What a lookup gives: the text, in the catalog's one buffer, and the encoding it is in.
// A catalog that begins with a UTF-8 or UTF-16 mark gives UTF-8; any other, its ANSI bytes.
// A Unicode text comes as UTF-16 too, decoded from the file with the UTF-8 one, for the wide
// system calls; an ANSI text leaves that one "".
struct CatalogText {
  const char* text;
  TextEncoding encoding;
  const char16_t* wide;
};

class TextCatalog {
 public:
  // The entry's value, or the empty text for a missing file, section or key. The text is
  // in this catalog's buffers, valid until its next lookup.
  CatalogText GetLangText(const char* section, const char* key);

  // The same lookup in the catalog beside `executablePath` (UTF-8 on Windows, as the core
  // carries paths) rather than the running executable.
  CatalogText LookUpBeside(const char* executablePath, const char* section, const char* key);

 private:
  // The one result of every lookup. A window's timer may look up a text inside the modal
  // loop of a box that shows an earlier one: callers hand each text on before anything runs.
  char catalogBuffer[CATALOG_BUFFER_SIZE] = {};
  char16_t wideBuffer[CATALOG_WIDE_BUFFER_UNITS] = {};
};

#endif
