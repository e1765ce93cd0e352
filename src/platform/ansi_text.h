// Text of the system's ANSI code page, as the ANSI system calls and an ANSI catalog give it.
#ifndef OSVANE_PLATFORM_ANSI_TEXT_H
#define OSVANE_PLATFORM_ANSI_TEXT_H

#include <string>

// The same text as UTF-8. On POSIX there is no ANSI code page: the bytes stay as they stand
// (the locale's own encoding, UTF-8 on any current system).
std::string AnsiToUtf8(const std::string& ansi);

#endif
