// English texts built into the command line, for when the catalog is missing or silent.
#ifndef OSVANE_TEXT_BUILTIN_TEXTS_H
#define OSVANE_TEXT_BUILTIN_TEXTS_H

// The built-in English text of a catalog entry; "" for an unknown one.
const char* BuiltinText(const char* section, const char* key);

#endif
