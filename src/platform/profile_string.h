// The platform's profile-string service: one entry of an initialisation file.
#ifndef OSVANE_PLATFORM_PROFILE_STRING_H
#define OSVANE_PLATFORM_PROFILE_STRING_H

#include <cstddef>

#include "platform/text_encoding.h"

// Writes the value of `section`/`key` in the file at `path` into `out`, or "" when the file,
// section or key is missing: at most `maxCharacters` characters in at most outSize - 1 bytes,
// always zero-terminated. A file that begins with a UTF-8 or a UTF-16 little-endian mark is
// read as Unicode, and its value written as UTF-8; any other file is read by the system's
// ANSI rules (on Windows the system's service itself), and its value left as it stands.
// Returns the encoding of what it wrote.
TextEncoding ReadProfileString(const char* path, const char* section, const char* key, char* out,
                               std::size_t outSize, std::size_t maxCharacters);

#endif
