// Reads one entry of an initialisation file by the rules of the Windows profile-string
// service, so that the catalog gives the same answers on every platform.
#ifndef OSVANE_PLATFORM_PROFILE_READER_H
#define OSVANE_PLATFORM_PROFILE_READER_H

#include <cstddef>

// Looks `section`/`key` up in the file contents `text` of `length` bytes and writes the value
// into `out` (always zero-terminated when outSize > 0), at most outSize - 1 characters.
// Missing section or key gives "". Returns the number of characters written.
std::size_t ReadProfileEntry(const char* text, std::size_t length, const char* section,
                             const char* key, char* out, std::size_t outSize);

#endif
