// Writing the command line's UTF-8 text so that it reads right wherever it goes.
#ifndef OSVANE_PLATFORM_CONSOLE_TEXT_H
#define OSVANE_PLATFORM_CONSOLE_TEXT_H

#include <cstdio>
#include <string>

// Writes `utf8` to `stream`. A Windows console is given the text as UTF-16 through the
// console's own wide call, which shows it whatever the console's code page; a file or a pipe,
// and every stream on POSIX, gets the UTF-8 bytes. False when the write failed.
bool WriteText(std::FILE* stream, const std::string& utf8);

// True when `stream` writes to a terminal that shows colour sequences (the ANSI "ESC [ ... m").
// A Windows console shows them once its virtual terminal processing is on: this turns it on
// where the console allows it, and says false where it does not (an older console), so that a
// caller who is unsure writes none. A file or a pipe is no terminal. POSIX trusts any terminal
// but a "dumb" one.
bool TerminalShowsColour(std::FILE* stream);

#endif
