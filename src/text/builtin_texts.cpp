#include "text/builtin_texts.h"

#include <cstring>

const char* BuiltinText(const char* section, const char* key) {
  if (section == nullptr || key == nullptr) {
    return "";
  }
  for (std::size_t i = 0; i < BUILTIN_ENTRY_COUNT; ++i) {
    const BuiltinEntry& entry = BUILTIN_ENTRIES[i];
    if (std::strcmp(entry.section, section) == 0 && std::strcmp(entry.key, key) == 0) {
      return entry.text;
    }
  }
  return "";
}
