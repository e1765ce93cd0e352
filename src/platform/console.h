// What the command line needs of its console.
#ifndef OSVANE_PLATFORM_CONSOLE_H
#define OSVANE_PLATFORM_CONSOLE_H

#include <atomic>
#include <cstdint>
#include <cstdio>

// True when standard output is an interactive terminal.
bool StandardOutputIsTerminal();

// Columns of the terminal on standard output; 80 when unknown.
int TerminalColumns();

// Columns of the terminal that `stream` writes to (on Windows, the console's screen buffer
// width, where it wraps); 0 when the stream goes to a file or a pipe.
int TerminalColumnsOf(std::FILE* stream);

// A steady clock in milliseconds, for throughput and time left.
std::uint64_t MonotonicMilliseconds();

// Every request to stop only raises `flag`, however many come: Ctrl+C and Ctrl+Break, and on
// POSIX SIGINT, SIGTERM and SIGHUP. A running transfer then stops promptly and the user hears
// how much was sent. When the console goes away (its window closed, log-off, shut-down), the
// system ends the process once the handler returns: the handler raises `flag`, gives the
// program a moment to stop and say so, and otherwise ends the process with `closedExitCode`,
// never with success. `flag` must outlive the process's use of the console; only its atomic
// store runs in a signal handler. On POSIX the stop signals are unblocked as well: a stop that
// came before, held back by a mask that the process was started with, arrives now.
void RaiseFlagOnInterrupt(std::atomic<bool>* flag, int closedExitCode);

// Output that cannot be written (a pager or `head` that quit, a file size limit) must fail
// the write, not end the process half-way through a transfer.
void SurviveFailedOutput();

// Gives the stop requests and failed output their usual ends again, for a command that looks
// at no flag: a stop that came since RaiseFlagOnInterrupt ends the process now, as it would
// have then.
void RestoreUsualSignals();

#endif
