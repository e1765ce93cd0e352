// What the command line needs of its console.
#ifndef OSVANE_PLATFORM_CONSOLE_H
#define OSVANE_PLATFORM_CONSOLE_H

#include <atomic>
#include <cstdint>

// True when standard output is an interactive terminal.
bool StandardOutputIsTerminal();

// Columns of the terminal on standard output; 80 when unknown.
int TerminalColumns();

// A steady clock in milliseconds, for throughput and time left.
std::uint64_t MonotonicMilliseconds();

// Ctrl+C: the first one only raises `flag`, so that a running transfer stops between two
// writes and the user hears how much was sent; a second one ends the process as usual.
// `flag` must outlive the process's use of the console; only its atomic store runs in the
// handler.
void RaiseFlagOnInterrupt(std::atomic<bool>* flag);

// A closed standard output (a pager or `head` that quit) must fail the write, not end the
// process half-way through a transfer.
void SurviveClosedOutput();

#endif
