// What the command line needs of its console.
#ifndef OSVANE_PLATFORM_CONSOLE_H
#define OSVANE_PLATFORM_CONSOLE_H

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

// What a request to stop is: Ctrl+C (on POSIX SIGINT), which a program may answer with a
// question, or one that it must obey at once: SIGTERM, SIGHUP, Ctrl+Break, the console's close,
// log-off or shut-down.
enum class StopRequestKind { Interrupt, Other };

// Runs in a signal handler on POSIX and on a thread of the system's on Windows: it may use
// lock-free atomics and MonotonicMilliseconds, nothing else.
using StopRequestHandler = void (*)(StopRequestKind kind, void* context);

// Every request to stop only calls `handler` with `context`, however many come: Ctrl+C and
// Ctrl+Break, and on POSIX SIGINT, SIGTERM and SIGHUP. A running transfer then stops promptly
// (or asks first) and the user hears how much was sent. When the console goes away (its window
// closed, log-off, shut-down), the system ends the process once the handler returns: the
// handler is called, the program gets a moment to stop and say so, and otherwise the process
// ends with `closedExitCode`, never with success. `context` must outlive the process's use of
// the console. On POSIX the stop signals are unblocked as well: a stop that came before, held
// back by a mask that the process was started with, arrives now.
void CallOnStopRequest(StopRequestHandler handler, void* context, int closedExitCode);

// True when standard input and standard error are both a terminal (on Windows, a console):
// someone sits at it who can be asked and who sees the question.
bool StandardInputAndErrorAreTerminal();

// Output that cannot be written (a pager or `head` that quit, a file size limit) must fail
// the write, not end the process half-way through a transfer.
void SurviveFailedOutput();

// Gives the stop requests and failed output their usual ends again, for a command that looks
// at no flag: a stop that came since CallOnStopRequest ends the process now, as it would
// have then.
void RestoreUsualSignals();

#endif
