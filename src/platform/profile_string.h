// The platform's profile-string service: one entry of an initialisation file.
#ifndef OSVANE_PLATFORM_PROFILE_STRING_H
#define OSVANE_PLATFORM_PROFILE_STRING_H

#include <cstddef>
#include <string>

#include "platform/text_encoding.h"

// Writes the value of `section`/`key` in the file at `path` into `out`, or "" when the file,
// section or key is missing: at most `maxCharacters` characters in at most outSize - 1 bytes,
// always zero-terminated. A file that begins with a UTF-8 or a UTF-16 little-endian mark is
// read as Unicode, and its value written as UTF-8; any other file is read by the system's
// ANSI rules, and its value left as it stands. On Windows that is the system's service
// itself, handed the path in the ANSI code page, or its short (8.3) form where the long one
// has no exact form there; where neither has, our reader of the same rules reads it.
// `path` is UTF-8 on Windows, the bytes as they stand on POSIX. Returns the encoding of what
// it wrote.
TextEncoding ReadProfileString(const char* path, const char* section, const char* key, char* out,
                               std::size_t outSize, std::size_t maxCharacters);

// The short (8.3) form of a full UTF-16 path as the system gives it; false where it gives
// none. A volume with short names off gives the long path back.
using ShortPathLookup = bool (*)(const std::u16string& path, std::u16string* shortPath);

// ReadProfileString with the short-form lookup named, so that a volume without short names
// can be stood in for. nullptr is the system's own lookup; POSIX looks up none.
TextEncoding ReadProfileStringWith(ShortPathLookup lookup, const char* path, const char* section,
                                   const char* key, char* out, std::size_t outSize,
                                   std::size_t maxCharacters);

#endif
