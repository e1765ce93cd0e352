// Reads one entry of an initialisation file by the rules of the Windows profile-string
// service, so that the catalog gives the same answers on every platform.
#ifndef OSVANE_TEXT_PROFILE_READER_H
#define OSVANE_TEXT_PROFILE_READER_H

#include <cstddef>

// Looks `section`/`key` up in the file contents `text` of `length` bytes and writes the value
// into `out` (always zero-terminated when outSize > 0), at most outSize - 1 characters.
// Missing section or key gives "". Returns the number of characters written. The text is
// read as the ANSI service reads it: byte by byte, or as UTF-16 after a UTF-16 mark, whose
// characters beyond ASCII come back as '?'.
std::size_t ReadProfileEntry(const char* text, std::size_t length, const char* section,
                             const char* key, char* out, std::size_t outSize);

// True when the file begins with a UTF-8 or a UTF-16 little-endian byte-order mark: its texts
// are Unicode, read with ReadUnicodeProfileEntry. `length` may cover just the first bytes.
bool HasUnicodeMark(const char* text, std::size_t length);

// The same rules over Unicode text: UTF-16 little-endian after its mark, UTF-8 otherwise (a
// UTF-8 mark skipped), with every ill-formed part read as U+FFFD. Names and the value are
// counted in characters (code points): at most `maxCharacters` of them are written, as UTF-8,
// and never a part of one; the quote rule takes the service's buffer as maxCharacters + 1
// characters. `section` and `key` are UTF-8. Writes at most outSize - 1 bytes, always
// zero-terminated when outSize > 0, and returns the number of bytes written. When `wideOut`
// is given, the same characters go there as UTF-16 too, at most wideSize - 1 units, always
// zero-terminated (2 * maxCharacters + 1 units hold any value): a caller that hands the value
// to a wide system call needs no second decoding. A character that fits only one of the two
// buffers ends the value in both.
std::size_t ReadUnicodeProfileEntry(const char* text, std::size_t length, const char* section,
                                    const char* key, char* out, std::size_t outSize,
                                    std::size_t maxCharacters, char16_t* wideOut = nullptr,
                                    std::size_t wideSize = 0);

#endif
