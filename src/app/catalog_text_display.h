// The one place where the window picks the ANSI or the wide form of a system call for a
// catalog text: an ANSI catalog's text goes to the ANSI call as it stands, a Unicode catalog's
// text to the wide call, so that it shows right under any code page.
#ifndef OSVANE_APP_CATALOG_TEXT_DISPLAY_H
#define OSVANE_APP_CATALOG_TEXT_DISPLAY_H

#include "text/catalog.h"

// Calls `show` with the text as `const char*` (ANSI) or as `const wchar_t*` (Unicode), and
// returns what it returns. `show` calls the overloaded text setter or message box, whose
// overloads are the A and the W system calls.
template <class Show>
auto ShowCatalogText(const CatalogText& text, Show show) {
  if (text.encoding == TextEncoding::Ansi) {
    return show(text.text);
  }
  // The catalog decoded the file's text once, into both forms: the wide one is as it stands.
  return show(reinterpret_cast<const wchar_t*>(text.wide));
}

#endif
