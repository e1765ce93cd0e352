// Expected texts, read from the catalog a scenario gives the program, the way it reads them.
#ifndef OSVANE_TOOLS_WINDOW_DRIVER_CATALOG_TEXT_H
#define OSVANE_TOOLS_WINDOW_DRIVER_CATALOG_TEXT_H

#include <string>

namespace gui {

// "" when the file, the section or the key is missing.
std::string CatalogText(const std::string& catalogPath, const char* section, const char* key);

// The text as a translator wrote it, in whichever encoding the file is: UTF-8 or UTF-16 LE
// after their byte-order marks, else the ANSI code page. Blanks around the key and the value
// and one pair of quotation marks around the value are not part of it. "" when missing.
std::wstring CatalogTextWide(const std::string& catalogPath, const char* section, const char* key);

}  // namespace gui

#endif
