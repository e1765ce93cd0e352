// Expected texts, read from the catalog a scenario gives the program, the way it reads them.
#ifndef OSVANE_TESTS_GUI_CATALOG_TEXT_H
#define OSVANE_TESTS_GUI_CATALOG_TEXT_H

#include <string>

namespace gui {

// "" when the file, the section or the key is missing.
std::string CatalogText(const std::string& catalogPath, const char* section, const char* key);

}  // namespace gui

#endif
