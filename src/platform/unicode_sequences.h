// One code point as a sequence of UTF-8 bytes or UTF-16 units, both ways. This is the one
// decoder of each form: the platform's own conversions (utf16_text_posix.cpp) refuse what
// it finds ill-formed, the text layer's code points (text/code_points.h) put U+FFFD in its
// place. It lives in the platform, below both, because the platform may not reach the text
// layer.
#ifndef OSVANE_PLATFORM_UNICODE_SEQUENCES_H
#define OSVANE_PLATFORM_UNICODE_SEQUENCES_H

#include <cstddef>

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

constexpr std::size_t UTF8_MAX_BYTES = 4;   // the longest UTF-8 form of one code point
constexpr std::size_t UTF16_MAX_UNITS = 2;  // the longest UTF-16 form of one code point

// The character that a run of units begins with.
struct UnicodeSequence {
  char32_t codePoint;  // REPLACEMENT_CHARACTER when the sequence is ill-formed
  std::size_t length;  // the units it takes, at least one
  bool wellFormed;
};

// The character at the start of `length` (at least one) UTF-8 bytes. A stray or missing
// continuation byte, an overlong form, a surrogate or a value beyond U+10FFFF is ill-formed,
// and takes the longest prefix that could have begun a character: the byte that broke it
// begins the next one.
UnicodeSequence DecodeUtf8Sequence(const unsigned char* bytes, std::size_t length);

// The character at the start of `length` (at least one) UTF-16 units: a surrogate pair, or
// one unit. An unpaired surrogate is ill-formed and takes that unit alone.
UnicodeSequence DecodeUtf16Sequence(const char16_t* units, std::size_t length);

// Write the form of `codePoint` to `out` (room for UTF8_MAX_BYTES or UTF16_MAX_UNITS) and
// return its length; a surrogate or a value beyond U+10FFFF is written as U+FFFD.
std::size_t EncodeUtf8(char32_t codePoint, char* out);
std::size_t EncodeUtf16(char32_t codePoint, char16_t* out);

#endif
