// One entry of an initialisation file on disk, read afresh at every lookup.
#ifndef OSVANE_TEXT_PROFILE_LOOKUP_H
#define OSVANE_TEXT_PROFILE_LOOKUP_H

#include <cstddef>

#include "platform/profile_string.h"
#include "text/text_encoding.h"

// Writes the value of `section`/`key` in the file at `path` into `out`, or "" when the file,
// section or key is missing: at most `maxCharacters` characters in at most outSize - 1 bytes,
// always zero-terminated. A file that begins with a UTF-8 or a UTF-16 little-endian mark is
// read as Unicode, and its value written as UTF-8; any other file is read by the system's
// ANSI rules, and its value left as it stands. On Windows that is the system's service
// itself, handed the path in the ANSI code page, or its short (8.3) form where the long one
// has no exact form there; where neither has, and on POSIX, our reader of the same rules
// reads it. `path` is UTF-8 on Windows, the bytes as they stand on POSIX. Returns the
// encoding of what it wrote.
TextEncoding ReadProfileString(const char* path, const char* section, const char* key, char* out,
                               std::size_t outSize, std::size_t maxCharacters);

// ReadProfileString with the short-form lookup named, so that a volume without short names
// can be stood in for (nullptr is the system's own lookup; POSIX looks up none). A Unicode
// value also goes to `wideOut` as UTF-16, as ReadUnicodeProfileEntry writes it; an ANSI one
// leaves it "".
TextEncoding ReadProfileStringWith(ShortPathLookup lookup, const char* path, const char* section,
                                   const char* key, char* out, std::size_t outSize,
                                   std::size_t maxCharacters, char16_t* wideOut = nullptr,
                                   std::size_t wideSize = 0);

#endif
