// The platform's profile-string service: one entry of an initialisation file.
#ifndef OSVANE_PLATFORM_PROFILE_STRING_H
#define OSVANE_PLATFORM_PROFILE_STRING_H

#include <cstddef>

// Writes the value of `section`/`key` in the file at `path` into `out`, or "" when the file,
// section or key is missing. At most outSize - 1 characters, always zero-terminated.
void ReadProfileString(const char* path, const char* section, const char* key, char* out,
                       std::size_t outSize);

#endif
