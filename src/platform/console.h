// What the command line needs of its console.
#ifndef OSVANE_PLATFORM_CONSOLE_H
#define OSVANE_PLATFORM_CONSOLE_H

#include <cstdint>

// True when standard output is an interactive terminal.
bool StandardOutputIsTerminal();

// Columns of the terminal on standard output; 80 when unknown.
int TerminalColumns();

// A steady clock in milliseconds, for throughput and time left.
std::uint64_t MonotonicMilliseconds();

#endif
