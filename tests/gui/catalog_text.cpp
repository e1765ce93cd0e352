#include "catalog_text.h"

#include <windows.h>

namespace gui {

std::string CatalogText(const std::string& catalogPath, const char* section, const char* key) {
  char text[4096] = "";
  DWORD length = GetPrivateProfileStringA(section, key, "", text, sizeof text, catalogPath.c_str());
  return std::string(text, length);
}

}  // namespace gui
