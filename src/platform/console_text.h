// Writing the command line's UTF-8 text so that it reads right wherever it goes.
#ifndef OSVANE_PLATFORM_CONSOLE_TEXT_H
#define OSVANE_PLATFORM_CONSOLE_TEXT_H

#include <cstdio>
#include <string>

// Writes `utf8` to `stream`. A Windows console is given the text as UTF-16 through the
// console's own wide call, which shows it whatever the console's code page; a file or a pipe,
// and every stream on POSIX, gets the UTF-8 bytes. False when the write failed.
bool WriteText(std::FILE* stream, const std::string& utf8);

#endif
