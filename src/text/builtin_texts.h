// The English catalog's texts built into the program, for a front-end that falls back on them
// when the catalog is missing or silent (the command line does; the window shows the catalog
// alone). The build writes the table from lang/lang.ini (cmake/generate_builtin_texts.py), so
// the two cannot differ, and stops when lang.ini and catalog_keys.h do not name the same keys.
#ifndef OSVANE_TEXT_BUILTIN_TEXTS_H
#define OSVANE_TEXT_BUILTIN_TEXTS_H

#include <cstddef>

struct BuiltinEntry {
  const char* section;
  const char* key;
  const char* text;
};

// Every entry of lang/lang.ini, in its order.
extern const BuiltinEntry BUILTIN_ENTRIES[];
extern const std::size_t BUILTIN_ENTRY_COUNT;

// The built-in English text of a catalog entry; "" for an unknown one.
const char* BuiltinText(const char* section, const char* key);

#endif
