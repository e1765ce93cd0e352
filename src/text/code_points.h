// Unicode text as a run of code points, decoded from UTF-8 or UTF-16 little-endian bytes of a
// file that nobody checked: every ill-formed part becomes one U+FFFD, as the system's own
// conversions do, so that a damaged file still reads as far as it is sound.
#ifndef OSVANE_TEXT_CODE_POINTS_H
#define OSVANE_TEXT_CODE_POINTS_H

#include <cstddef>
#include <string>

#include "platform/unicode_sequences.h"

// UTF-8 bytes: a stray or missing continuation byte, an overlong form, a surrogate or a value
// beyond U+10FFFF each give U+FFFD for the longest prefix that could have begun a character.
std::u32string DecodeUtf8(const char* bytes, std::size_t length);

// UTF-16 little-endian bytes: an unpaired surrogate gives U+FFFD; an odd last byte is no unit.
std::u32string DecodeUtf16Le(const char* bytes, std::size_t length);

#endif
