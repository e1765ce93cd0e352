// The English catalog's texts built into the program, for a front-end that falls back on them
// when the catalog is missing or silent (the command line does; the window shows the catalog
// alone).
#ifndef OSVANE_TEXT_BUILTIN_TEXTS_H
#define OSVANE_TEXT_BUILTIN_TEXTS_H

// The built-in English text of a catalog entry; "" for an unknown one.
const char* BuiltinText(const char* section, const char* key);

#endif
