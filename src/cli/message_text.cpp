#include "cli/message_text.h"

#include <cstdio>

#include "text/builtin_texts.h"
#include "text/catalog.h"
#include "text/catalog_keys.h"
#include "version.h"

std::string CatalogOrBuiltinText(const char* key) {
  TextCatalog catalog;
  const char* text = catalog.GetLangText(SECTION_MESSAGE, key);
  if (text != nullptr && *text != '\0') {
    return text;
  }
  text = BuiltinText(SECTION_MESSAGE, key);
  return text != nullptr ? text : "";
}

std::string KeyedText(const char* key, const MessageLookup& lookup) {
  std::string line = "[";
  line += key;
  line += "]";
  const std::string text = lookup(key);
  if (!text.empty()) {
    line += " ";
    line += text;
  }
  return line;
}

void PrintError(const std::string& text, std::FILE* err) {
  std::fflush(stdout);  // keep the order of the two streams on a shared terminal
  std::fprintf(err, "%s: %s\n", OSVANE_CLI_NAME, text.c_str());
  std::fflush(err);
}
