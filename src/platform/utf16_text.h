// UTF-8, as the core carries text and paths, and UTF-16, as the wide Windows system calls
// take them. Both directions refuse ill-formed input (a stray byte, an overlong form, an
// unpaired surrogate) instead of changing it, so a round trip gives back exactly what went in.
#ifndef OSVANE_PLATFORM_UTF16_TEXT_H
#define OSVANE_PLATFORM_UTF16_TEXT_H

#include <string>

bool Utf8ToUtf16(const std::string& utf8, std::u16string* utf16);
bool Utf16ToUtf8(const std::u16string& utf16, std::string* utf8);

#endif
